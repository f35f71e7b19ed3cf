#include "ChatPageState.h"
#include "app/chat_app.h"
#include "app/scaled_screen_host.h"
#include "chat/chat_line_view.h"
#include "engine/camera_component.h"
#include "engine/focus_node.h"
#include "engine/game_view.h"
#include "engine/key_event.h"
#include "engine/position_component.h"
#include "engine/world.h"
#include "functions/event_bus.h"
#include "functions/topics.h"
#include "game/game_page.h"
#include "game/main_menu_page.h"
#include "support/loopback_server.h"

#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <typeinfo>

namespace {

// Records the directions that reach the game.
class MoveLog {
public:
    void onMove(const EventPayload& payload) { moves.push_back(std::get<Direction>(payload)); }
    std::vector<Direction> moves;
    Subscription subscription = EventBus::instance().subscribe(Topic::characterMove, this, &MoveLog::onMove);
};

// The real window on the available area of a 1366 x 768 laptop screen, driven only through the
// window, at the points where the scaled controls are drawn, as a player's pointer and keyboard
// would.
class ScaledScreenHostTest : public ::testing::Test {
protected:
    static constexpr QRect laptopScreen { 0, 0, 1366, 768 };

    void SetUp() override
    {
        app = std::make_unique<ChatApp>(server.url());
        app->showWithin(laptopScreen);
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
        // The input field takes the keyboard once the first frame has been drawn.
        ASSERT_TRUE(QTest::qWaitFor([this] { return page().inputFocusNode.hasPrimaryFocus(); }, 5000));
    }

    ChatPageState& page() { return app->page(); }
    QWindow* window() { return app->windowHandle(); }
    QLineEdit& field() { return *page().inputController; }

    // A click at a point of the main screen's own 1920 x 1080 layout, through the window.
    void clickPage(QPointF pagePoint)
    {
        const QPoint inWindow = app->windowPointOf(pagePoint);
        ASSERT_TRUE(app->rect().contains(inWindow)) << inWindow.x() << "," << inWindow.y();
        QTest::mouseClick(window(), Qt::LeftButton, {}, inWindow);
    }
    // Typed into the window, one key after the other, wherever the keyboard is.
    void type(const QString& text)
    {
        for (const QChar character : text)
            QTest::keyClick(window(), character.toLatin1());
    }
    void clickWidgetCentre(QWidget& widget) { clickPage(widget.mapTo(&page(), QPointF(widget.rect().center()))); }
    // A point of the game's 1920 x 1050 view, as the game pane draws it, on the main screen.
    QPointF pagePointOfView(QPointF viewPoint)
    {
        GameView& view = *page().gameView();
        const QSizeF pane = view.size();
        const CameraComponent& camera = *view.game().camera();
        const QPointF inPane = camera.viewRect(pane).topLeft() + viewPoint * camera.viewScale(pane);
        return view.mapTo(&page(), inPane);
    }

    template<typename Screen>
    bool shows() const
    {
        for (const auto& child : app->page().gameRoot->world()->children()) {
            if (typeid(*child) == typeid(Screen) && !child->isRemoving())
                return true;
        }
        return false;
    }

    // A chat server on 127.0.0.1 that records every line the game sends.
    LoopbackServer server;
    std::unique_ptr<ChatApp> app;
    MoveLog log;
};

TEST_F(ScaledScreenHostTest, TheWholeWindowLiesOnTheScreenScaledUniformly)
{
    // The offscreen platform gives windows a thin frame, which the fit counts with: the height
    // left beside it decides the scale on this screen.
    const QMargins frame = window()->frameMargins();
    const double scale = double(768 - frame.top() - frame.bottom()) / 1080.0;
    const QSize size(int(1920 * scale + 1e-6), int(1080 * scale + 1e-6));
    ASSERT_TRUE(app->fit().isScaled());
    EXPECT_NEAR(app->fit().scale, scale, 1e-9);
    EXPECT_EQ(app->size(), size);
    EXPECT_EQ(app->minimumSize(), size) << "still fixed in size";
    EXPECT_EQ(app->maximumSize(), size);
    EXPECT_TRUE(laptopScreen.contains(app->frameGeometry())) << "on the screen, frame and all";
    const QPoint centreOffset = app->frameGeometry().center() - laptopScreen.center();
    EXPECT_LE(centreOffset.manhattanLength(), 2) << "centred";
    EXPECT_EQ(app->windowTitle(), QStringLiteral("TunnixGame"));

    // The main screen keeps its full-size layout: the game pane and the 360-wide chat panel.
    EXPECT_EQ(page().size(), QSize(1920, 1080));
    EXPECT_EQ(page().gameView()->size(), QSize(1560, 1080));
    EXPECT_EQ(page().chatList()->parentWidget()->width(), 360);
    ASSERT_NE(app->scaledHost(), nullptr);
    EXPECT_NEAR(app->scaledHost()->transform().m11(), scale, 1e-9);
    EXPECT_NEAR(app->scaledHost()->transform().m22(), scale, 1e-9);
    EXPECT_TRUE(page().gameView()->isLoopRunning());

    // Every corner of the main screen, the chat input's included, is inside the window (to within
    // the fraction of a pixel that the window's size was rounded down by).
    for (const QPointF corner : { QPointF(1, 1), QPointF(1918, 1), QPointF(1, 1078), QPointF(1918, 1078) })
        EXPECT_TRUE(app->rect().contains(app->windowPointOf(corner))) << corner.x() << "," << corner.y();
    const QRect fieldInPage(field().mapTo(&page(), QPoint()), field().size());
    EXPECT_TRUE(app->rect().contains(app->windowPointOf(fieldInPage.bottomRight())));

    // What the window shows is the screen scaled: the chat panel's dark top bar lies at the
    // scaled place, right of the game pane.
    const QImage shown = app->grab().toImage();
    const QPoint topBar = app->windowPointOf({ 1740.0, 20.0 });
    EXPECT_EQ(shown.pixelColor(topBar).name(), QStringLiteral("#5a3a26"));
}

TEST_F(ScaledScreenHostTest, AClickOnTheInputFieldAndTypingSendsTheLine)
{
    // Hand the keyboard to the game first, so that only the click can bring it back.
    clickPage(pagePointOfView({ 1800.0, 1000.0 }));
    ASSERT_TRUE(page().gameFocusNode.hasPrimaryFocus());

    clickWidgetCentre(field());
    ASSERT_TRUE(page().inputFocusNode.hasPrimaryFocus());
    type(QStringLiteral("hello small screen"));
    EXPECT_EQ(field().text(), QStringLiteral("hello small screen"));
    QTest::keyClick(window(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.received().contains(QStringLiteral("Empty : hello small screen")); }, 5000))
        << server.received().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.moves.empty()) << "typing never reached the game";
    // After a sent line the keyboard comes back to the field, as on the full-size window.
    EXPECT_TRUE(QTest::qWaitFor([this] { return page().inputFocusNode.hasPrimaryFocus() && field().text().isEmpty(); }, 3000));
}

TEST_F(ScaledScreenHostTest, ATapOnTheStartButtonStartsTheGameAndTheArrowsPlayIt)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return shows<MainMenuPage>(); }, 10000)) << "the title hands over to the menu";
    // The start button, 540 x 150, is centred on world (0, 300), which is view (960, 825) at the
    // menu. The window draws its orange face where the scaled pane puts it, beside the label.
    const QImage shown = app->grab().toImage();
    for (const double x : { 760.0, 1160.0 }) {
        const QColor face = shown.pixelColor(app->windowPointOf(pagePointOfView({ x, 825.0 })));
        EXPECT_TRUE(face.red() > 230 && face.green() > 140 && face.green() < 200 && face.blue() < 110)
            << "view x " << x << ": " << face.name().toStdString();
    }
    clickPage(pagePointOfView({ 960.0, 825.0 }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return shows<GamePage>(); }, 5000)) << "the game started";
    EXPECT_FALSE(shows<MainMenuPage>());

    clickPage(pagePointOfView({ 1800.0, 1000.0 }));
    ASSERT_TRUE(page().gameFocusNode.hasPrimaryFocus());
    QTest::keyClick(window(), Qt::Key_Down);
    QTest::keyClick(window(), Qt::Key_Left);
    EXPECT_EQ(log.moves, (std::vector<Direction> { Direction::down, Direction::left }));
}

// The keyboard rules of the main screen hold in the scaled window: the game keeps every key,
// Tab included, while it holds the keyboard, and the field keeps the arrows while it does.
TEST_F(ScaledScreenHostTest, OnlyTheGamePaneAndTheFieldTakeTheKeyboard)
{
    QTest::keyClick(window(), Qt::Key_Left);
    EXPECT_TRUE(log.moves.empty()) << "the field holds the keyboard at start";

    clickPage(pagePointOfView({ 100.0, 1000.0 }));
    ASSERT_TRUE(page().gameFocusNode.hasPrimaryFocus());
    for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_A, Qt::Key_Return, Qt::Key_Up })
        QTest::keyClick(window(), key);
    EXPECT_TRUE(page().gameFocusNode.hasPrimaryFocus());
    EXPECT_FALSE(page().inputFocusNode.hasPrimaryFocus());
    EXPECT_TRUE(field().text().isEmpty());
    EXPECT_EQ(log.moves, (std::vector<Direction> { Direction::up }));

    clickWidgetCentre(field());
    ASSERT_TRUE(page().inputFocusNode.hasPrimaryFocus());
    EXPECT_FALSE(page().gameFocusNode.hasPrimaryFocus());
    type(QStringLiteral("ab"));
    QTest::keyClick(window(), Qt::Key_Left);
    EXPECT_EQ(field().cursorPosition(), 1);
    EXPECT_EQ(log.moves.size(), 1u) << "the field never lets arrows through to the game";

    // A press on the game pane takes the keyboard from the field again.
    clickPage(pagePointOfView({ 100.0, 1000.0 }));
    EXPECT_TRUE(page().gameFocusNode.hasPrimaryFocus());
    EXPECT_FALSE(field().hasFocus());
}

// Fitted again on a screen with room for it (after its frame turned out different, say), the
// window goes back to the full size; the main screen comes back as its child and works as before.
TEST_F(ScaledScreenHostTest, FittedAgainWhereThereIsRoomTheWindowIsFullSizeAndStillWorks)
{
    app->showWithin(QRect(0, 0, 2560, 1440));
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    EXPECT_TRUE(page().inputFocusNode.hasPrimaryFocus()) << "the field keeps the keyboard it had";
    EXPECT_FALSE(app->fit().isScaled());
    EXPECT_EQ(app->size(), ChatApp::windowSize);
    EXPECT_EQ(page().parentWidget(), app.get());
    EXPECT_EQ(page().geometry(), QRect(QPoint(), ChatApp::windowSize));
    EXPECT_TRUE(page().gameView()->isLoopRunning());
    EXPECT_EQ(app->scaledHost(), nullptr);

    clickPage(pagePointOfView({ 100.0, 1000.0 }));
    ASSERT_TRUE(page().gameFocusNode.hasPrimaryFocus());
    QTest::keyClick(window(), Qt::Key_Up);
    EXPECT_EQ(log.moves, (std::vector<Direction> { Direction::up }));
    clickWidgetCentre(field());
    ASSERT_TRUE(page().inputFocusNode.hasPrimaryFocus());
    type(QStringLiteral("back to full size"));
    QTest::keyClick(window(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.received().contains(QStringLiteral("Empty : back to full size")); }, 5000));
}

}

namespace {

// A square that moves right at each step, or at each pressed key, and reports it; or, told to
// hide its moves, paints somewhere else without a word.
class Stepper : public PositionComponent {
public:
    Stepper()
        : PositionComponent({ 100.0f, 100.0f }, { 120.0f, 80.0f })
    {
    }
    void step() { setX(position().x + 30.0f); }
    void stepUnreported() { m_shift = m_shift > 0.0f ? 0.0f : 40.0f; }

protected:
    void render(QPainter& painter) override { painter.fillRect(QRectF(m_shift, 0, 80, 80), Qt::yellow); }

private:
    float m_shift = 0.0f;
};

class SteppedByKeys : public Game {
public:
    SteppedByKeys()
        : Game(std::make_unique<CameraComponent>(Vector2 { 1920, 1050 }), std::make_unique<World>())
    {
        auto owned = std::make_unique<Stepper>();
        stepper = owned.get();
        world()->add(std::move(owned));
    }
    KeyEventResult onKeyEvent(const KeyEvent& event) override
    {
        if (event.kind != KeyEventKind::down)
            return KeyEventResult::ignored;
        stepper->step();
        return KeyEventResult::handled;
    }
    Stepper* stepper = nullptr;
};

// A game pane beside a chat-like panel, shown at half size through the scaled host, with its loop
// stepped by hand and the frame check on. Through the host, a paint of the panel's edge reaches
// the game view as a paint of its own last column, apart from the repaint the view asked for,
// and before it: the window system exposes what it likes, when it likes.
class ScaledScreenHostFrameCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<SteppedByKeys>();
        game = owned.get();
        screen.resize(1000, 600);
        view = new GameView(std::move(owned), focus, &screen);
        view->setGeometry(0, 0, 800, 600);
        view->setLoopRunning(false);
        view->setFrameCheck([this](const QString& message) { messages.append(message); });
        host = std::make_unique<ScaledScreenHost>(screen, 0.5, nullptr);
        host->resize(500, 300);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        view->setFocus();
        view->advance(1.0 / 60.0, GameView::Paint::now);
        QCoreApplication::processEvents();
        ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    }

    // The host repaints the strip where the pane meets the panel, and nothing of the stepper.
    void exposeTheSeam() { host->viewport()->repaint(QRect(395, 0, 10, 300)); }

    // Once the asked repaints have come: the pixels in which what the window holds differs from
    // the window drawn afresh (the offscreen platform's grab of a window reads what it holds).
    int pixelsLeftBehind()
    {
        QTest::qWait(50);
        const QImage shown = host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.size() != fresh.size())
            return shown.width() * shown.height();
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
        }
        return differing;
    }

    // The view (a child of the screen) goes before the focus handle it is attached to.
    FocusNode focus;
    QWidget screen;
    GameView* view = nullptr;
    SteppedByKeys* game = nullptr;
    std::unique_ptr<ScaledScreenHost> host;
    QStringList messages;
};

// A paint that comes between the view's asking and its repaint shows the stepper where the last
// repaint left it, and the next paint brings it up to date: no fault, and the frames after are
// compared whole. (Before, the check took every paint for the frame the view asked for, and
// reported the stepper's move as pixels left behind: the game's real window met this under load.)
TEST_F(ScaledScreenHostFrameCheckTest, APaintOfAnotherPartBeforeTheAskedOneIsNoFault)
{
    for (int frame = 0; frame < 4; ++frame) {
        const int comparedBefore = view->frameCheck()->framesComparedWhole();
        game->stepper->step();
        view->advance(1.0 / 60.0, GameView::Paint::later);
        exposeTheSeam();
        EXPECT_EQ(view->frameCheck()->framesComparedWhole(), comparedBefore) << "the asked repaint came first";
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->frameCheck()->framesComparedWhole() > comparedBefore; }, 2000))
            << "the asked repaint never came";
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(pixelsLeftBehind(), 0);
}

// A key that changes the game with no repaint pending waits for the next frame; a paint that
// comes in between draws the key's change where it paints, and the rest of it, the place the
// stepper left included, is asked for and comes with the next paint.
TEST_F(ScaledScreenHostFrameCheckTest, APaintBetweenAKeyAndTheNextFrameIsNoFault)
{
    const int comparedBefore = view->frameCheck()->framesComparedWhole();
    for (int frame = 0; frame < 3; ++frame) {
        QTest::keyClick(host.get(), Qt::Key_Down);
        exposeTheSeam();
        view->advance(1.0 / 60.0, GameView::Paint::later);
        QTest::qWait(20);
    }
    EXPECT_FLOAT_EQ(game->stepper->position().x, 100.0f + 3 * 30.0f);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // Every place the stepper left was repainted: what the window shows is the whole frame.
    EXPECT_GT(view->frameCheck()->framesComparedWhole(), comparedBefore);
    // Before, the paint between recorded the stepper at its new place, and the place it had left
    // was never repainted: 198 pixels of the window stayed yellow.
    EXPECT_EQ(pixelsLeftBehind(), 0);
}

// What is still to come is left aside, and nothing else: a move the stepper does not report is
// found by the first paint after it, whatever asked for that paint.
TEST_F(ScaledScreenHostFrameCheckTest, AnUnreportedMoveIsStillFound)
{
    game->stepper->stepUnreported();
    view->advance(1.0 / 60.0, GameView::Paint::later);
    exposeTheSeam();
    ASSERT_FALSE(messages.isEmpty()) << "the stale pixels went unnoticed";
    EXPECT_TRUE(messages.first().contains(QLatin1String("Stepper"))) << messages.first().toStdString();
}

}
