#include "engine/images.h"
#include "engine/sprite_component.h"
#include "game/gui_time_component.h"
#include "support/screens_test_frame.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct Cell {
    QString image;
    float x;
    float y;
    float side;
};

struct RowCase {
    const char* name;
    double value;
    std::vector<Cell> cells;
};

std::vector<Cell> rowOf(const GuITimerComponent& display)
{
    std::vector<Cell> cells;
    if (!display.numberRow)
        return cells;
    for (const auto& child : display.numberRow->children()) {
        const auto* sprite = dynamic_cast<const SpriteComponent*>(child.get());
        EXPECT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->size().x, sprite->size().y);
        EXPECT_EQ(sprite->opacity(), 1.0);
        cells.push_back({ sprite->sprite()->name(), sprite->position().x, sprite->position().y, sprite->size().x });
    }
    return cells;
}

void expectRow(const std::vector<Cell>& actual, const std::vector<Cell>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].image, expected[i].image);
        EXPECT_EQ(actual[i].x, expected[i].x);
        EXPECT_EQ(actual[i].y, expected[i].y);
        EXPECT_EQ(actual[i].side, expected[i].side);
    }
}

const Cell one { "1.png", 0, 0, 70 };

class GuiTimeComponentRowTest : public ::testing::TestWithParam<RowCase> { };

// Each value goes to a new display, which starts at 0.0.
TEST_P(GuiTimeComponentRowTest, ShowsOnePicturePerCharacter)
{
    GuITimerComponent display;
    display.renderNumber(GetParam().value);
    expectRow(rowOf(display), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Values, GuiTimeComponentRowTest,
    ::testing::Values(
        RowCase { "ten", 10.0,
            { one, { "0.png", 70, 0, 70 }, { "dot.png", 140, 50, 30 }, { "0.png", 170, 0, 70 } } },
        RowCase { "roundsUpToSixty", 59.98,
            { { "6.png", 0, 0, 70 }, { "0.png", 70, 0, 70 }, { "dot.png", 140, 50, 30 }, { "0.png", 170, 0, 70 } } },
        // The minus sign comes first, 40 wide on the digits' middle line; the rest follows it.
        RowCase { "negativeKeepsItsSign", -1.0,
            { { "minus.png", 0, 15, 40 }, { "1.png", 40, 0, 70 }, { "dot.png", 110, 50, 30 }, { "0.png", 140, 0, 70 } } },
        RowCase { "jumpAboveTheField", -1.1,
            { { "minus.png", 0, 15, 40 }, { "1.png", 40, 0, 70 }, { "dot.png", 110, 50, 30 }, { "1.png", 140, 0, 70 } } },
        RowCase { "negativeTenthsKeepTheirSign", -0.06,
            { { "minus.png", 0, 15, 40 }, { "0.png", 40, 0, 70 }, { "dot.png", 110, 50, 30 }, { "1.png", 140, 0, 70 } } },
        RowCase { "halfATenthRoundsUp", 0.05, { { "0.png", 0, 0, 70 }, { "dot.png", 70, 50, 30 }, { "1.png", 100, 0, 70 } } },
        RowCase { "zeroOnNewDisplay", 0.0, {} },
        RowCase { "roundsToZeroOnNewDisplay", 0.04, {} },
        // Negative zero after rounding reads as 0.0 too, so it also matches the starting value.
        RowCase { "negativeRoundsToZeroOnNewDisplay", -0.04, {} },
        // Not a number: the text "nan" has no pictures, so the row is empty; nothing breaks.
        RowCase { "notANumberDrawsNothing", std::numeric_limits<double>::quiet_NaN(), {} }),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

TEST(GuiTimeComponentTest, TenTakes240Pixels)
{
    GuITimerComponent display;
    display.renderNumber(10.0);
    const auto cells = rowOf(display);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back().x + cells.back().side, 240.0f);
}

TEST(GuiTimeComponentTest, FormatsToTheNearestTenth)
{
    EXPECT_EQ(GuITimerComponent::formatNumber(3.0), "3.0");
    EXPECT_EQ(GuITimerComponent::formatNumber(59.98), "60.0");
    EXPECT_EQ(GuITimerComponent::formatNumber(59.94), "59.9");
    EXPECT_EQ(GuITimerComponent::formatNumber(-1.0), "-1.0");
    EXPECT_EQ(GuITimerComponent::formatNumber(-0.06), "-0.1");
    EXPECT_EQ(GuITimerComponent::formatNumber(-0.04), "0.0");
    EXPECT_EQ(GuITimerComponent::formatNumber(-0.0), "0.0");
}

TEST(GuiTimeComponentTest, SameTextKeepsTheRowAndNewTextReplacesIt)
{
    GuITimerComponent display;
    display.renderNumber(59.97);
    PositionComponent* first = display.numberRow;
    ASSERT_NE(first, nullptr);
    display.renderNumber(59.96);
    EXPECT_EQ(display.numberRow, first);
    // The value of the unchanged text is not recorded either.
    EXPECT_EQ(display.lastNumber, 59.97);

    display.renderNumber(59.8);
    EXPECT_EQ(display.lastNumber, 59.8);
    EXPECT_EQ(display.children().size(), 1u);
    const auto cells = rowOf(display);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[3].image, "8.png");
}

TEST(GuiTimeComponentTest, ReturningToZeroShowsZero)
{
    GuITimerComponent display;
    display.renderNumber(0.1);
    display.renderNumber(0.0);
    expectRow(rowOf(display), { { "0.png", 0, 0, 70 }, { "dot.png", 70, 50, 30 }, { "0.png", 100, 0, 70 } });
}

// Drawn on the heads-up layer of the real game root, whose view here is drawn at scale 1: the row
// of -1.1 starts with the minus picture, pixel for pixel, and the first digit follows it.
TEST(GuiTimeComponentTest, ANegativeNumberIsDrawnWithTheMinusFirst)
{
    ScreensFrame game;
    auto owned = std::make_unique<GuITimerComponent>();
    GuITimerComponent* display = owned.get();
    display->setPriority(5);
    display->setPosition({ 700.0f, 50.0f });
    EventBus::instance().publish(QStringLiteral("AddViewport"), handOver(std::move(owned)));
    game.frame.step(0.0);
    display->renderNumber(-1.1);
    game.frame.step(0.0);
    const QImage drawn = game.render();

    auto onBlack = [](const QImage& picture) {
        QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::black);
        QPainter painter(&result);
        painter.drawImage(0, 0, picture);
        return result;
    };
    const QImage minus = onBlack(Images::instance().load(QStringLiteral("minus.png"))->image());
    const QImage one = onBlack(Images::instance().load(QStringLiteral("1.png"))->image());
    ASSERT_EQ(minus.size(), QSize(40, 40));
    EXPECT_EQ(drawn.copy(700, 65, 40, 40), minus) << "the minus at the row's start";
    EXPECT_EQ(drawn.copy(740, 50, 70, 70), one) << "the 1 right after it";
    // The minus picture shows something: its middle is the digits' cream, not the black behind.
    EXPECT_GT(qGray(minus.pixel(20, 20)), 200);
}

// On the heads-up layer of a running game, with the rebuilds waiting for the lifecycle step.
TEST(GuiTimeComponentTest, OnHeadsUpLayerKeepsOnlyTheNewestRow)
{
    ScreensFrame game;
    auto owned = std::make_unique<GuITimerComponent>();
    GuITimerComponent* display = owned.get();
    display->setPriority(5);
    EventBus::instance().publish(QStringLiteral("AddViewport"), handOver(std::move(owned)));
    // Asked before the display has been loaded: the row is complete all the same.
    display->renderNumber(12.3);
    display->renderNumber(45.6);
    game.frame.step(0.0);

    ASSERT_EQ(display->parent(), &game.frame.camera()->viewport());
    ASSERT_EQ(display->children().size(), 1u);
    const auto cells = rowOf(*display);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].image, "4.png");
    EXPECT_EQ(cells[3].image, "6.png");
    EXPECT_TRUE(display->numberRow->isMounted());

    EventBus::instance().publish(QStringLiteral("RemvoeViewport"), static_cast<PositionComponent*>(display));
    game.frame.step(0.0);
    EXPECT_TRUE(game.frame.camera()->viewport().children().empty());
}

}
