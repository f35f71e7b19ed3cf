#pragma once

#include "game/game_dependencies.h"
#include "platform/background_music.h"
#include "platform/sound_effects.h"
#include "tunnix_frame.h"

#include <QImage>
#include <QSizeF>
#include <cstdint>
#include <memory>
#include <random>

class ChatPageState;
class GamePage;
class GameView;
class MainMenuPage;

// The background music owner without a sound card: benchmarks measure the game, not an audio
// device that build machines do not have.
class SilentMusic final : public BackgroundMusic::Backend {
public:
    void play(const QString& path, double volume, bool loop) override;
    void stop() override;
};

// What a benchmarked game is given: silent music, and block fields filled from a generator with
// that seed, so each run digs through the same fields.
GameDependencies benchGame(std::uint64_t seed);

// The sound effects without a sound card, for the same reason.
class SilentSoundEffects final : public SoundEffects::Backend {
public:
    std::unique_ptr<SoundEffects::Voice> makeVoice(const QString& path) override;

    // Puts a silent backend in place for the whole process.
    static void install();
};

// The real game root played by a script, a frame at a time with a chosen dt. Either it owns its
// root and paints it, the way the game view does, into a 1560 x 1080 image with a fresh painter;
// or it plays the root of a shown main screen, whose game view then paints what each frame
// changed through the window's backing store (the view's own loop is stopped, so the script
// sets the pace).
class ScriptedGame {
public:
    static constexpr QSizeF paneSize { 1560.0, 1080.0 };

    explicit ScriptedGame(GameDependencies game);
    explicit ScriptedGame(ChatPageState& page);

    TunnixFrame& root() { return *m_root; }
    // The size of the canvas the game is drawn on.
    QSizeF canvasSize() const;

    // One frame: Game::step(dt), then the view's background fill and the game's render.
    void frame(double dt);
    // Frames of that length until the title has handed over to the main menu.
    bool playTitle(double dt);
    // Starts a game with the menu's start button, as a player would, and returns its screen.
    GamePage* startGameByTap();
    // The game screen or main menu shown now, if any.
    GamePage* gamePage() const;
    MainMenuPage* mainMenu() const;
    // Whether the current game has ended (success or time-out) and shows its popup.
    bool isGameFinished() const;
    // Taps the result popup's button, which leads back to the main menu.
    void tapPopupButton();
    // One arrow key from the generator: mostly down, sometimes sideways, now and then up.
    void pressRandomArrow(std::mt19937_64& generator);

    // The canvas point of a point of the view, or of the world as the camera sees it now.
    QPointF canvasOfViewport(QPointF viewportPoint) const;
    QPointF canvasOfWorld(QPointF worldPoint) const;

private:
    void tap(QPointF canvasPoint);

    std::unique_ptr<TunnixFrame> m_ownRoot;
    TunnixFrame* m_root = nullptr;
    GameView* m_view = nullptr;
    QImage m_target;
};
