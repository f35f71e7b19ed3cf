#include "support/test_support.h"

void stepFrames(Game& game, int frames, double dt)
{
    for (int i = 0; i < frames; ++i)
        game.step(dt);
}

SpritePtr squarePicture()
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return std::make_shared<const Sprite>(QStringLiteral("square.png"), image);
}
