#include "ChatPageState.h"

#include "chat/chat_connection_line.h"
#include "chat/chat_line_model.h"
#include "chat/chat_line_view.h"
#include "engine/game_view.h"
#include "engine/images.h"
#include "functions/game_function.h"
#include "platform/asset_manifest.h"
#include "platform/chat_font.h"
#include "platform/console.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The panel wears the game's warm underground colours, so the window reads as one program.
QString chatPanelStyle()
{
    return QStringLiteral(
        "#chatPanel { background: #F6EBDD; border-left: 3px solid #3B2418; }"
        "#chatTopBar { background: #5A3A26; border-bottom: 3px solid #3B2418; }"
        "#chatConnectionLine { color: #F6EBDD; }"
        "#chatList { background: #FFF8EE; border: none; color: #3B2418; }"
        "#chatInput { background: white; border: 2px solid #B07A4A; border-radius: 10px; padding: 6px 10px;"
        " color: #3B2418; }"
        "#chatInput:focus { border-color: #FF9800; }"
        "#sendButton { background: #FFAB40; border: 2px solid #3B2418; border-radius: 10px; padding: 4px; }"
        "#sendButton:pressed { background: #FF9800; }");
}

}

std::unique_ptr<ChatPageState> ChatPage::createState(const QUrl& chatServer, GameDependencies game) const
{
    return std::make_unique<ChatPageState>(chatServer, nullptr, std::move(game));
}

ChatPageState::ChatPageState(const QUrl& chatServer, QWidget* parent, GameDependencies game)
    : QWidget(parent)
    , chatSocket(new ChatSocket(chatServer, this))
{
    initState(std::move(game));
    buildLayout();
    qApp->installEventFilter(this);
}

ChatPageState::~ChatPageState()
{
    // Lines still waiting after a flood were received all the same: they are logged and listed
    // before the screen goes.
    while (!m_waitingLines.empty()) {
        receiveMessage(m_waitingLines.front());
        m_waitingLines.pop_front();
    }
    qApp->removeEventFilter(this);
    inputController = nullptr;
    inputFocusNode.release();
    gameFocusNode.release();
    listScroller = nullptr;
    chatSocket->close();
}

void ChatPageState::initState(GameDependencies game)
{
    auto root = std::make_unique<TunnixFrame>(std::make_unique<TunnixCamera>(), std::make_unique<TunnixWorld>(std::move(game)));
    gameRoot = root.get();
    m_gameView = new GameView(std::move(root), gameFocusNode, this);
    m_gameView->setPaneColor(GameColors::pane);
    lineParser = std::make_unique<Parser>(chatSocket, [this](const QString& name) { nickname = name; });
    m_afterFrame.add([this] { inputFocusNode.requestFocus(); });
    connect(chatSocket, &ChatSocket::messageReceived, this, &ChatPageState::takeReceivedLine);
    connect(chatSocket, &ChatSocket::stateChanged, this, &ChatPageState::connectionChanged);
}

void ChatPageState::buildLayout()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_gameView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_gameView, &GameView::pressed, this, [this] { gameFocusNode.requestFocus(); });
    connect(m_gameView, &GameView::framePainted, &m_afterFrame, &AfterFrameActions::runFrameDone);
    row->addWidget(m_gameView, 1);
    row->addWidget(buildChatPanel());
}

QWidget* ChatPageState::buildChatPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("chatPanel"));
    panel->setFixedWidth(chatPanelWidth);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(chatPanelStyle());
    // One face for every chat line and the field; the game's texts keep the game font. Each
    // widget that shows text gets it itself: under a style sheet, fonts are not inherited.
    const QFont chatFont = ChatFont::panelFont(chatFontPixelSize);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* topBar = new QWidget(panel);
    topBar->setObjectName(QStringLiteral("chatTopBar"));
    topBar->setFixedHeight(56);
    topBar->setAttribute(Qt::WA_StyledBackground);
    auto* barRow = new QHBoxLayout(topBar);
    barRow->setContentsMargins(14, 0, 14, 3);
    m_connectionLine = new ChatConnectionLine(topBar);
    m_connectionLine->setFont(chatFont);
    m_connectionLine->follow(chatSocket->state());
    barRow->addWidget(m_connectionLine);
    column->addWidget(topBar);

    m_chatList = new ChatLineView(panel);
    m_chatList->setObjectName(QStringLiteral("chatList"));
    m_chatList->setFont(chatFont);
    m_lineModel = std::make_unique<ChatLineModel>(chatLines);
    m_chatList->setModel(m_lineModel.get());
    listScroller = m_chatList->verticalScrollBar();
    column->addWidget(m_chatList, 1);
    column->addLayout(buildInputRow(panel, chatFont));
    return panel;
}

QHBoxLayout* ChatPageState::buildInputRow(QWidget* panel, const QFont& chatFont)
{
    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(8, 8, 8, 8);
    auto* field = new QLineEdit(panel);
    field->setObjectName(QStringLiteral("chatInput"));
    field->setFont(chatFont);
    inputController = field;
    inputFocusNode.attach(field);
    connect(field, &QLineEdit::returnPressed, this, [this] {
        // Submitting ends the field's editing; a sent line brings the keyboard back later.
        inputController->clearFocus();
        sendMessage();
    });
    inputRow->addWidget(field, 1);

    m_sendButton = new QToolButton(panel);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    m_sendButton->setIcon(QIcon(QPixmap::fromImage(Images::instance().load(AssetManifest::sendIconImage)->image())));
    m_sendButton->setIconSize({ 28, 28 });
    m_sendButton->setFocusPolicy(Qt::NoFocus);
    m_sendButton->setToolTip(tr("Send"));
    connect(m_sendButton, &QToolButton::clicked, this, &ChatPageState::sendMessage);
    inputRow->addWidget(m_sendButton);
    return inputRow;
}

bool ChatPageState::eventFilter(QObject* watched, QEvent* event)
{
    // A press anywhere in this screen but on the input field takes the keyboard from the field.
    if (event->type() == QEvent::MouseButtonPress && inputController && inputController->hasFocus()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && isAncestorOf(widget) && widget != inputController.data())
            inputController->clearFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void ChatPageState::receiveMessage(const QString& textForm)
{
    Console::writeLine(QStringLiteral("listen - ") + textForm);
    lineParser->parse(textForm);
    chatLines.append(textForm);
    m_lineModel->lineAppended();
    scrollListToEndAfterFrame();
}

void ChatPageState::takeReceivedLine(const QString& textForm)
{
    // Normally a line is handled the moment it arrives. The socket hands over everything it has
    // read in one go, though, which after a flood can be tens of thousands of lines; once this
    // pass has spent its budget the rest wait, so that the game keeps painting frames.
    if (m_waitingLines.empty()) {
        openReceivePass();
        if (m_receivePass.nsecsElapsed() < receivePassBudgetNs) {
            receiveMessage(textForm);
            return;
        }
    }
    m_waitingLines.push_back(textForm);
}

void ChatPageState::openReceivePass()
{
    if (m_receivePassOpen)
        return;
    m_receivePassOpen = true;
    m_receivePass.start();
    // A queued call runs in the next pass of the event loop, after the timers and paints that
    // are due: it closes this pass and goes on with the lines that had to wait.
    QMetaObject::invokeMethod(
        this, [this] {
            m_receivePassOpen = false;
            handleWaitingLines();
        },
        Qt::QueuedConnection);
}

void ChatPageState::handleWaitingLines()
{
    if (m_waitingLines.empty())
        return;
    openReceivePass();
    while (!m_waitingLines.empty() && m_receivePass.nsecsElapsed() < receivePassBudgetNs) {
        // Taken off first: handling a line runs the parser, which must never see it twice.
        const QString line = std::move(m_waitingLines.front());
        m_waitingLines.pop_front();
        receiveMessage(line);
    }
}

void ChatPageState::scrollListToEndAfterFrame()
{
    // One jump after the frame covers every line that arrived before it, so a burst of lines
    // registers a single action instead of one per line.
    if (m_scrollQueued)
        return;
    m_scrollQueued = true;
    m_afterFrame.add([this] {
        m_scrollQueued = false;
        scrollListToEnd();
    });
}

void ChatPageState::sendMessage()
{
    const QString text = inputController ? inputController->text().trimmed() : QString();
    if (text.isEmpty())
        return;
    if (chatSocket->state() != ChatSocket::State::open && needsServer(text)) {
        holdUntilOpen(text);
        return;
    }
    sendNow(text);
}

void ChatPageState::sendNow(const QString& text)
{
    if (lineParser->parse(text) == int(ParseCode::plainOrServer))
        chatSocket->sendText(nickname + QStringLiteral(" : ") + text);
    m_afterFrame.add([this] {
        scrollListToEnd();
        // A line typed since and waiting for the connection stays where the player sees it.
        const bool showsHeldLine = !m_held.isEmpty() && inputController && inputController->text().trimmed() == m_held.last();
        if (inputController && !showsHeldLine)
            inputController->clear();
        inputFocusNode.requestFocus();
    });
}

void ChatPageState::holdUntilOpen(const QString& text)
{
    // Pressing send again on the same text adds nothing: it goes out once.
    if (m_held.isEmpty() || m_held.last() != text)
        m_held.append(text);
    // Each send asks for one new connection, at the player's hand; nothing retries by itself.
    chatSocket->reopen();
    m_afterFrame.add([this] { inputFocusNode.requestFocus(); });
}

void ChatPageState::connectionChanged(ChatSocket::State state)
{
    if (m_connectionLine)
        m_connectionLine->follow(state);
    if (m_held.isEmpty() || state == ChatSocket::State::opening)
        return;
    const QStringList held = std::exchange(m_held, {});
    if (state == ChatSocket::State::open)
        sendHeld(held);
    else
        dropHeld(held);
}

void ChatPageState::sendHeld(const QStringList& held)
{
    // Sent as they were typed, as the field would have sent them on an open connection; the
    // field is cleared only if it still shows the last of them.
    for (const QString& line : held) {
        if (lineParser->parse(line) == int(ParseCode::plainOrServer))
            chatSocket->sendText(nickname + QStringLiteral(" : ") + line);
    }
    m_afterFrame.add([this, last = held.last()] {
        scrollListToEnd();
        if (inputController && inputController->text().trimmed() == last)
            inputController->clear();
    });
}

void ChatPageState::dropHeld(const QStringList& held)
{
    // The user is told which lines were not sent, and the last one waits in the field to be
    // sent again. The field is only filled after the frame in which a command line sent
    // meanwhile clears it, and only if the user has not started another line.
    for (const QString& line : held)
        reportNotSent(line);
    if (m_connectionLine)
        m_connectionLine->noteNotSent();
    m_afterFrame.add([this, last = held.last()] {
        if (inputController && inputController->text().trimmed().isEmpty())
            inputController->setText(last);
    });
}

void ChatPageState::reportNotSent(const QString& typed)
{
    Console::writeLine(QStringLiteral("chat - not sent, the chat server is not connected: ") + typed);
}

bool ChatPageState::needsServer(const QString& line) const
{
    // Plain lines and ">" lines go out as chat text, and "<login" sends a login line; the other
    // commands only write to the console.
    return !line.startsWith(u'<') || line.startsWith(QStringLiteral("<login:")) || line == QStringLiteral("<login");
}

void ChatPageState::scrollListToEnd()
{
    if (listScroller)
        m_chatList->scrollToBottom();
}
