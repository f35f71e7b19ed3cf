#include "engine/walk_guard.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Collects what the walk guard reports instead of stopping the program.
class GuardReports {
public:
    std::vector<QString> messages;

private:
    WalkGuard::ScopedFailureHandler m_handler { [this](const QString& message) { messages.push_back(message); } };
};

// Three loose children under a loose parent, as a tree is built before it joins a game.
struct LooseTree {
    LooseTree()
    {
        for (const char* name : { "a", "b", "c" })
            parent.add(std::make_unique<Recorder>(&log, name));
    }
    Log log;
    PositionComponent parent;
};

TEST(WalkGuardTest, ALooseTreeRefusesToChangeWhileItsChildrenAreWalkedAndSaysWhatWaits)
{
    struct Case {
        const char* name;
        std::function<void(LooseTree&, Component& walked)> change;
    };
    const std::vector<Case> cases {
        { "remove", [](LooseTree& tree, Component& walked) { tree.parent.remove(&walked); } },
        { "removeFromParent", [](LooseTree&, Component& walked) { walked.removeFromParent(); } },
        { "add", [](LooseTree& tree, Component&) { tree.parent.add(std::make_unique<PositionComponent>()); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LooseTree tree;
        GuardReports reports;
        int visited = 0;
        for (const auto& child : tree.parent.children()) {
            c.change(tree, *child);
            ++visited;
        }
        EXPECT_EQ(visited, 3) << "the walk neither skips nor repeats a child";
        EXPECT_EQ(tree.parent.children().size(), 3u) << "the change was not made";
        ASSERT_EQ(reports.messages.size(), 3u);
        EXPECT_TRUE(reports.messages[0].contains(QStringLiteral("wait for the next lifecycle step")))
            << reports.messages[0].toStdString();
        EXPECT_TRUE(reports.messages[0].contains(QStringLiteral("removeFromParent()")));
    }
}

TEST(WalkGuardTest, ALooseTreeChangesAtOnceOutsideAWalk)
{
    LooseTree tree;
    GuardReports reports;
    std::vector<Component*> doomed;
    for (const auto& child : tree.parent.children())
        doomed.push_back(child.get());
    for (Component* child : doomed)
        child->removeFromParent();
    EXPECT_TRUE(tree.parent.children().empty());
    EXPECT_EQ(entriesStartingWith(tree.log, "remove"), Log {}) << "nothing was loaded, so no hook runs";
    EXPECT_EQ(entriesStartingWith(tree.log, "destroy").size(), 3u);
    EXPECT_TRUE(reports.messages.empty());
}

TEST(WalkGuardTest, InARunningGameEveryChangeDuringAWalkWaitsAndNothingIsReported)
{
    Log log;
    auto game = makePlainGame();
    for (const char* name : { "a", "b", "c", "d" })
        game->world()->add(std::make_unique<Recorder>(&log, name));
    game->step(0.0);
    GuardReports reports;
    int visited = 0;
    for (const auto& child : game->world()->children()) {
        child->removeFromParent();
        game->world()->add(std::make_unique<Recorder>(&log, "late"));
        ++visited;
    }
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(game->world()->children().size(), 4u);
    game->step(0.0);
    EXPECT_EQ(entriesStartingWith(log, "remove"), (Log { "remove a", "remove b", "remove c", "remove d" }));
    EXPECT_EQ(game->world()->children().size(), 4u) << "four late ones";
    EXPECT_TRUE(reports.messages.empty());
}

TEST(WalkGuardTest, TheLifecycleStepWaitsWhenItIsAskedForInTheMiddleOfAFrame)
{
    Log log;
    auto game = makePlainGame();
    auto* node = game->world()->add(std::make_unique<Recorder>(&log, "a"));
    game->step(0.0);
    GuardReports reports;
    node->whenUpdated = [&](Recorder& self) {
        self.add(std::make_unique<Recorder>(&log, "child"));
        game->processLifecycle();
    };
    game->step(0.0);
    EXPECT_TRUE(node->children().empty()) << "the add waits for the next step";
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_TRUE(reports.messages[0].contains(QStringLiteral("wait for the next lifecycle step")));
    node->whenUpdated = nullptr;
    game->step(0.0);
    EXPECT_EQ(node->children().size(), 1u);
}

// Without a handler of its own, a debug build stops at the change and says what to use instead.
TEST(WalkGuardDeathTest, ADebugBuildStopsAtAChangeDuringAWalk)
{
#ifdef QT_NO_DEBUG
    GTEST_SKIP() << "release builds write the message and go on without the change";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this program again from main(). Under AddressSanitizer our code marks the
    // unused capacity of its vectors and Debian's prebuilt GoogleTest does not, so the child's
    // longer argument list would be reported as a container overflow inside GoogleTest's own
    // start-up; the child only has to reach the walk and stop there.
    const QByteArray asanOptions = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asanOptions + (asanOptions.isEmpty() ? "" : ":") + "detect_container_overflow=0");
    EXPECT_DEATH(
        {
            LooseTree tree;
            for (const auto& child : tree.parent.children())
                child->removeFromParent();
        },
        "wait for the next lifecycle step");
    if (asanOptions.isNull())
        qunsetenv("ASAN_OPTIONS");
    else
        qputenv("ASAN_OPTIONS", asanOptions);
#endif
}

}
