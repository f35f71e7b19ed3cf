#pragma once

#include <QFont>
#include <QString>

// The chat panel's typeface: a regular-weight Korean UI face shipped with the game, whose Latin
// letters, digits and Hangul belong together, so a chat line is set in one face. The game's own
// texts keep the game font.
namespace ChatFont {

// Registers the shipped font file; returns false when it cannot be loaded.
bool load(const QString& path);

// The panel's font at the given pixel size. Where the system has a colour emoji face it comes
// right after the chat face, so emoji are drawn in colour rather than by whichever black and
// white face the system's fallback would pick first.
QFont panelFont(int pixelSize);

}
