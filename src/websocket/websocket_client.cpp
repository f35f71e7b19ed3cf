#include "websocket/websocket_client.h"

#include "websocket/websocket_client_handshake.h"
#include "websocket/websocket_frame.h"

#include <QSignalBlocker>
#include <QTcpSocket>

#include <vector>

namespace {

// Incoming bytes are taken from the system at most this much past one whole message per turn of
// the event loop, so a flood of short lines cannot hold the caller's loop for long.
constexpr qint64 readSlack = 64 * 1024;

} // namespace

WebSocketClient::WebSocketClient(qint64 maxMessageBytes, QObject* parent)
    : QObject(parent)
    , m_tcp(new QTcpSocket(this))
    , m_reader(maxMessageBytes, WebSocketReader::Sender::server)
{
    m_tcp->setReadBufferSize(maxMessageBytes + readSlack);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_state != State::opening) {
            abort();
            return;
        }
        if (!catchUpOnOpening())
            fail(QStringLiteral("no answer to the upgrade request"));
    });
    connect(m_tcp, &QTcpSocket::connected, this, &WebSocketClient::sendRequest);
    connect(m_tcp, &QTcpSocket::readyRead, this, &WebSocketClient::readBytes);
    connect(m_tcp, &QTcpSocket::disconnected, this, [this] {
        if (m_state == State::ended)
            return;
        if (m_state == State::opening)
            fail(QStringLiteral("the server closed the connection during the handshake"));
        else if (m_state == State::open && m_error.isEmpty())
            m_error = QStringLiteral("the connection was lost");
        finish();
    });
    connect(m_tcp, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The server closing its side after the closing handshake is the normal end.
        if (m_state == State::ended || (error == QAbstractSocket::RemoteHostClosedError && m_state == State::closing))
            return;
        fail(m_tcp->errorString());
    });
}

WebSocketClient::~WebSocketClient()
{
    // Nothing the socket reports while it is torn down may reach this half-destroyed object.
    m_tcp->disconnect(this);
}

void WebSocketClient::open(const QUrl& url)
{
    if (m_state != State::idle)
        return;
    m_url = url;
    m_state = State::opening;
    m_insideOpen = true;
    if (url.scheme() != QLatin1String("ws") || url.host().isEmpty())
        fail(QStringLiteral("not a ws:// address: %1").arg(url.toString(QUrl::RemoveUserInfo)));
    else
        m_tcp->connectToHost(url.host(), quint16(url.port(80)));
    m_insideOpen = false;
    if (m_state == State::opening)
        m_timer.start(m_handshakeTimeoutMs);
}

void WebSocketClient::sendText(const QString& text)
{
    if (m_state == State::open)
        sendFrame(textFrame(text.toUtf8()));
}

void WebSocketClient::close(quint16 code, const QString& reason)
{
    if (m_state == State::opening) {
        abort();
        return;
    }
    if (m_state != State::open)
        return;
    m_state = State::closing;
    m_closeSent = true;
    sendFrame(closeFrame(code, reason));
    // The close is often the last thing a program does before it tears the client down, which
    // drops whatever still waits in the socket's buffer: hand it to the system now.
    m_tcp->flush();
    m_timer.start(closeGraceMs);
}

void WebSocketClient::abort()
{
    if (m_state == State::idle || m_state == State::ended)
        return;
    {
        // The end is reported once, below, not again by the socket.
        const QSignalBlocker quiet(m_tcp);
        m_tcp->abort();
    }
    finish();
}

void WebSocketClient::sendRequest()
{
    m_key = WebSocketClientHandshake::newKey();
    m_tcp->write(WebSocketClientHandshake::request(m_url, m_key));
    // The server's time to answer runs from here, whatever the connecting took.
    m_timer.start(m_handshakeTimeoutMs);
}

bool WebSocketClient::catchUpOnOpening()
{
    // After the thread was busy for longer than the limit, the timer and the socket's news wait
    // in the same turn of the event loop, and the timer may be seen first.
    if (m_tcp->state() == QAbstractSocket::ConnectingState) {
        // Made meanwhile, the connection is reported now, and connected() sends the request;
        // still under way after the whole limit, it is given up here.
        m_tcp->waitForConnected(0);
        return m_timer.isActive();
    }
    if (m_tcp->state() != QAbstractSocket::ConnectedState)
        return false;
    {
        // Only what has come already: that nothing more has is not the socket's error.
        const QSignalBlocker quiet(m_tcp);
        m_tcp->waitForReadyRead(0);
    }
    if (m_tcp->bytesAvailable() > 0)
        readBytes();
    return m_state != State::opening;
}

void WebSocketClient::readBytes()
{
    if (m_state == State::opening) {
        m_response += m_tcp->readAll();
        readHandshake();
    } else if (m_state == State::open || m_state == State::closing) {
        readFrames(m_tcp->readAll());
    } else {
        m_tcp->readAll();
    }
}

void WebSocketClient::readHandshake()
{
    const auto handshake = WebSocketClientHandshake::readResponse(m_response, m_key);
    if (handshake.outcome == WebSocketClientHandshake::Outcome::incomplete)
        return;
    if (handshake.outcome == WebSocketClientHandshake::Outcome::refused) {
        fail(QStringLiteral("the server refused the upgrade: %1").arg(handshake.refusal));
        return;
    }
    const QByteArray firstFrames = m_response.sliced(handshake.responseBytes);
    m_response.clear();
    m_timer.stop();
    m_state = State::open;
    emit opened();
    if (!firstFrames.isEmpty() && m_state == State::open)
        readFrames(firstFrames);
}

void WebSocketClient::readFrames(QByteArrayView bytes)
{
    std::vector<WebSocketReader::Event> events;
    m_reader.read(bytes, events);
    for (WebSocketReader::Event& event : events) {
        if (m_state == State::ended)
            return;
        handle(event);
    }
}

void WebSocketClient::handle(WebSocketReader::Event& event)
{
    using Kind = WebSocketReader::Event::Kind;
    switch (event.kind) {
    case Kind::text:
        if (m_state == State::open)
            emit textMessageReceived(event.text);
        break;
    case Kind::binary:
        if (m_state == State::open)
            emit binaryMessageReceived(event.payload);
        break;
    case Kind::ping:
        sendFrame(pongFrame(event.payload));
        break;
    case Kind::pong:
        break;
    case Kind::close:
        // The answer to the close sent for the server's fault changes nothing: the client is
        // already leaving.
        if (!m_error.isEmpty())
            break;
        m_closeCode = event.code;
        m_closeReason = event.reason;
        if (!m_closeSent) {
            m_closeSent = true;
            // The server's code is echoed; a close without one is answered without one.
            sendFrame(event.code == 1005 ? QByteArray("\x88\x00", 2) : closeFrame(event.code, QString()));
        }
        // The server closes the TCP connection first; it gets a grace to do so.
        m_state = State::closing;
        m_timer.start(closeGraceMs);
        break;
    case Kind::failure:
        m_error = QStringLiteral("the server broke the protocol: %1").arg(event.reason);
        if (!m_closeSent) {
            m_closeSent = true;
            sendFrame(closeFrame(event.code, event.reason));
        }
        m_state = State::closing;
        m_tcp->disconnectFromHost();
        m_timer.start(closeGraceMs);
        break;
    }
}

void WebSocketClient::sendFrame(const QByteArray& frame)
{
    if (m_tcp->state() != QAbstractSocket::ConnectedState)
        return;
    m_tcp->write(masked(frame, newMaskKey()));
}

void WebSocketClient::fail(const QString& why)
{
    if (m_state == State::ended)
        return;
    if (m_error.isEmpty())
        m_error = why;
    abort();
}

void WebSocketClient::finish()
{
    if (m_state == State::ended || m_state == State::idle)
        return;
    m_state = State::ended;
    m_timer.stop();
    // A failure found before open() has returned is reported on the next turn of the loop.
    if (m_insideOpen)
        QMetaObject::invokeMethod(this, &WebSocketClient::ended, Qt::QueuedConnection);
    else
        emit ended();
}
