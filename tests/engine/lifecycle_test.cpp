/*
 * Checks when changes to a component tree take effect, mostly by comparing the order of the
 * entries that Recorder components write to a shared log. In a running game an add or a removal is
 * held until a lifecycle step, so a test asks for its changes, calls step() and then reads the
 * log. A tree outside a game changes at once, except while its children are walked: then the
 * change is refused and a message goes to the walk guard's failure handler. The guard tests
 * capture those messages, and the last one lets a debug build stop on them.
 */
#include "engine/walk_guard.h"
#include "recorder.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

class LifecycleTest : public ::testing::Test {
protected:
    // Draws one frame so that the render entries reach the log; the pixels themselves are not
    // looked at.
    void renderOnce()
    {
        QImage canvas(192, 105, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        game->render(painter, QSizeF(192, 105));
    }

    // Declared before the game so that it is destroyed after it: recorders still in the tree write
    // here while the game goes down.
    Log log;
    std::unique_ptr<Game> game = makePlainGame();
};

TEST_F(LifecycleTest, AnAddWaitsForTheNextLifecycleStepThenLoadsMountsAndUpdates)
{
    game->step(0.0);
    auto* node = game->world()->add(std::make_unique<Recorder>(&log, "a"));
    EXPECT_TRUE(game->world()->children().empty());
    EXPECT_TRUE(log.empty());
    game->step(0.016);
    // One step does all three: the lifecycle work comes before the updates, so a new component is
    // updated in the step that mounts it.
    EXPECT_EQ(log, (Log { "load a", "mount a", "update a" }));
    EXPECT_TRUE(node->isMounted());
    EXPECT_EQ(node->parent(), game->world());
}

TEST_F(LifecycleTest, ChildrenAddedDuringOnLoadJoinInTheSameStep)
{
    auto parent = std::make_unique<Recorder>(&log, "parent");
    parent->whenLoaded = [this](Recorder& self) { self.add(std::make_unique<Recorder>(&log, "child")); };
    game->world()->add(std::move(parent));
    game->step(0.0);
    // The child is asked for while its parent loads, so it follows the parent's mount, yet both
    // are in place before the first update.
    EXPECT_EQ(log, (Log { "load parent", "mount parent", "load child", "mount child", "update parent", "update child" }));
}

TEST_F(LifecycleTest, AnAddDuringUpdateIsNotWalkedInThatFrame)
{
    auto* parent = game->world()->add(std::make_unique<Recorder>(&log, "parent"));
    bool added = false;
    parent->whenUpdated = [&](Recorder& self) {
        // The hook runs at each update of the parent; without the flag the second step would queue
        // another child.
        if (!added)
            self.add(std::make_unique<Recorder>(&log, "late"));
        added = true;
    };
    game->step(0.0);
    EXPECT_EQ(entriesStartingWith(log, "update"), (Log { "update parent" }));
    game->step(0.0);
    // The log was not cleared, so the first entry is from the first step; the second step mounts
    // the late child before updating.
    EXPECT_EQ(entriesStartingWith(log, "update"), (Log { "update parent", "update parent", "update late" }));
}

TEST_F(LifecycleTest, RemovalRunsOnRemoveOnceForTheWholeSubtreeChildrenFirst)
{
    auto* parent = game->world()->add(std::make_unique<Recorder>(&log, "parent"));
    // add() hands back the component it was given, so the second call puts the grandchild under
    // the child, not under the parent.
    parent->add(std::make_unique<Recorder>(&log, "child"))->add(std::make_unique<Recorder>(&log, "grandchild"));
    game->step(0.0);
    log.clear();

    parent->removeFromParent();
    parent->removeFromParent(); // asked again meanwhile: not repeated
    game->world()->remove(parent);
    game->step(0.0);
    // Three requests give one set of entries. The remove hooks run from the leaf up before
    // anything is destroyed; the destroy entries then run from the top down.
    EXPECT_EQ(log, (Log { "remove grandchild", "remove child", "remove parent", "destroy parent", "destroy child", "destroy grandchild" }));
    EXPECT_TRUE(game->world()->children().empty());
}

TEST_F(LifecycleTest, ARemovedComponentStaysUntilTheNextStep)
{
    auto* node = game->world()->add(std::make_unique<Recorder>(&log, "a"));
    game->step(0.0);
    node->removeFromParent();
    EXPECT_EQ(game->world()->children().size(), 1u);
    EXPECT_TRUE(node->isRemoving());
    game->step(0.0);
    EXPECT_TRUE(game->world()->children().empty());
}

TEST_F(LifecycleTest, WorkQueuedForARemovedParentIsDroppedSafely)
{
    auto* parent = game->world()->add(std::make_unique<Recorder>(&log, "parent"));
    game->step(0.0);
    parent->removeFromParent();
    // The parent is already marked for removal here, so the orphan is destroyed without ever being
    // loaded.
    parent->add(std::make_unique<Recorder>(&log, "orphan"));
    game->step(0.0);
    EXPECT_EQ(entriesStartingWith(log, "load orphan"), Log {});
    EXPECT_EQ(entriesStartingWith(log, "destroy"), (Log { "destroy orphan", "destroy parent" }));
}

TEST_F(LifecycleTest, SiblingsUpdateAndRenderInAscendingPriorityTiesInAddOrder)
{
    auto* a = game->world()->add(std::make_unique<Recorder>(&log, "a", 5));
    game->world()->add(std::make_unique<Recorder>(&log, "b", -1));
    game->world()->add(std::make_unique<Recorder>(&log, "c", 5));
    game->world()->add(std::make_unique<Recorder>(&log, "d", 3));
    game->step(0.0);
    renderOnce();
    // Sorted by priority this is b (-1), d (3), a (5), c (5); a goes before c because it was added
    // first.
    EXPECT_EQ(entriesStartingWith(log, "update"), (Log { "update b", "update d", "update a", "update c" }));
    EXPECT_EQ(entriesStartingWith(log, "render"), (Log { "render b", "render d", "render a", "render c" }));

    log.clear();
    // The new priority moves a from third place to first by the next step: -5, -1, 3, 5.
    a->setPriority(-5);
    game->step(0.0);
    EXPECT_EQ(entriesStartingWith(log, "update"), (Log { "update a", "update b", "update d", "update c" }));
}

TEST_F(LifecycleTest, TheWorldIsUpdatedBeforeTheCameraAndTheParentBeforeItsChildren)
{
    auto* parent = game->world()->add(std::make_unique<Recorder>(&log, "parent"));
    // A priority ranks siblings only: even -10 does not bring the child ahead of its parent.
    parent->add(std::make_unique<Recorder>(&log, "child", -10));
    game->camera()->viewport().add(std::make_unique<Recorder>(&log, "hud"));
    game->step(0.0);
    EXPECT_EQ(entriesStartingWith(log, "update"), (Log { "update parent", "update child", "update hud" }));
}

TEST_F(LifecycleTest, ComponentsBuiltOutsideAGameJoinWhenTheirRootIsAdded)
{
    auto branch = std::make_unique<Recorder>(&log, "branch");
    branch->add(std::make_unique<Recorder>(&log, "leaf"));
    EXPECT_EQ(branch->children().size(), 1u) << "outside a game, children change at once";
    EXPECT_TRUE(log.empty());
    game->world()->add(std::move(branch));
    game->step(0.0);
    // Only the branch was handed to the game; the leaf joins through it, after its parent has
    // loaded.
    EXPECT_EQ(entriesStartingWith(log, "load"), (Log { "load branch", "load leaf" }));
}

TEST_F(LifecycleTest, DestroyingTheGameRunsEveryOnRemove)
{
    game->world()->add(std::make_unique<Recorder>(&log, "a"))->add(std::make_unique<Recorder>(&log, "b"));
    game->step(0.0);
    // No step follows: destroying the game has to run the remove hooks itself, the child's before
    // its parent's.
    game.reset();
    EXPECT_EQ(entriesStartingWith(log, "remove"), (Log { "remove b", "remove a" }));
}

}

namespace {

// Collects what the walk guard reports instead of stopping the program.
class GuardReports {
public:
    std::vector<QString> messages;

private:
    // Declared after messages, so it is destroyed first and the handler never outlives the vector
    // it fills. The lambda holds this, so the object must stay where it was built.
    WalkGuard::ScopedFailureHandler m_handler { [this](const QString& message) { messages.push_back(message); } };
};

// Three loose children under a loose parent, as a tree is built before it joins a game.
struct LooseTree {
    LooseTree()
    {
        for (const char* name : { "a", "b", "c" })
            parent.add(std::make_unique<Recorder>(&log, name));
    }
    // Must come before parent: the children write their destroy entries here while parent is being
    // destroyed.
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
        // One message for each refused change, so three visits give three. The count is asserted
        // because the next lines index the first message.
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
    // The pointers are copied out first so that the removals happen after the walk has ended. Each
    // removal destroys its child, so a pointer is good for one use.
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
    // Each of the four visits queues one removal and one add, so the list holds the same four
    // until the step swaps them for four late ones.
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
    // Runs in the update part of a step, while the tree is being walked. The add is simply queued;
    // only the call to processLifecycle() is reported, hence one message below.
    node->whenUpdated = [&](Recorder& self) {
        self.add(std::make_unique<Recorder>(&log, "child"));
        game->processLifecycle();
    };
    game->step(0.0);
    EXPECT_TRUE(node->children().empty()) << "the add waits for the next step";
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_TRUE(reports.messages[0].contains(QStringLiteral("wait for the next lifecycle step")));
    // Left in place, the hook would queue a second child and ask for the lifecycle step again
    // during the next update.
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
    // Set before the child starts, and added to what is there: "a=1" becomes
    // "a=1:detect_container_overflow=0".
    qputenv("ASAN_OPTIONS", asanOptions + (asanOptions.isEmpty() ? "" : ":") + "detect_container_overflow=0");
    // The block runs in the child process only. No GuardReports is installed in it, so the guard's
    // default handling applies, and the child's error output must contain the text.
    EXPECT_DEATH(
        {
            LooseTree tree;
            for (const auto& child : tree.parent.children())
                child->removeFromParent();
        },
        "wait for the next lifecycle step");
    // Puts the environment back as it was for whatever runs later in this process.
    if (asanOptions.isNull())
        qunsetenv("ASAN_OPTIONS");
    else
        qputenv("ASAN_OPTIONS", asanOptions);
#endif
}

}
