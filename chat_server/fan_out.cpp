/*
 * Writes one block of frames to many sockets, sharing a long list between the calling thread and a
 * short-lived helper. The helper sees only descriptors and fills in sent, which the calling thread
 * hands back to the sockets after the join.
 */
#include "fan_out.h"

#include "websocket/client_socket.h"
#include "websocket/direct_send.h"

#include <algorithm>
#include <thread>

void fanOut(const QByteArray& frames, const std::vector<ClientSocket*>& sockets, size_t crowd)
{
    if (!canSendWithoutWaiting() || sockets.size() < std::max<size_t>(crowd, 2)) {
        for (ClientSocket* socket : sockets)
            socket->sendFrames(frames);
        return;
    }
    // The second half goes to the helper thread as bare descriptors: it touches no Qt object.
    const size_t half = sockets.size() / 2;
    // The helper gets the odd one: of 5 sockets, 2 stay here and 3 go to it.
    std::vector<qintptr> descriptors(sockets.size() - half);
    std::vector<qint64> sent(descriptors.size(), 0);
    for (size_t i = 0; i < descriptors.size(); ++i)
        descriptors[i] = sockets[half + i]->descriptorForSendingElsewhere();
    std::thread helper([&] {
        for (size_t i = 0; i < descriptors.size(); ++i) {
            if (descriptors[i] >= 0)
                sent[i] = sendWithoutWaiting(descriptors[i], frames.constData(), frames.size());
        }
    });
    for (size_t i = 0; i < half; ++i)
        sockets[i]->sendFrames(frames);
    // sent may be read only after this.
    helper.join();
    for (size_t i = 0; i < descriptors.size(); ++i) {
        if (descriptors[i] >= 0)
            sockets[half + i]->finishSendingElsewhere(frames, sent[i]);
        else
            sockets[half + i]->sendFrames(frames);
    }
}
