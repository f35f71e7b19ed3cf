#pragma once

#include <QString>
#include <QStringList>

// Every file the game reads, by folder. The start-up check walks this list, so a file that the
// game uses and this list forgets would only fail later, in the middle of a game.
namespace AssetManifest {

inline const QString gameFontFile = QStringLiteral("NanumSquareRoundEB.ttf");
inline const QString chatFontFile = QStringLiteral("NanumGothic.ttf");
inline const QString musicFile = QStringLiteral("intro.mp3");
inline const QString appIconImage = QStringLiteral("app_icon.png");
inline const QString sendIconImage = QStringLiteral("send_icon.png");

// Image file names under assets/images/.
const QStringList& images();
// The images the first screen shows (the title, the window's and the chat panel's icons):
// decoded before the window opens.
const QStringList& firstScreenImages();
// Music and sound effect file names under assets/audio/.
const QStringList& audio();
// Font file names under assets/fonts/.
const QStringList& fonts();

}
