/*
 * Takes the shared image cache through the start-up steps at one pane's draw scale, and reloads it
 * on destruction.
 */
#include "support/player_pictures.h"

#include "engine/images.h"
#include "game/picture_sizes.h"
#include "platform/startup.h"

#include <algorithm>

// The smaller ratio fits both sides: a 960 x 1050 pane gives min(0.5, 1.0) = 0.5.
PlayerPictures::PlayerPictures(QSizeF pane)
    // The camera's uniform scale of its 1920 x 1050 view into the pane.
    : m_drawScale(std::min(pane.width() / 1920.0, pane.height() / 1050.0))
{
    Images& images = Images::instance();
    images.clear();
    Startup::startFirstScreen(gamePictureSizes());
    (void)Startup::finishFirstScreen();
    images.setDrawScale(m_drawScale);
    images.finishDecoding();
}

PlayerPictures::~PlayerPictures()
{
    Images::instance().clear();
    (void)Startup::loadAssets();
}
