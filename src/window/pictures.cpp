#include "window/pictures.h"

#include <QBitmap>
#include <QColor>

namespace {

// Text images, one character a pixel. Their colours come from the sixteen of
// a plain colour display, and the icon's table holds all sixteen. Light grey
// (".") is the background, made transparent by Load.

const char* const PreviousXpm[] = {
    "10 21 4 1",
    ". c #C0C0C0",
    "k c #000000",
    "y c #FFFF00",
    "o c #808000",
    "..........",
    "..........",
    "..........",
    "........k.",
    ".......kk.",
    "......kyk.",
    ".....kyyk.",
    "....kyyyk.",
    "...kyyyyk.",
    "..kyyyyyk.",
    ".kyyyyyyk.",
    "..koyyyyk.",
    "...koyyyk.",
    "....koyyk.",
    ".....koyk.",
    "......kok.",
    ".......kk.",
    "........k.",
    "..........",
    "..........",
    "..........",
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

const char* const MainIconXpm[] = {
    "32 32 16 1",
    ". c #C0C0C0",
    "k c #000000",
    "m c #800000",
    "g c #008000",
    "o c #808000",
    "n c #000080",
    "p c #800080",
    "t c #008080",
    "d c #808080",
    "r c #FF0000",
    "l c #00FF00",
    "y c #FFFF00",
    "b c #0000FF",
    "f c #FF00FF",
    "a c #00FFFF",
    "w c #FFFFFF",
    "................................",
    "..................kkk...........",
    ".........kkkkkk.kkwwwkk.........",
    "........kwwwwwwkwwwddwwk........",
    "........kwdddddwwddddddwk.......",
    "......kkwwddddddddddddddwkk.....",
    "....kkwwwddddddddddddddddwwk....",
    "....kwwddddddddddddddddddddk....",
    "...kwwdddddddddddddddddddddk....",
    "....kddddddddddddddddddddddk....",
    "....kwdddddddddddddddddddddk....",
    "....kkdddddddddddddddddddkkk....",
    "......kkkdddddddddddddkkkk......",
    ".........kkkkkkkkkkkkkk.........",
    ".............kwdddk.............",
    ".............kwdddk.............",
    ".............kwdddk.............",
    "...........kkkkkkkkkk...........",
    "..........kwwwwwwwwddk..........",
    "..........kkddddddddkk..........",
    "............kkkkkkkk............",
    "............kwwdddwk............",
    "........m...mkwddwkm...m........",
    ".......mrm.mrkyddykrm.mrm.......",
    "......mrrmmrrrywwyrrrmmrrm......",
    "....m.mrryrrryywwyyrrryrrm.m....",
    "...mrmrryyyyyywwwwyyyyyyrrmrm...",
    "..mrrrryyyyywwwwwwwwyyyyyrrrrm..",
    "..mrrryyyywwwwwwwwwwwwyyyyrrrm..",
    ".ggmmrryyyywwwwwwwwwwyyyyrrmmgg.",
    ".oooooooooooooooooooooooooooooo.",
    ".oooooooooooooooooooooooooooooo.",
};

QPixmap Load(const char* const* xpm)
{
    QPixmap picture(xpm);
    picture.setMask(picture.createMaskFromColor(QColor(192, 192, 192), Qt::MaskInColor));
    return picture;
}

}  // namespace

QPixmap PreviousPicture()
{
    return Load(PreviousXpm);
}

// The same triangle, pointing right.
QPixmap NextPicture()
{
    return QPixmap::fromImage(PreviousPicture().toImage().mirrored(true, false));
}

QPixmap AddPicture()
{
    return Load(AddXpm);
}

QPixmap TestPicture()
{
    return Load(TestXpm);
}

QIcon MainIcon()
{
    return QIcon(Load(MainIconXpm));
}
