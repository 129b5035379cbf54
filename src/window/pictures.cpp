#include "window/pictures.h"

#include <QBitmap>
#include <QColor>

namespace {

// Text images, one character a pixel. Their colours come from the sixteen of
// a plain colour display, and the icon's table holds all sixteen. Light grey
// (".") is the background, made transparent by Load.

const char* const PreviousXpm[] = {
    "10 21 4 1",  ". c #C0C0C0", "k c #000000", "y c #FFFF00", "o c #808000", "..........", "..........",
    "..........", "........k.",  ".......kk.",  "......kyk.",  ".....kyyk.",  "....kyyyk.", "...kyyyyk.",
    "..kyyyyyk.", ".kyyyyyyk.",  "..koyyyyk.",  "...koyyyk.",  "....koyyk.",  ".....koyk.", "......kok.",
    ".......kk.", "........k.",  "..........",  "..........",  "..........",
};

const char* const AddXpm[] = {
    "21 21 3 1",
    ". c #C0C0C0",
    "n c #000080",
    "b c #0000FF",
    ".....................",
    ".....................",
    "........nnnnn........",
    "........nbbbn........",
    "........nbbbn........",
    "........nbbbn........",
    "........nbbbn........",
    "........nbbbn........",
    "..nnnnnnbbbbbnnnnnn..",
    "..nbbbbbbbbbbbbbbbn..",
    "..nbbbbbbbbbbbbbbbn..",
    "..nbbbbbbbbbbbbbbbn..",
    "..nnnnnnbbbbbnnnnnn..",
    "........nbbbn........",
    "........nbbbn........",
    "........nbbbn........",
    "........nbbbn........",
    "........nbbbn........",
    "........nnnnn........",
    ".....................",
    ".....................",
};

const char* const TestXpm[] = {
    "21 21 3 1",
    ". c #C0C0C0",
    "k c #000000",
    "y c #FFFF00",
    ".....................",
    ".......kkkkkkk.......",
    ".....kkkkkkyyykk.....",
    "....kkkkkkkyyyyyk....",
    "...kkkkkkkkyyyyyyk...",
    "..kkkkkkkkkyyyyyyyk..",
    "..kkkkkkkkkyyyyyyyk..",
    ".kkkkkkkkkkyyyyyyyyk.",
    ".kkkkkkkkkkyyyyyyyyk.",
    ".kkkkkkkkkkyyyyyyyyk.",
    ".kkkkkkkkkkkkkkkkkkk.",
    ".kyyyyyyyykkkkkkkkkk.",
    ".kyyyyyyyykkkkkkkkkk.",
    ".kyyyyyyyykkkkkkkkkk.",
    "..kyyyyyyykkkkkkkkk..",
    "..kyyyyyyykkkkkkkkk..",
    "...kyyyyyykkkkkkkk...",
    "....kyyyyykkkkkkk....",
    ".....kkyyykkkkkk.....",
    ".......kkkkkkk.......",
    ".....................",
};

// The window's icon, a file of its own, as the installed icons are made
// from it too.
#include "window/dayspur_icon.xpm"

QPixmap Load(const char* const* xpm)
{
    QPixmap picture(xpm);
    picture.setMask(picture.createMaskFromColor(QColor(192, 192, 192), Qt::MaskInColor));
    return picture;
}

} // namespace

QPixmap PreviousPicture() { return Load(PreviousXpm); }

// The same triangle, pointing right.
QPixmap NextPicture() { return QPixmap::fromImage(PreviousPicture().toImage().mirrored(true, false)); }

QPixmap AddPicture() { return Load(AddXpm); }

QPixmap TestPicture() { return Load(TestXpm); }

QIcon MainIcon() { return QIcon(Load(dayspur_icon_xpm)); }
