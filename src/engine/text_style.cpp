/*
 * Turns a style into a QFont of at least one whole pixel.
 */
#include "engine/text_style.h"

QFont TextStyle::font() const
{
    QFont font;
    if (!fontFamily.isEmpty())
        font.setFamily(fontFamily);
    font.setPixelSize(std::max(1, qRound(fontSize)));
    font.setWeight(QFont::Weight(fontWeight));
    return font;
}
