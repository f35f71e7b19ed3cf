#include "websocket/client_socket.h"

#include "websocket/direct_send.h"
#include "websocket/websocket_frame.h"
#include "websocket/websocket_handshake.h"

#include <QTimer>

#include <vector>

ClientSocket::ClientSocket(QTcpSocket* tcp, qint64 maxMessageBytes, QObject* parent)
    : QObject(parent)
    , m_tcp(tcp)
    , m_reader(maxMessageBytes)
{
    m_tcp->setParent(this);
    connect(m_tcp, &QTcpSocket::readyRead, this, &ClientSocket::readBytes);
    connect(m_tcp, &QTcpSocket::disconnected, this, &ClientSocket::ended);
    if (m_tcp->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &ClientSocket::readBytes, Qt::QueuedConnection);
}

QString ClientSocket::peerText() const
{
    const QHostAddress address = m_tcp->peerAddress();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']'
                                                                             : address.toString();
    return host + u':' + QString::number(m_tcp->peerPort());
}

void ClientSocket::sendFrames(const QByteArray& frames)
{
    if (m_state == State::open)
        writeBytes(frames);
}

void ClientSocket::sendText(const QString& line)
{
    sendFrames(textFrame(line.toUtf8()));
}

void ClientSocket::ping()
{
    sendFrames(pingFrame());
}

void ClientSocket::close(quint16 code, const QString& reason, int graceMs)
{
    if (m_state != State::open)
        return;
    m_state = State::closing;
    m_closeSent = true;
    writeBytes(closeFrame(code, reason));
    QTimer::singleShot(graceMs, this, [this] {
        if (m_state != State::closed)
            m_tcp->abort();
    });
}

void ClientSocket::abort()
{
    m_tcp->abort();
}

void ClientSocket::readBytes()
{
    const QByteArray bytes = m_tcp->readAll();
    if (m_state == State::handshaking)
        readHandshake(bytes);
    else if (m_state != State::closed)
        readFrames(bytes);
}

void ClientSocket::readHandshake(const QByteArray& bytes)
{
    m_request += bytes;
    const WebSocketHandshake handshake = WebSocketHandshake::read(m_request);
    if (handshake.outcome == WebSocketHandshake::Outcome::incomplete)
        return;
    writeBytes(handshake.reply);
    if (handshake.outcome == WebSocketHandshake::Outcome::refused) {
        m_state = State::closing;
        m_request.clear();
        emit refused(handshake.refusal);
        m_tcp->disconnectFromHost();
        return;
    }
    // Frames the client sent right behind its request are read once the server has taken it.
    const QByteArray firstFrames = m_request.sliced(handshake.requestBytes);
    m_request.clear();
    m_state = State::open;
    emit opened();
    if (!firstFrames.isEmpty() && m_state != State::closed)
        readFrames(firstFrames);
}

void ClientSocket::readFrames(QByteArrayView bytes)
{
    std::vector<WebSocketReader::Event> events;
    m_reader.read(bytes, events);
    for (WebSocketReader::Event& event : events) {
        if (m_state == State::closed)
            return;
        handle(event);
    }
}

void ClientSocket::handle(WebSocketReader::Event& event)
{
    using Kind = WebSocketReader::Event::Kind;
    switch (event.kind) {
    case Kind::text:
        if (m_state == State::open)
            emit textMessageReceived(event.text);
        break;
    case Kind::binary:
        if (m_state == State::open)
            emit binaryMessageReceived();
        break;
    case Kind::ping:
        sendFrames(pongFrame(event.payload));
        break;
    case Kind::pong:
        emit pong();
        break;
    case Kind::close:
        if (m_state == State::open)
            emit closing();
        answerClose(event.code);
        break;
    case Kind::failure:
        if (m_state != State::open)
            break;
        m_failure = event.reason;
        m_closeCode = event.code;
        emit closing();
        // A message over the limit is no breach of the protocol: that peer gets the usual grace.
        if (event.code == 1009) {
            close(event.code, event.reason);
            break;
        }
        // A peer that broke the protocol may still be sending the rest of a frame, in which its
        // close would be lost: the server's side of TCP ends right behind the close frame, and
        // the reading side stays open until the peer closes too or the grace ends.
        close(event.code, event.reason, faultGraceMs);
        if (m_tcp->bytesToWrite() == 0)
            stopSending(m_tcp->socketDescriptor());
        break;
    }
}

void ClientSocket::answerClose(quint16 code)
{
    if (!m_closeSent) {
        m_closeCode = code;
        m_closeSent = true;
        // The peer's code is echoed; a close without one is answered without one.
        writeBytes(code == 1005 ? QByteArray("\x88\x00", 2) : closeFrame(code, QString()));
    }
    m_state = State::closing;
    m_tcp->disconnectFromHost();
}

qintptr ClientSocket::descriptorForSendingElsewhere() const
{
    if (m_state != State::open || m_tcp->state() != QAbstractSocket::ConnectedState || m_tcp->bytesToWrite() > 0)
        return -1;
    return m_tcp->socketDescriptor();
}

void ClientSocket::writeBytes(const QByteArray& bytes)
{
    if (m_tcp->state() != QAbstractSocket::ConnectedState)
        return;
    // Straight to the system while nothing waits in Qt's buffer, so the order of bytes holds.
    qint64 sent = 0;
    if (m_tcp->bytesToWrite() == 0)
        sent = sendWithoutWaiting(m_tcp->socketDescriptor(), bytes.constData(), bytes.size());
    writeRest(bytes, sent);
}

void ClientSocket::writeRest(const QByteArray& bytes, qint64 sent)
{
    if (sent == bytes.size())
        return;
    if (sent < 0) {
        // Not possible here, or the socket failed: Qt writes it, or reports the failure.
        m_tcp->write(bytes);
        m_tcp->flush();
        return;
    }
    // What the system cannot take now waits in Qt's buffer until the peer reads.
    m_tcp->write(bytes.constData() + sent, bytes.size() - sent);
}

void ClientSocket::ended()
{
    if (m_state == State::closed)
        return;
    m_state = State::closed;
    emit disconnected();
}
