#pragma once

#include <QString>
#include <QStringList>

// What the program checks and loads before any window opens.
namespace Startup {

// Every file of the asset manifest that is missing or unreadable, one message each, naming the
// file and where it was looked for, then a line naming the folder in use and every folder
// searched. A single message naming every place searched when no assets folder exists at all.
// Empty when all is well.
QStringList checkAssets();

// Loads the game font (mapping the game's font family to it) and decodes every image into the
// shared image cache. Returns an error message, or an empty string.
QString loadAssets();

// checkAssets() and loadAssets() for test programs; prints what is wrong to stderr.
bool prepareForTests();

}
