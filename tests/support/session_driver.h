#pragma once

// Drives the real game root the way a player does: frames with chosen times, taps at points of
// a 1560 x 1080 pane, arrow keys through the key handler. Shared by the tests of what a game
// shows and plays around its rules.

#include "game/game_page.h"
#include "game/game_popup.h"
#include "game/main_menu_page.h"
#include "game/mole_character.h"
#include "support/gameplay_support.h"
#include "tunnix_frame.h"

#include <QImage>
#include <QPainter>

class SessionDriver {
public:
    QImage render()
    {
        QImage image(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        frame.render(painter, canvas);
        return image;
    }

    QPointF canvasOfViewport(QPointF point) const
    {
        return frame.camera()->viewRect(canvas).topLeft() + point * frame.camera()->viewScale(canvas);
    }

    QPointF canvasOfWorld(QPointF point) const
    {
        const Vector2 camera = frame.camera()->position();
        return canvasOfViewport(point - camera.toPointF() + QPointF(960.0, 525.0));
    }

    void tap(QPointF canvasPoint)
    {
        render();
        frame.tapDown(canvasPoint);
        frame.tapUp(canvasPoint);
    }

    void press(std::uint64_t logicalKey) { frame.onKeyEvent({ KeyEventKind::down, logicalKey }); }

    // One frame of play; the time is added up while a game runs.
    void step(double dt)
    {
        frame.step(dt);
        played += dt;
    }

    template<typename Screen>
    std::vector<Screen*> screens()
    {
        return screensOnWorld<Screen>(frame);
    }

    std::vector<GamePopup*> popups() { return findAll<GamePopup>(frame.camera()->viewport()); }

    // Plays the title to its end; true once the main menu shows.
    bool reachMainMenu()
    {
        for (int frames = 0; frames < 100 && screens<MainMenuPage>().empty(); ++frames)
            frame.step(0.05);
        frame.step(0.0);
        return screens<MainMenuPage>().size() == 1;
    }

    // Taps the start button at (0, 300) of the world; the new game, or null.
    GamePage* startGame(FieldLayout layout)
    {
        draws = layoutDraws(std::move(layout));
        tap(canvasOfWorld({ 0.0, 300.0 }));
        frame.step(0.0);
        frame.step(0.0);
        played = 0.0;
        const auto games = screens<GamePage>();
        return games.size() == 1 ? games[0] : nullptr;
    }

    // Frames of 1/20 s until the mole stands on its ground.
    void settle(MoleCharacter& mole)
    {
        for (int frames = 0; frames < 400; ++frames) {
            step(0.05);
            if (double(mole.position().y) == mole.groundY && mole.velocity.y == 0.0f)
                return;
        }
    }

    // Digs straight down until the mole stands on that row (or the game ends).
    void digTo(GamePage& game, int row)
    {
        MoleCharacter& mole = *game.moleCharacter;
        settle(mole);
        for (int presses = 0; presses < 2000 && mole.depth() < row && !game.isGameOver; ++presses) {
            press(LogicalKey::arrowDown);
            settle(mole);
        }
    }

    // The result popup's button lies at (960, 840) of the view.
    void tapPopupButton() { tap(canvasOfViewport({ 960.0, 840.0 })); }

    // Taps the popup's button; the frames after it show the menu.
    void leaveThroughPopup()
    {
        tapPopupButton();
        frame.step(0.0);
        frame.step(0.0);
    }

    // The games play through the shared music owner, which the sound switch silences.
    SharedMusicRecorder music;
    // The draws of the next game's block field; startGame() sets them.
    BlockManagerComponent::RandomSource draws = seededDraws(1);
    TunnixFrame frame { std::make_unique<TunnixCamera>(),
        std::make_unique<TunnixWorld>(GameDependencies { [this] { return draws(); }, nullptr }) };
    QSizeF canvas { 1560.0, 1080.0 };
    // Seconds stepped since the last game started.
    double played = 0.0;
};
