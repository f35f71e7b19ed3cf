/*
 * Runs effects on a component in a plain game and checks its opacity, the number of completions
 * and the removal of the effect. Each test adds an effect to a target, steps the game once by 0.0
 * and then by chosen amounts, so the results depend on those steps and not on a clock. Completion
 * and removal are checked apart, because a finished effect stays among the target's children until
 * a later step.
 */
#include "engine/opacity_effect.h"
#include "engine/sequence_effect.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

namespace {

class EffectTest : public ::testing::Test {
protected:
    PositionComponent* addTarget(double opacity)
    {
        // The world takes ownership; the pointer handed back is borrowed and holds only while the
        // target stays in the world.
        auto* target = game->world()->add(std::make_unique<PositionComponent>());
        target->setOpacity(opacity);
        return target;
    }

    std::unique_ptr<Game> game = makePlainGame();
};

struct OpacityCase {
    double from;
    double to;
    double duration;
    double delay;
    double elapsed;
    double expected;
};

class EffectOpacityAtTimeTest : public EffectTest, public ::testing::WithParamInterface<OpacityCase> { };

TEST_P(EffectOpacityAtTimeTest, MovesLinearlyAfterItsDelay)
{
    const OpacityCase c = GetParam();
    auto* target = addTarget(c.from);
    target->add(OpacityEffect::to(c.to, c.duration, c.delay));
    game->step(0.0);
    game->step(c.elapsed);
    EXPECT_NEAR(target->opacity(), c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, EffectOpacityAtTimeTest,
    ::testing::Values(OpacityCase { 0, 1, 1.0, 0.0, 0.25, 0.25 }, OpacityCase { 0, 1, 1.0, 0.0, 1.0, 1.0 },
        OpacityCase { 0, 1, 1.0, 0.0, 7.0, 1.0 }, OpacityCase { 1, 0, 1.0, 0.1, 0.05, 1.0 },
        OpacityCase { 1, 0, 1.0, 0.1, 0.6, 0.5 }, OpacityCase { 0.5, 0, 0.4, 0.0, 0.2, 0.25 }));

TEST_F(EffectTest, AFinishedEffectRunsItsActionOnceAndRemovesItself)
{
    auto* target = addTarget(0.0);
    int completions = 0;
    auto effect = OpacityEffect::to(1.0, 0.5);
    effect->setOnComplete([&] { ++completions; });
    target->add(std::move(effect));
    game->step(0.0);
    game->step(0.3);
    EXPECT_EQ(completions, 0);
    game->step(0.3);
    EXPECT_EQ(completions, 1);
    // Compared exactly: 0.6 s overshoots the 0.5 s duration, and the opacity must stop on the end
    // value itself.
    EXPECT_EQ(target->opacity(), 1.0);
    EXPECT_EQ(target->children().size(), 1u) << "removal waits for the next lifecycle step";
    game->step(0.3);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(target->children().empty());
}

// The title screen's fade: in over 1 s, hold 0.1 s, out over 1 s, and an action at the end.
TEST_F(EffectTest, ASequenceRunsItsEffectsInTurnAndCarriesTimeOver)
{
    auto* target = addTarget(0.0);
    int completions = 0;
    std::vector<std::unique_ptr<Effect>> steps;
    steps.push_back(OpacityEffect::to(1.0, 1.0));
    steps.push_back(OpacityEffect::to(0.0, 1.0, 0.1));
    auto sequence = std::make_unique<SequenceEffect>(std::move(steps));
    sequence->setOnComplete([&] { ++completions; });
    target->add(std::move(sequence));
    game->step(0.0);

    // Running totals are 0.5, 1.05, 1.6 and 2.0 s. The second step ends the first fade with 0.05 s
    // left, which must count towards the hold; were it dropped, the third value would be 0.55
    // instead of 0.5.
    const std::vector<std::pair<double, double>> timeline { { 0.5, 0.5 }, { 0.55, 1.0 }, { 0.55, 0.5 }, { 0.4, 0.1 } };
    for (const auto& [dt, opacity] : timeline) {
        game->step(dt);
        EXPECT_NEAR(target->opacity(), opacity, 1e-6);
        EXPECT_EQ(completions, 0);
    }
    game->step(0.1); // 2.1 s in all, reached in uneven steps
    EXPECT_NEAR(target->opacity(), 0.0, 1e-9);
    EXPECT_EQ(completions, 1);
    game->step(1.0);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(target->children().empty());
}

TEST_F(EffectTest, AnActionThatRemovesTheTargetLeavesNothingDangling)
{
    auto* target = addTarget(1.0);
    auto effect = OpacityEffect::to(0.0, 0.1);
    // The effect is a child of the target, so its own action takes away the parent it is running
    // under.
    effect->setOnComplete([target] { target->removeFromParent(); });
    target->add(std::move(effect));
    game->step(0.0);
    game->step(0.2);
    game->step(0.0);
    EXPECT_TRUE(game->world()->children().empty());
}

}
