/*
 * Drives a chat page through its input field and lets a test watch both ends of the connection:
 * the lines on the page and the messages the server received. A test opens the page first, because
 * page is null until then and type, barText and waitForLines dereference it. The waits run the
 * event loop, which lets page and server make progress in one thread.
 */
#pragma once

#include "ChatPageState.h"
#include "support/console_capture.h"
#include "support/loopback_server.h"
#include "support/qt_printers.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// The real main screen, shown on the offscreen platform, talking to a loopback server.
class ChatPageFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    void open(const QUrl& url)
    {
        page = std::make_unique<ChatPageState>(url);
        page->resize(1920, 1080);
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }
    void openConnected()
    {
        open(server.url());
        ASSERT_TRUE(server.waitForPeers(1));
        // The server may count its peer before the client has handled the handshake reply, so the
        // client's own state is awaited too.
        ASSERT_TRUE(QTest::qWaitFor([this] { return page->chatSocket->state() == ChatSocket::State::open; }, 5000));
    }
    ClientSocket& peer() { return *server.peers().front(); }
    void type(const QString& text)
    {
        field().setFocus();
        field().setText(text);
        QTest::keyClick(&field(), Qt::Key_Return);
    }
    QLineEdit& field() { return *page->inputController; }
    // What the top bar says about the connection.
    QString barText() const
    {
        const auto* line = page->findChild<QLabel*>(QStringLiteral("chatConnectionLine"));
        return line ? line->text() : QStringLiteral("(no line in the top bar)");
    }
    bool waitForReceived(int count)
    {
        return QTest::qWaitFor([&] { return server.received().size() >= count; }, 5000);
    }
    bool waitForLines(int count)
    {
        return QTest::qWaitFor([&] { return page->chatLines.size() >= count; }, 5000);
    }
    // After-frame actions have run once a frame has been drawn after them.
    void waitForFrame() { QTest::qWait(60); }

    // Members are destroyed in reverse order: the page goes before its server, and the capture
    // outlasts both.
    ConsoleCapture console;
    LoopbackServer server;
    std::unique_ptr<ChatPageState> page;
};
