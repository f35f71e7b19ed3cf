/*
 * Opens the real application window against a local WebSocket server and drives it with simulated
 * mouse and key events. The tests are mostly about which side holds the keyboard, the chat's input
 * field or the game pane, and what happens to a key in each case. Arrow keys that get through to
 * the game appear as directions on the event bus, where a log collects them. Set-up waits until
 * the input field has the focus, so each test begins from that state.
 */
#include "ChatApp.h"
#include "ChatPageState.h"
#include "engine/GameView.h"
#include "functions/event_bus.h"

#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWebSocketServer>
#include <gtest/gtest.h>

namespace {

// Records the directions that reach the game.
class MoveLog {
public:
    MoveLog() { EventBus::instance().subscribe(QStringLiteral("CharacterMove"), this, &MoveLog::onMove); }
    // Names the same topic, object and method as the subscription, so the bus keeps no pointer to
    // a destroyed log.
    ~MoveLog() { EventBus::instance().unsubscribe(QStringLiteral("CharacterMove"), this, &MoveLog::onMove); }
    // std::get throws if the payload holds something other than a Direction, so a wrong payload
    // cannot pass unnoticed as a move.
    void onMove(const EventPayload& payload) { moves.push_back(std::get<Direction>(payload)); }
    std::vector<Direction> moves;
};

class MainScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The server
        // must listen before its URL is read, because the port is not known earlier.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        app = std::make_unique<ChatApp>(server.serverUrl());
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
    // The point is in the game pane's own coordinates, and the default lies near its left edge.
    void tapGamePane(QPoint where = { 40, 900 }) { QTest::mouseClick(&view(), Qt::LeftButton, {}, where); }

    // The server comes first so that it outlives the application connected to it. The log is
    // subscribed before SetUp creates the application, so no early move is missed.
    QWebSocketServer server { QStringLiteral("test"), QWebSocketServer::NonSecureMode };
    std::unique_ptr<ChatApp> app;
    MoveLog log;
};

TEST_F(MainScreenTest, TheWindowIsFixedAtFullHdWithTheTwoPanes)
{
    EXPECT_EQ(app->windowTitle(), QStringLiteral("TunnixGame"));
    // Equal minimum and maximum sizes are what make the window fixed. The panes fill its width
    // exactly: 1560 + 360 = 1920.
    EXPECT_EQ(app->minimumSize(), QSize(1920, 1080));
    EXPECT_EQ(app->maximumSize(), QSize(1920, 1080));
    EXPECT_EQ(view().width(), 1560);
    EXPECT_EQ(view().height(), 1080);
    EXPECT_EQ(page().chatList()->parentWidget()->width(), 360);
    EXPECT_TRUE(view().isLoopRunning());
}

TEST_F(MainScreenTest, ArrowsEditTheFieldUntilTheGamePaneIsTapped)
{
    // Setting the text leaves the cursor at its end, position 3, so one Left puts it at 2.
    field().setText(QStringLiteral("abc"));
    QTest::keyClick(&field(), Qt::Key_Left);
    EXPECT_EQ(field().cursorPosition(), 2);
    EXPECT_TRUE(log.moves.empty());

    tapGamePane();
    ASSERT_TRUE(page().gameFocusNode.hasPrimaryFocus());
    // Sent to the window and not to the pane, so the key reaches the game only if the tap really
    // moved the focus.
    QTest::keyClick(window(), Qt::Key_Down);
    QTest::keyClick(window(), Qt::Key_Left);
    EXPECT_EQ(log.moves, (std::vector<Direction> { Direction::down, Direction::left }));
    EXPECT_EQ(field().text(), QStringLiteral("abc"));

    QTest::mouseClick(&field(), Qt::LeftButton);
    EXPECT_TRUE(page().inputFocusNode.hasPrimaryFocus());
    QTest::keyClick(window(), Qt::Key_Up);
    EXPECT_EQ(log.moves.size(), 2u) << "the field never lets arrows through to the game";
}

TEST_F(MainScreenTest, TheGameKeepsEveryKeyWhileItHoldsTheKeyboard)
{
    tapGamePane();
    // Tab would normally move the focus, A would be typed and Return would submit the field. None
    // of them is an arrow, so the log stays empty as well.
    QTest::keyClick(window(), Qt::Key_Tab);
    QTest::keyClick(window(), Qt::Key_A);
    QTest::keyClick(window(), Qt::Key_Return);
    EXPECT_TRUE(page().gameFocusNode.hasPrimaryFocus());
    EXPECT_TRUE(field().text().isEmpty());
    EXPECT_TRUE(log.moves.empty());
}

TEST_F(MainScreenTest, AHeldArrowActsOnceAndAReleaseDoesNothing)
{
    tapGamePane();
    QTest::keyPress(window(), Qt::Key_Right);
    QTest::keyRelease(window(), Qt::Key_Right);
    QTest::keyPress(window(), Qt::Key_Right);
    // The last argument marks the event as an auto-repeat, as a held key produces. The two real
    // presses give the two expected moves and the repeat adds none.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&view(), &repeat);
    QTest::keyRelease(window(), Qt::Key_Right);
    EXPECT_EQ(log.moves, (std::vector<Direction> { Direction::right, Direction::right }));
}

TEST_F(MainScreenTest, BlankInputSendsNothingKeepsItsTextAndLetsGoOfTheKeyboard)
{
    field().setText(QStringLiteral("   "));
    QTest::keyClick(&field(), Qt::Key_Return);
    QTest::qWait(100); // a few frames: no after-frame action may bring the keyboard back
    EXPECT_EQ(field().text(), QStringLiteral("   "));
    EXPECT_FALSE(page().inputFocusNode.hasPrimaryFocus());
    EXPECT_FALSE(page().gameFocusNode.hasPrimaryFocus());

    // The button must treat blank text as the Return key does and leave the three spaces in place.
    QTest::mouseClick(page().sendButton(), Qt::LeftButton);
    EXPECT_EQ(field().text(), QStringLiteral("   "));
}

TEST_F(MainScreenTest, APressOutsideTheFieldTakesTheKeyboardFromIt)
{
    QTest::mousePress(page().chatList()->viewport(), Qt::LeftButton, {}, { 10, 10 });
    // Checked before the release, since the press alone has to take the focus away.
    EXPECT_FALSE(page().inputFocusNode.hasPrimaryFocus());
    QTest::mouseRelease(page().chatList()->viewport(), Qt::LeftButton, {}, { 10, 10 });
}

}
