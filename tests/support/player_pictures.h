#pragma once

#include <QSizeF>

// While it exists, the image cache holds the pictures the way the game's own start-up leaves it:
// the planned pictures decoded at the size they are drawn at in a pane of that size, with no
// original kept. (Test programs otherwise decode every picture whole and keep it, which hides
// every fault of drawing from a picture that is no longer there.) Afterwards the cache is
// filled again the test programs' way.
class PlayerPictures {
public:
    explicit PlayerPictures(QSizeF pane);
    ~PlayerPictures();
    PlayerPictures(const PlayerPictures&) = delete;
    PlayerPictures& operator=(const PlayerPictures&) = delete;

    // Device pixels per game pixel in that pane.
    double drawScale() const { return m_drawScale; }

private:
    double m_drawScale = 1.0;
};
