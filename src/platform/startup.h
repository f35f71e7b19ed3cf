#pragma once

#include "engine/images.h"

#include <QString>
#include <QStringList>
#include <vector>

// What the program checks and loads before any window opens.
namespace Startup {

// Every file of the asset manifest that is missing or unreadable, one message each, naming the
// file and where it was looked for, then a line naming the folder in use and every folder
// searched. A single message naming every place searched when no assets folder exists at all.
// Empty when all is well.
QStringList checkAssets();

// Starts decoding the pictures the first screen shows, on worker threads, then checks every file
// (checkAssets) and loads the fonts (mapping the game's font family to its own) while they decode;
// the caller builds the window meanwhile. The other pictures are left to the image cache, which
// decodes them at the sizes of the plan once the game view is on screen. Returns what is wrong,
// each a message naming its file; empty when all is well.
QStringList startFirstScreen(const std::vector<PlannedPicture>& plan);
// Waits for the first screen's pictures: an error message naming the file of the first that
// cannot be decoded, or an empty string. Called before the window is shown.
QString finishFirstScreen();

// Loads the game font and decodes every image, keeping the originals. Returns an error message,
// or an empty string.
QString loadAssets();

// checkAssets() and loadAssets() for test programs; prints what is wrong to stderr.
bool prepareForTests();

}
