#pragma once

#include <QPainter>

enum class MolePose { front,
    left,
    right,
    dig,
    jump };
enum class MoleMood { happy,
    dizzy };

// Draws the mole into a 160x160 box with its feet on the bottom edge; callers
// that want it bigger or elsewhere transform the painter first.
void paintMole(QPainter& painter, MolePose pose, MoleMood mood = MoleMood::happy);
