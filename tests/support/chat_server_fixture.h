#pragma once

#include "support/test_client.h"

#include "chat_server.h"

#include <QHostAddress>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Clients = std::vector<std::unique_ptr<TestClient>>;

// A real chat server on 127.0.0.1 with a free port, its operator log kept for the test.
class ChatServerFixture : public ::testing::Test {
protected:
    // Fixtures that test a limit shorten or lower it here.
    virtual ServerLimits limits() const { return {}; }

    void SetUp() override
    {
        server = std::make_unique<ChatServer>(limits());
        QObject::connect(server.get(), &ChatServer::logged, server.get(), [this](const QString& line) { log.append(line); });
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0)) << server->errorString().toStdString();
    }

    // Clients that are connected and already counted by the server, so nothing sent afterwards
    // can miss one of them.
    Clients connectClients(int count)
    {
        Clients clients;
        const int before = server->clientCount();
        for (int i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<TestClient>(server->url()));
            EXPECT_TRUE(clients.back()->waitUntilOpen());
        }
        EXPECT_TRUE(waitForClientCount(before + count));
        return clients;
    }

    bool waitForClientCount(int count)
    {
        return QTest::qWaitFor([&] { return server->clientCount() == count; }, TestClient::waitLimitMs);
    }

    // Log lines containing all the given words.
    QStringList logLinesWith(const QStringList& words) const
    {
        QStringList found;
        for (const QString& line : log) {
            if (std::all_of(words.begin(), words.end(), [&](const QString& word) { return line.contains(word); }))
                found.append(line);
        }
        return found;
    }

    std::unique_ptr<ChatServer> server;
    QStringList log;
};
