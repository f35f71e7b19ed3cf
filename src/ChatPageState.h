#pragma once

#include "AfterFrameActions.h"
#include "engine/FocusNode.h"
#include "tunnix_frame.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class GameView;
class QLineEdit;
class QListView;
class QScrollBar;
class QToolButton;
class ChatPageState;

// The main screen's description: it has nothing of its own and only makes its state.
class ChatPage {
public:
    std::unique_ptr<ChatPageState> createState() const;
};

// The main screen: the game pane on the left, the chat panel (360 wide) on the right, and the
// rules that hand the keyboard between them.
class ChatPageState : public QWidget {
    Q_OBJECT

public:
    static constexpr int chatPanelWidth = 360;

    explicit ChatPageState(QWidget* parent = nullptr);
    ~ChatPageState() override;

    // The chat input field's text state, and the focus handles of both panes.
    QPointer<QLineEdit> inputController;
    FocusNode inputFocusNode;
    FocusNode gameFocusNode;
    QStringList chatLines;
    QPointer<QScrollBar> listScroller;
    std::unique_ptr<TunnixFrame> gameRoot;

    GameView* gameView() const { return m_gameView; }
    QListView* chatList() const { return m_chatList; }
    QToolButton* sendButton() const { return m_sendButton; }
    AfterFrameActions& afterFrame() { return m_afterFrame; }

    void sendMessage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initState();
    void buildLayout();
    QWidget* buildChatPanel();

    AfterFrameActions m_afterFrame;
    GameView* m_gameView = nullptr;
    QListView* m_chatList = nullptr;
    QToolButton* m_sendButton = nullptr;
};
