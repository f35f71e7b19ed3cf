#pragma once

#include "picture.h"

#include <QImage>

// One review picture showing every asset at the size the game draws it,
// labelled with its file name, on a checkerboard so transparency shows.
QImage makeContactSheet(const PictureList& pictures);
