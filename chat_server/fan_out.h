#pragma once

#include <QByteArray>

#include <vector>

class ClientSocket;

// Sends the same frames to every socket, in the order given per socket. Each recipient costs a
// write to the system, most of it the system's own work; past a crowd, where the system allows
// writing straight to sockets, a second thread writes half of them meanwhile, so the last
// recipient waits about half as long on a machine with a second core. Each socket is written
// by one thread only, and both are done when this returns.
// From how many recipients on the second thread helps more than starting it costs.
constexpr size_t fanOutCrowd = 512;

void fanOut(const QByteArray& frames, const std::vector<ClientSocket*>& sockets, size_t crowd = fanOutCrowd);
