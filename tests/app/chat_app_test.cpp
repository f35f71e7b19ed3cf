#include "ChatPageState.h"
#include "app/chat_app.h"
#include "chat/chat_line_view.h"
#include "engine/game_view.h"
#include "functions/event_bus.h"
#include "platform/console.h"
#include "support/loopback_server.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Records the directions that reach the game.
class MoveLog {
public:
    void onMove(const EventPayload& payload) { moves.push_back(std::get<Direction>(payload)); }
    std::vector<Direction> moves;
    Subscription subscription = EventBus::instance().subscribe(QStringLiteral("CharacterMove"), this, &MoveLog::onMove);
};

class ChatAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        app = std::make_unique<ChatApp>(server.url());
        // A screen with room for the full-size window and its frame; the offscreen platform's own
        // screen is smaller than the window.
        app->showWithin(QRect(0, 0, 2560, 1440));
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
        // The input field takes the keyboard once the first frame has been drawn.
        ASSERT_TRUE(QTest::qWaitFor([this] { return page().inputController->hasFocus(); }, 3000));
    }

    ChatPageState& page() { return app->page(); }
    // Keys typed into the window go wherever the keyboard is, as a user's would.
    QWindow* window() { return app->windowHandle(); }
    QLineEdit& field() { return *page().inputController; }
    GameView& view() { return *page().gameView(); }
    void tapGamePane(QPoint where = { 40, 900 }) { QTest::mouseClick(&view(), Qt::LeftButton, {}, where); }

    // Records every line the chat sends, in order, and holds the chat's connections to it.
    LoopbackServer server;
    std::unique_ptr<ChatApp> app;
    MoveLog log;
};

TEST_F(ChatAppTest, TheWindowIsFixedAtFullHdWithTheTwoPanes)
{
    EXPECT_EQ(app->windowTitle(), QStringLiteral("TunnixGame"));
    EXPECT_EQ(app->minimumSize(), QSize(1920, 1080));
    EXPECT_EQ(app->maximumSize(), QSize(1920, 1080));
    EXPECT_EQ(view().width(), 1560);
    EXPECT_EQ(view().height(), 1080);
    EXPECT_EQ(page().chatList()->parentWidget()->width(), 360);
    EXPECT_TRUE(view().isLoopRunning());
}

TEST_F(ChatAppTest, ArrowsEditTheFieldUntilTheGamePaneIsTapped)
{
    field().setText(QStringLiteral("abc"));
    QTest::keyClick(&field(), Qt::Key_Left);
    EXPECT_EQ(field().cursorPosition(), 2);
    EXPECT_TRUE(log.moves.empty());

    tapGamePane();
    ASSERT_TRUE(page().gameFocusNode.hasPrimaryFocus());
    QTest::keyClick(window(), Qt::Key_Down);
    QTest::keyClick(window(), Qt::Key_Left);
    EXPECT_EQ(log.moves, (std::vector<Direction> { Direction::down, Direction::left }));
    EXPECT_EQ(field().text(), QStringLiteral("abc"));

    QTest::mouseClick(&field(), Qt::LeftButton);
    EXPECT_TRUE(page().inputFocusNode.hasPrimaryFocus());
    QTest::keyClick(window(), Qt::Key_Up);
    EXPECT_EQ(log.moves.size(), 2u) << "the field never lets arrows through to the game";
}

TEST_F(ChatAppTest, TheGameKeepsEveryKeyWhileItHoldsTheKeyboard)
{
    tapGamePane();
    QTest::keyClick(window(), Qt::Key_Tab);
    QTest::keyClick(window(), Qt::Key_A);
    QTest::keyClick(window(), Qt::Key_Return);
    EXPECT_TRUE(page().gameFocusNode.hasPrimaryFocus());
    EXPECT_TRUE(field().text().isEmpty());
    EXPECT_TRUE(log.moves.empty());
}

TEST_F(ChatAppTest, AHeldArrowActsOnceAndAReleaseDoesNothing)
{
    tapGamePane();
    QTest::keyPress(window(), Qt::Key_Right);
    QTest::keyRelease(window(), Qt::Key_Right);
    QTest::keyPress(window(), Qt::Key_Right);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&view(), &repeat);
    QTest::keyRelease(window(), Qt::Key_Right);
    EXPECT_EQ(log.moves, (std::vector<Direction> { Direction::right, Direction::right }));
}

TEST_F(ChatAppTest, BlankInputSendsNothingKeepsItsTextAndLetsGoOfTheKeyboard)
{
    field().setText(QStringLiteral("   "));
    QTest::keyClick(&field(), Qt::Key_Return);
    QTest::qWait(100); // a few frames: no after-frame action may bring the keyboard back
    EXPECT_EQ(field().text(), QStringLiteral("   "));
    EXPECT_FALSE(page().inputFocusNode.hasPrimaryFocus());
    EXPECT_FALSE(page().gameFocusNode.hasPrimaryFocus());

    QTest::mouseClick(page().sendButton(), Qt::LeftButton);
    EXPECT_EQ(field().text(), QStringLiteral("   "));

    // Lines reach the server in the order they are sent, so when this one has arrived, anything
    // the blank line had sent would have arrived before it.
    field().setText(QStringLiteral("after the blank"));
    QTest::keyClick(&field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !server.received().isEmpty(); }, 5000));
    EXPECT_EQ(server.received(), QStringList { QStringLiteral("Empty : after the blank") });
}

enum class Holder { game,
    field };

// Keeps the chat's console lines out of the test's output while it exists.
struct QuietConsole {
    const Console::ScopedSink sink { [](const QString&) {} };
};

struct PressTarget {
    const char* name;
    std::function<QWidget*(ChatPageState&)> widget;
};

TEST_F(ChatAppTest, OnlyTheGamePaneAndTheFieldEverTakeTheKeyboard)
{
    // Enough lines for the list to scroll, so its scroll bar is there to be pressed.
    QuietConsole quiet;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !server.peers().isEmpty(); }, 5000));
    ClientSocket* peer = server.peers().first();
    for (int index = 0; index < 200; ++index)
        peer->sendText(QStringLiteral("line %1").arg(index));
    ASSERT_TRUE(QTest::qWaitFor([this] { return page().chatLines.size() == 200; }, 5000));
    QScrollBar& bar = *page().chatList()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.isVisible() && bar.maximum() > 0; }, 3000));

    const std::vector<PressTarget> targets {
        { "a row of the list", [](ChatPageState& p) { return p.chatList()->viewport(); } },
        { "the list's scroll bar", [](ChatPageState& p) { return p.chatList()->verticalScrollBar(); } },
        { "the send button", [](ChatPageState& p) { return static_cast<QWidget*>(p.sendButton()); } },
        { "the top bar", [](ChatPageState& p) { return p.findChild<QWidget*>(QStringLiteral("chatTopBar")); } },
    };
    for (const Holder holder : { Holder::game, Holder::field }) {
        for (const PressTarget& target : targets) {
            SCOPED_TRACE(std::string(holder == Holder::game ? "game, then " : "field, then ") + target.name);
            if (holder == Holder::game)
                tapGamePane();
            else
                QTest::mouseClick(window(), Qt::LeftButton, {}, field().mapTo(app.get(), field().rect().center()));
            ASSERT_EQ(QApplication::focusWidget(), holder == Holder::game ? static_cast<QWidget*>(&view()) : &field());

            QWidget* pressed = target.widget(page());
            ASSERT_NE(pressed, nullptr);
            const QPoint where = pressed->mapTo(app.get(), QPoint(pressed->width() / 2, std::min(20, pressed->height() / 2)));
            QTest::mouseClick(window(), Qt::LeftButton, {}, where);

            // The game keeps the keyboard; the field lets go of it (its editing ends), and
            // nothing else takes it.
            QWidget* now = QApplication::focusWidget();
            EXPECT_EQ(now, holder == Holder::game ? static_cast<QWidget*>(&view()) : nullptr)
                << "the keyboard went to " << (now ? now->metaObject()->className() : "nothing") << " "
                << (now ? now->objectName().toStdString() : std::string());

            // So the arrows move the mole, or nothing, never the list.
            const size_t movesBefore = log.moves.size();
            const int scrolledTo = bar.value();
            QTest::keyClick(window(), Qt::Key_Up);
            EXPECT_EQ(log.moves.size(), movesBefore + (holder == Holder::game ? 1 : 0));
            EXPECT_EQ(bar.value(), scrolledTo);
        }
    }
}
}

namespace {

// Closing the window in the middle of a game: the main screen goes with the window, the game root
// with the game view that shows it, and every subscription of the game with its component.
TEST(ChatAppTeardownTest, ClosingTheWindowInTheMiddleOfAGameLeavesNothingBehind)
{
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    auto app = std::make_unique<ChatApp>(server.url());
    app->page().gameView()->setLoopRunning(false);
    Game& game = app->page().gameView()->game();
    EXPECT_EQ(&game, app->page().gameRoot);
    game.step(0.0);
    EventBus::instance().publish(QStringLiteral("GamePage"));
    game.step(0.0);
    game.step(0.0);
    ASSERT_EQ(EventBus::instance().subscriberCount(QStringLiteral("CharacterMove")), 1) << "a game is running";
    ASSERT_GE(game.camera()->viewport().children().size(), 4u) << "with its heads-up items";

    app.reset();
    EXPECT_EQ(EventBus::instance().topicCount(), 0) << "no callback into the destroyed game is left";
}

}
