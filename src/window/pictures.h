// The pictures of the four tool buttons and the window's icon. Each is kept
// as a small text image drawn on light grey, and that grey is made
// transparent when the picture is loaded, so the shapes stand on whatever the
// button or the desktop shows.
#pragma once

#include <QIcon>
#include <QPixmap>

// 10 x 21: a yellow triangle pointing left.
QPixmap PreviousPicture();
// 10 x 21: a yellow triangle pointing right.
QPixmap NextPicture();
// 21 x 21: a blue plus sign.
QPixmap AddPicture();
// 21 x 21: a round disc quartered in yellow and black.
QPixmap TestPicture();
// 32 x 32: a grey mushroom-shaped cloud rising from a burst on the ground.
QIcon MainIcon();
