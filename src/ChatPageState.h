#pragma once

#include "Parser.h"
#include "chat/after_frame_actions.h"
#include "engine/focus_node.h"
#include "game/game_dependencies.h"
#include "platform/chat_socket.h"
#include "tunnix_frame.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <memory>

class GameView;
class QHBoxLayout;
class QLineEdit;
class QScrollBar;
class QToolButton;
class ChatConnectionLine;
class ChatLineModel;
class ChatLineView;
class ChatPageState;

// The main screen's description: it has nothing of its own and only makes its state.
class ChatPage {
public:
    // The game gets its block draws and music from game (the defaults are the game's own).
    std::unique_ptr<ChatPageState> createState(const QUrl& chatServer, GameDependencies game = {}) const;
};

// The main screen: the game pane on the left, the chat panel (360 wide) on the right, and the
// rules that hand the keyboard between them.
class ChatPageState : public QWidget {
    Q_OBJECT

public:
    static constexpr int chatPanelWidth = 360;
    static constexpr int chatFontPixelSize = 15;

    // Starts connecting to the chat server at once; the connection is made in the background.
    // The game gets its block draws and music from game (the defaults are the game's own).
    explicit ChatPageState(const QUrl& chatServer, QWidget* parent = nullptr, GameDependencies game = {});
    ~ChatPageState() override;

    // The chat input field's text state, and the focus handles of both panes.
    QPointer<QLineEdit> inputController;
    FocusNode inputFocusNode;
    FocusNode gameFocusNode;
    // The connection to the chat server, owned here (a Qt child of this widget).
    ChatSocket* chatSocket = nullptr;
    // Every line the server sent, oldest first; never shortened.
    QStringList chatLines;
    QString nickname = QStringLiteral("Empty");
    QPointer<QScrollBar> listScroller;
    std::unique_ptr<Parser> lineParser;
    // The game root, owned by the game view that shows it: the game ends with its view.
    TunnixFrame* gameRoot = nullptr;

    GameView* gameView() const { return m_gameView; }
    ChatLineView* chatList() const { return m_chatList; }
    QToolButton* sendButton() const { return m_sendButton; }
    ChatConnectionLine* connectionLine() const { return m_connectionLine; }
    AfterFrameActions& afterFrame() { return m_afterFrame; }

    // Sends the input field's line: commands go to the parser, plain lines to the server.
    void sendMessage();
    // Handles one line from the server: logs it, parses it and lists it.
    void receiveMessage(const QString& textForm);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initState(GameDependencies game);
    void buildLayout();
    QWidget* buildChatPanel();
    QHBoxLayout* buildInputRow(QWidget* panel, const QFont& chatFont);
    void scrollListToEnd();
    void scrollListToEndAfterFrame();
    bool needsServer(const QString& line) const;
    void sendNow(const QString& text);
    void holdUntilOpen(const QString& text);
    void connectionChanged(ChatSocket::State state);
    void sendHeld(const QStringList& held);
    void dropHeld(const QStringList& held);
    static void reportNotSent(const QString& typed);
    void takeReceivedLine(const QString& textForm);
    void openReceivePass();
    void handleWaitingLines();

    // How long received lines may hold the UI thread in one pass of the event loop. A server can
    // send lines far faster than they can be logged and listed; past this budget they wait here,
    // in order, and are handled in the following passes, with frames painted in between.
    static constexpr qint64 receivePassBudgetNs = 4'000'000;
    std::deque<QString> m_waitingLines;
    QElapsedTimer m_receivePass;
    bool m_receivePassOpen = false;
    bool m_scrollQueued = false;
    // Lines sent while the connection was not open, as typed, in order: they go out once it
    // opens, and the last stays in the field until then, so that a connection that fails again
    // loses nothing the player typed.
    QStringList m_held;

    AfterFrameActions m_afterFrame;
    GameView* m_gameView = nullptr;
    ChatLineView* m_chatList = nullptr;
    // Reads chatLines, declared above it, so it goes before them.
    std::unique_ptr<ChatLineModel> m_lineModel;
    QToolButton* m_sendButton = nullptr;
    ChatConnectionLine* m_connectionLine = nullptr;
};
