/*
 * Makes the game's common text look: weight 700 and one black shadow 3 right and 3 down, with
 * colour and size left to the caller.
 */
#include "functions/game_function.h"

GameFunction& GameFunction::instance()
{
    static GameFunction shared;
    return shared;
}

TextStyle GameFunction::getTextStyle(const QColor& color, double fontSize) const
{
    TextStyle style;
    style.color = color;
    style.fontSize = fontSize;
    style.fontWeight = 700;
    style.fontFamily = fontFamily;
    style.shadows = { TextShadow { QColor(0, 0, 0), QPointF(3, 3), 2.0 } };
    return style;
}
