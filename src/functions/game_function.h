#pragma once

#include "engine/text_style.h"

#include <QColor>

// The colours the game's texts and bars use.
namespace GameColors {
inline const QColor white { 255, 255, 255 };
inline const QColor black { 0, 0, 0 };
inline const QColor grey { 158, 158, 158 };
inline const QColor indigo { 63, 81, 181 };
inline const QColor orangeAccent { 255, 171, 64 };
// The dark earth around and behind the game's pictures.
inline const QColor pane { 42, 26, 18 };
}

// The shared text style of every text in the game. One instance, made on first use.
class GameFunction {
public:
    static GameFunction& instance();

    // The family name the game asks for; the start-up maps it to the font shipped with the game.
    static inline const QString fontFamily = QStringLiteral("온글잎 은별");

    // Bold text of that colour and size in the game font, with a soft black shadow.
    TextStyle getTextStyle(const QColor& color, double fontSize) const;

private:
    GameFunction() = default;
};
