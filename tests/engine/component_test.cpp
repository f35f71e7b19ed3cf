/*
 * Pins down when components join, update, render and leave the tree, and in what order. Recorder
 * components write each lifecycle call to a log, and the tests compare that log after one or more
 * steps. Inside a game, adds and removals are queued and applied at the start of a step, before
 * the updates, so nearly every test changes the tree and then calls step. Many steps use 0.0
 * seconds because only the order matters.
 */
#include "engine/component.h"
#include "support/recorder.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

class ComponentLifecycleTest : public ::testing::Test {
protected:
    void renderOnce()
    {
        QImage canvas(192, 105, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        game->render(painter, QSizeF(192, 105));
    }

    // Declared before the game so that it is destroyed after it: recorders still write to the log
    // while the game is torn down.
    Log log;
    std::unique_ptr<Game> game = makePlainGame();
};

TEST_F(ComponentLifecycleTest, AnAddWaitsForTheNextLifecycleStepThenLoadsMountsAndUpdates)
{
    game->step(0.0);
    // The returned pointer is usable at once, although the component is not yet among the
    // children.
    auto* node = game->world()->add(std::make_unique<Recorder>(&log, "a"));
    EXPECT_TRUE(game->world()->children().empty());
    EXPECT_TRUE(log.empty());
    game->step(0.016);
    EXPECT_EQ(log, (Log { "load a", "mount a", "update a" }));
    EXPECT_TRUE(node->isMounted());
    EXPECT_EQ(node->parent(), game->world());
}

TEST_F(ComponentLifecycleTest, ChildrenAddedDuringOnLoadJoinInTheSameStep)
{
    auto parent = std::make_unique<Recorder>(&log, "parent");
    // The child is queued while the parent loads, yet it is loaded and mounted before the first
    // update of that step, so no frame shows the parent without it.
    parent->whenLoaded = [this](Recorder& self) { self.add(std::make_unique<Recorder>(&log, "child")); };
    game->world()->add(std::move(parent));
    game->step(0.0);
    EXPECT_EQ(log, (Log { "load parent", "mount parent", "load child", "mount child", "update parent", "update child" }));
}

TEST_F(ComponentLifecycleTest, AnAddDuringUpdateIsNotWalkedInThatFrame)
{
    auto* parent = game->world()->add(std::make_unique<Recorder>(&log, "parent"));
    bool added = false;
    parent->whenUpdated = [&](Recorder& self) {
        // Without the flag every update would add another "late" and the second step's log would
        // keep growing.
        if (!added)
            self.add(std::make_unique<Recorder>(&log, "late"));
        added = true;
    };
    game->step(0.0);
    EXPECT_EQ(entriesStartingWith(log, "update"), (Log { "update parent" }));
    game->step(0.0);
    EXPECT_EQ(entriesStartingWith(log, "update"), (Log { "update parent", "update parent", "update late" }));
}

TEST_F(ComponentLifecycleTest, RemovalRunsOnRemoveOnceForTheWholeSubtreeChildrenFirst)
{
    auto* parent = game->world()->add(std::make_unique<Recorder>(&log, "parent"));
    parent->add(std::make_unique<Recorder>(&log, "child"))->add(std::make_unique<Recorder>(&log, "grandchild"));
    game->step(0.0);
    log.clear();

    // Removal is asked for three times through two different calls, and the log must still show
    // one "remove" for each component.
    parent->removeFromParent();
    parent->removeFromParent(); // asked again meanwhile: not repeated
    game->world()->remove(parent);
    game->step(0.0);
    // onRemove goes from the leaves up, while the component is still whole. Destruction goes the
    // other way, because a parent's destructor body runs before the children it owns are released.
    EXPECT_EQ(log, (Log { "remove grandchild", "remove child", "remove parent", "destroy parent", "destroy child", "destroy grandchild" }));
    EXPECT_TRUE(game->world()->children().empty());
}

TEST_F(ComponentLifecycleTest, ARemovedComponentStaysUntilTheNextStep)
{
    auto* node = game->world()->add(std::make_unique<Recorder>(&log, "a"));
    game->step(0.0);
    node->removeFromParent();
    EXPECT_EQ(game->world()->children().size(), 1u);
    // Between the request and the step the node is still a child, and isRemoving() is what tells
    // it apart from its siblings.
    EXPECT_TRUE(node->isRemoving());
    game->step(0.0);
    EXPECT_TRUE(game->world()->children().empty());
}

TEST_F(ComponentLifecycleTest, WorkQueuedForARemovedParentIsDroppedSafely)
{
    auto* parent = game->world()->add(std::make_unique<Recorder>(&log, "parent"));
    game->step(0.0);
    parent->removeFromParent();
    // The parent is already on its way out, so the queued child is destroyed without ever being
    // loaded. The game still owns it until then, so nothing leaks.
    parent->add(std::make_unique<Recorder>(&log, "orphan"));
    game->step(0.0);
    EXPECT_EQ(entriesStartingWith(log, "load orphan"), Log {});
    EXPECT_EQ(entriesStartingWith(log, "destroy"), (Log { "destroy orphan", "destroy parent" }));
}

TEST_F(ComponentLifecycleTest, SiblingsUpdateAndRenderInAscendingPriorityTiesInAddOrder)
{
    auto* a = game->world()->add(std::make_unique<Recorder>(&log, "a", 5));
    game->world()->add(std::make_unique<Recorder>(&log, "b", -1));
    game->world()->add(std::make_unique<Recorder>(&log, "c", 5));
    game->world()->add(std::make_unique<Recorder>(&log, "d", 3));
    game->step(0.0);
    renderOnce();
    // Priorities sort as -1, 3, 5, 5, and "a" comes before "c" because it was added first.
    EXPECT_EQ(entriesStartingWith(log, "update"), (Log { "update b", "update d", "update a", "update c" }));
    EXPECT_EQ(entriesStartingWith(log, "render"), (Log { "render b", "render d", "render a", "render c" }));

    log.clear();
    // The new priority counts in the very next step: "a" moves from the tie at 5 to the front and
    // the others keep their order.
    a->setPriority(-5);
    game->step(0.0);
    EXPECT_EQ(entriesStartingWith(log, "update"), (Log { "update a", "update b", "update d", "update c" }));
}

TEST_F(ComponentLifecycleTest, TheWorldIsUpdatedBeforeTheCameraAndTheParentBeforeItsChildren)
{
    auto* parent = game->world()->add(std::make_unique<Recorder>(&log, "parent"));
    // Priority only orders siblings, so even -10 does not bring a child ahead of its parent.
    parent->add(std::make_unique<Recorder>(&log, "child", -10));
    game->camera()->viewport().add(std::make_unique<Recorder>(&log, "hud"));
    game->step(0.0);
    EXPECT_EQ(entriesStartingWith(log, "update"), (Log { "update parent", "update child", "update hud" }));
}

TEST_F(ComponentLifecycleTest, ComponentsBuiltOutsideAGameJoinWhenTheirRootIsAdded)
{
    auto branch = std::make_unique<Recorder>(&log, "branch");
    branch->add(std::make_unique<Recorder>(&log, "leaf"));
    EXPECT_EQ(branch->children().size(), 1u) << "outside a game, children change at once";
    EXPECT_TRUE(log.empty());
    // Adding the root brings the whole branch into the game, and only then do load calls appear,
    // the parent's before the leaf's.
    game->world()->add(std::move(branch));
    game->step(0.0);
    EXPECT_EQ(entriesStartingWith(log, "load"), (Log { "load branch", "load leaf" }));
}

TEST_F(ComponentLifecycleTest, DestroyingTheGameRunsEveryOnRemove)
{
    // add() returns the new component, so the second call nests "b" under "a".
    game->world()->add(std::make_unique<Recorder>(&log, "a"))->add(std::make_unique<Recorder>(&log, "b"));
    game->step(0.0);
    // No step runs after this, so the game's own destruction has to call onRemove, again children
    // first.
    game.reset();
    EXPECT_EQ(entriesStartingWith(log, "remove"), (Log { "remove b", "remove a" }));
}

}
