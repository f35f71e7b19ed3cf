#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

// One finished picture: the file it goes to, its pixels and the size at which
// the game draws it (which differs from the pixel size for a few pictures that
// the game stretches).
struct Picture {
    QString fileName;
    QImage image;
    QSize drawnSize;
};

using PictureList = std::vector<Picture>;

// Each family of pictures appends its members to the list.
void addMenuBackgrounds(PictureList& out);
void addGameBackground(PictureList& out);
void addBlocks(PictureList& out);
void addBoxes(PictureList& out);
void addMoles(PictureList& out);
void addDigits(PictureList& out);
void addHud(PictureList& out);
void addResultBoards(PictureList& out);
void addIcons(PictureList& out);
// Icons, chips and the controls panel of the game's feedback: labels, bonuses, breaking blocks.
void addFeedback(PictureList& out);

// A single 160x160 block tile of hardness 1..5; the backgrounds reuse them.
QImage drawBlockTile(int level);
