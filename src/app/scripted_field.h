#pragma once

#include "game/block_type.h"

#include <QString>
#include <functional>
#include <optional>

// A chosen block field in place of the drawn one, for scripted runs of the real game: the
// README's screenshots are taken from the program the player runs, with the same start-up,
// picture decoding and drawing, and only the field fixed so that the script meets what it shows.
namespace ScriptedField {

// The draws of the field named by the environment variable TUNNIX_SCRIPTED_FIELD: none when it
// is not set, or an error message for a name that is not known.
struct Choice {
    std::function<double()> draws;
    QString error;
};
Choice fromEnvironment();

// The draw that makes the block field pick that kind: the middle of its share of [0, 1).
double drawFor(BlockType kind);

// "readme": a time box under the mole's landing place, a power box under it, then one wide
// group of block1s; below, a mix in which no two touching blocks match.
std::function<double()> readmeField();

}
