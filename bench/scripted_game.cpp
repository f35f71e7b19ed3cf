/*
 * Plays the game from code, without sound and with repeatable block fields. ScriptedGame either
 * owns a root and paints it into an image, or borrows the root and view of a shown page; m_view
 * being null or not decides which path frame() takes. Input goes straight to the root as taps and
 * key events, with positions converted from world to view to canvas through the camera. The
 * screens are looked up afresh among the world's children at each query, so no page pointer is
 * kept between frames.
 */
#include "scripted_game.h"

#include "ChatPageState.h"
#include "engine/camera_component.h"
#include "engine/game_view.h"
#include "engine/images.h"
#include "game/block_manager_component.h"
#include "game/game_page.h"
#include "game/main_menu_page.h"
#include "game/mole_character.h"

#include <QPainter>
#include <memory>
#include <typeinfo>

void SilentMusic::play(const QString& path, double volume, bool loop)
{
    (void)path;
    (void)volume;
    (void)loop;
}

void SilentMusic::stop() { }

namespace {

class SilentVoice final : public SoundEffects::Voice {
public:
    void play(double volume) override { (void)volume; }
    void stop() override { }
};

}

std::unique_ptr<SoundEffects::Voice> SilentSoundEffects::makeVoice(const QString& path)
{
    (void)path;
    // A voice that does nothing, not a null pointer, so callers have an object to play and stop.
    return std::make_unique<SilentVoice>();
}

void SilentSoundEffects::install()
{
    SoundEffects::instance().setBackendForTests(std::make_unique<SilentSoundEffects>());
}

GameDependencies benchGame(std::uint64_t seed)
{
    // Static because the returned dependencies carry a bare pointer to it, which has to stay valid
    // as long as any game uses it. All bench games share this one object.
    static BackgroundMusic silent(std::make_unique<SilentMusic>());
    // Held by shared pointer so that copies of the lambda draw from one sequence; a generator
    // captured by value would repeat the same numbers in each copy.
    auto generator = std::make_shared<std::mt19937_64>(seed);
    return { [generator] { return std::uniform_real_distribution<double>(0.0, 1.0)(*generator); }, &silent };
}

namespace {

// Finds the child whose type is exactly Screen, which also makes the static_cast valid; a derived
// type does not match. A page on its way out can still be among the children, so those being
// removed are passed over. Null when nothing fits.
template<typename Screen>
Screen* shownScreen(const TunnixFrame& root)
{
    for (const auto& child : root.world()->children()) {
        if (typeid(*child) == typeid(Screen) && !child->isRemoving())
            return static_cast<Screen*>(child.get());
    }
    return nullptr;
}

}

ScriptedGame::ScriptedGame(GameDependencies game)
    : m_ownRoot(std::make_unique<TunnixFrame>(std::make_unique<TunnixCamera>(), std::make_unique<TunnixWorld>(std::move(game))))
    , m_root(m_ownRoot.get())
    , m_target(paneSize.toSize(), QImage::Format_ARGB32_Premultiplied)
{
}

// Borrows root and view, so the page must outlive this object; m_ownRoot and m_target stay empty.
ScriptedGame::ScriptedGame(ChatPageState& page)
    : m_root(page.gameRoot)
    , m_view(page.gameView())
{
    m_view->setLoopRunning(false);
}

QSizeF ScriptedGame::canvasSize() const
{
    return m_view ? QSizeF(m_view->size()) : paneSize;
}

void ScriptedGame::frame(double dt)
{
    if (m_view) {
        m_view->advance(dt, GameView::Paint::now);
        return;
    }
    m_root->step(dt);
    QPainter painter(&m_target);
    // The same background the game view lays down before the game draws.
    painter.fillRect(m_target.rect(), QColor(20, 12, 8));
    m_root->render(painter, paneSize);
    // As the game view does after each paint: the scale is settled, and the pictures still to
    // come are decoded at the size they are drawn at (the background packed).
    if (const CameraComponent* camera = m_root->camera())
        Images::instance().setDrawScale(camera->viewScale(paneSize));
}

bool ScriptedGame::playTitle(double dt)
{
    // The step limit keeps a title that does not end from hanging the benchmark; the result is
    // then false.
    for (int step = 0; step < 100000 && !mainMenu(); ++step)
        frame(dt);
    // The menu was added in the last step; one more frame loads and draws it.
    frame(dt);
    return mainMenu() != nullptr;
}

GamePage* ScriptedGame::startGameByTap()
{
    // The start button sits at (0, 300) of the world; the camera is at the origin on the menu.
    tap(canvasOfWorld({ 0.0, 300.0 }));
    // Frames of zero length step and draw the game after the tap without letting game time pass.
    // The result is null if no game page is showing by then.
    frame(0.0);
    frame(0.0);
    return gamePage();
}

GamePage* ScriptedGame::gamePage() const
{
    return shownScreen<GamePage>(*m_root);
}

MainMenuPage* ScriptedGame::mainMenu() const
{
    return shownScreen<MainMenuPage>(*m_root);
}

bool ScriptedGame::isGameFinished() const
{
    const GamePage* page = gamePage();
    return page && (page->isGameOver || (page->moleCharacter && page->moleCharacter->isSuccess));
}

void ScriptedGame::tapPopupButton()
{
    // The popup's button lies at (960, 840) of the view.
    tap(canvasOfViewport({ 960.0, 840.0 }));
}

// Of the rolls 0 to 99, 0-69 go down, 70-81 left, 82-93 right and 94-99 up: 70, 12, 12 and 6
// percent. The tests run from the highest limit down, so a roll of 85 fails the first and stops at
// right.
void ScriptedGame::pressRandomArrow(std::mt19937_64& generator)
{
    const int roll = std::uniform_int_distribution<int>(0, 99)(generator);
    std::uint64_t key = LogicalKey::arrowDown;
    if (roll >= 94)
        key = LogicalKey::arrowUp;
    else if (roll >= 82)
        key = LogicalKey::arrowRight;
    else if (roll >= 70)
        key = LogicalKey::arrowLeft;
    m_root->onKeyEvent({ KeyEventKind::down, key });
    m_root->onKeyEvent({ KeyEventKind::up, key });
}

// Scales the point and moves it by the view's corner on the canvas: with a scale of 0.5 and a
// corner at (0, 60), the point (960, 840) lands on (480, 480).
QPointF ScriptedGame::canvasOfViewport(QPointF viewportPoint) const
{
    const CameraComponent& camera = *m_root->camera();
    const QSizeF canvas = canvasSize();
    return camera.viewRect(canvas).topLeft() + viewportPoint * camera.viewScale(canvas);
}

// The camera's position is the centre of the view, hence half the resolution is added. At a
// resolution of 1920 x 1080 with the camera at the origin, world (0, 300) is view point (960,
// 840).
QPointF ScriptedGame::canvasOfWorld(QPointF worldPoint) const
{
    const CameraComponent& camera = *m_root->camera();
    const QPointF resolution = camera.resolution().toPointF();
    return canvasOfViewport(worldPoint - camera.position().toPointF() + resolution / 2.0);
}

void ScriptedGame::tap(QPointF canvasPoint)
{
    m_root->tapDown(canvasPoint);
    m_root->tapUp(canvasPoint);
}
