// The sizes and the font that the frame and its pages share. Positions and
// sizes are pixels as designed, at the desktop's scale.
#pragma once

#include <QFont>
#include <QString>

constexpr int ClientWidth = 497;
constexpr int ClientHeight = 68;
// The notebook's pages fill the client area above the tab strip.
constexpr int PageHeight = 47;

// The nearest sans-serif font at a size in pixels, so that the layout stays
// as designed on every display. Liberation Sans is as narrow as the captions
// were designed for; DejaVu Sans is the fallback.
inline QFont SansFont(int pixels)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}
