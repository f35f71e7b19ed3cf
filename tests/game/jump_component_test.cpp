/*
 * Checks how components move on the grid and how a jumper rises, falls, lands and leads the
 * camera. The grid tests use a bare component and need no engine, since a write to its position
 * takes effect at once. The jump tests put a jumper into a running game and step it with chosen
 * frame times, so heights and speeds can be worked out by hand. Y grows downwards throughout: a
 * climb makes it smaller, and a higher ground has a smaller groundY.
 */
#include "game/jump_component.h"
#include "support/gameplay_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// Where a component that starts at pixel (100, 200) stands after its grid position is written.
struct GridWrite {
    const char* what;
    Vector2 pixels; // the grid position written, given in pixels (divided by 160 below)
    bool moves;
    // Read only when moves is true; a refused write is compared with the starting pixel instead.
    Vector2 expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GridWrite. Without it a failing case would be printed as raw bytes.
void PrintTo(const GridWrite& write, std::ostream* out)
{
    *out << write.what;
}

class JumpComponentGridWriteTest : public ::testing::TestWithParam<GridWrite> { };

TEST_P(JumpComponentGridWriteTest, RoundsHalvesAwayFromZeroAndRefusesColumnsOutsideTheField)
{
    const GridWrite& write = GetParam();
    GameComponent component;
    component.setPosition({ 100.0f, 200.0f });
    component.setGridPosition({ write.pixels.x / 160.0f, write.pixels.y / 160.0f });
    const Vector2 expected = write.moves ? write.expected : Vector2 { 100.0f, 200.0f };
    EXPECT_EQ(component.position(), expected) << write.what;
}

// The refused cases 479.5 and -639.5 show that the column check follows the rounding: before it,
// both still lie inside the limits of 480 and -640. The halves on both sides of zero tell the
// rounding apart from half-up, which would give -2 for -2.5, and from half-to-even, which would
// give 2 for 2.5.
INSTANTIATE_TEST_SUITE_P(Gameplay, JumpComponentGridWriteTest,
    ::testing::Values(GridWrite { "leftmost column", { -480, 160 }, true, { -480, 160 } },
        GridWrite { "rightmost column", { 320, -320 }, true, { 320, -320 } },
        GridWrite { "column -4 is outside, y is not written either", { -640, 0 }, false, {} },
        GridWrite { "column 3 is outside, y is not written either", { 480, 0 }, false, {} },
        GridWrite { "479.5 rounds to 480 and is refused", { 479.5f, 0 }, false, {} },
        GridWrite { "-639.5 rounds to -640 and is refused", { -639.5f, 0 }, false, {} },
        GridWrite { "y -0.5 becomes -1", { 0, -0.5f }, true, { 0, -1 } },
        GridWrite { "y 2.5 becomes 3", { 0, 2.5f }, true, { 0, 3 } },
        GridWrite { "y -2.5 becomes -3, not -2", { 0, -2.5f }, true, { 0, -3 } },
        GridWrite { "x 2.5 becomes 3", { 2.5f, 0 }, true, { 3, 0 } },
        GridWrite { "rows are not bounded", { 0, 160 * 500 }, true, { 0, 160 * 500 } }));

TEST(JumpComponentGridTest, ReadsFractionsAndStepsOnlyWithinTheSixColumns)
{
    GameComponent component;
    component.setPosition({ -480.0f, 40.0f });
    EXPECT_EQ(component.gridPosition(), (Vector2 { -3.0f, 0.25f }));

    component.moveLeft();
    EXPECT_EQ(component.position(), (Vector2 { -480.0f, 40.0f })) << "column -3 has no left neighbour";
    // From -480, five steps of 160 reach 320. The y of 40 stays a quarter of a row throughout, so
    // a sideways step does not snap the row.
    for (int step = 0; step < 7; ++step)
        component.moveRight();
    EXPECT_EQ(component.position(), (Vector2 { 320.0f, 40.0f })) << "five steps reach column 2, the rest are refused";
}

// A jumper added to a running engine, driven frame by frame.
class JumpComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The world owns the jumper, so this pointer is good only while game lives.
        jumper = game->world()->add(std::make_unique<JumpComponent>());
        game->step(0.0);
    }

    std::unique_ptr<Game> game = makeCameraGame();
    JumpComponent* jumper = nullptr;
};

TEST_F(JumpComponentTest, AJumpClimbsAboutThreeHundredPixelsAndLandsAgain)
{
    jumper->jump();
    jumper->jump(); // a second request during the jump is ignored
    double highest = 0.0;
    int frames = 0;
    // Small steps keep the result close to the smooth curve: at 2400 px/s per second, half a
    // second of rising covers 2400 * 0.5 * 0.5 / 2 = 300 px. The limit of 6000 frames, or 10 s,
    // stops a jump that never lands.
    do {
        game->step(1.0 / 600.0);
        highest = std::min(highest, double(jumper->position().y));
        ++frames;
    } while (jumper->isJumping && frames < 6000);
    EXPECT_NEAR(highest, -300.0, 2.0);
    EXPECT_NEAR(frames / 600.0, 1.0, 0.05) << "half a second up, half a second down";
    EXPECT_EQ(jumper->position().y, 0.0f);
    EXPECT_EQ(jumper->velocity.y, 0.0f);

    jumper->jump();
    EXPECT_TRUE(jumper->isJumping) << "after landing a new jump starts";
}

TEST_F(JumpComponentTest, FallsAtMostEightHundredPixelsPerSecondAndRisesToAHigherGroundAtOnce)
{
    jumper->groundY = 100000.0;
    for (int frame = 0; frame < 100; ++frame)
        game->step(0.1);
    EXPECT_EQ(jumper->velocity.y, 800.0f);
    // Each frame moves with the speed at its end: 240, 480 and 720 px/s, then the cap for the
    // other 97 frames.
    EXPECT_NEAR(jumper->position().y, 24.0 + 48.0 + 72.0 + 97 * 80.0, 0.01);
    EXPECT_FALSE(jumper->isJumping) << "a fall is not a jump";

    // The jumper is now far below this ground, at about y 7904, so one short frame has to lift it
    // the whole way and stop its fall.
    jumper->groundY = -160.0;
    game->step(0.01);
    EXPECT_EQ(jumper->position().y, -160.0f);
    EXPECT_EQ(jumper->velocity.y, 0.0f);
}

TEST_F(JumpComponentTest, AsksTheCameraToFollowOnlyWhenFollowCameraIsSet)
{
    BusRecorder recorder({ QStringLiteral("MoveCamera") });
    game->step(0.016);
    EXPECT_EQ(recorder.count(QStringLiteral("MoveCamera")), 0);

    jumper->followCamera = true;
    jumper->groundY = 640.0;
    // The jumper is still falling after these frames, at 24 + 48 + 72 = 144 of 640. The last
    // request is made after that frame's move, so the camera's destination is 144 + 320 = 464.
    stepFrames(*game, 3, 0.1);
    ASSERT_EQ(recorder.count(QStringLiteral("MoveCamera")), 3);
    EXPECT_EQ(componentOf(recorder.entries.back().payload), jumper);
    auto* camera = static_cast<TunnixCamera*>(game->camera());
    EXPECT_DOUBLE_EQ(camera->lastDestinationY, double(jumper->position().y) + 320.0);
}

}
