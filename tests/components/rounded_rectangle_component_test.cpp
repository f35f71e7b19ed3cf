/*
 * Feeds a rounded rectangle ordinary and out-of-range transparencies and checks the fill colour it
 * derives from its base colour.
 */
#include "components/game_rect_button.h"
#include "components/rounded_rectangle_component.h"
#include "functions/game_function.h"
#include "game/main_menu_page.h"
#include "support/screens_test_frame.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(RoundedRectangleComponentTest, TransparencyIsKeptWithinRange)
{
    RoundedRectangleComponent cover({ 100, 50 }, Anchor::center);
    EXPECT_FALSE(cover.fillColor.has_value());
    const struct {
        double asked;
        double kept;
    } table[] = { { 0.7, 0.7 }, { 0.0, 0.0 }, { 1.5, 1.0 }, { -0.2, 0.0 }, { std::numeric_limits<double>::quiet_NaN(), 0.0 } };
    // All rows use the same component, so each call must replace the previous alpha rather than
    // build on it.
    for (const auto& row : table) {
        SCOPED_TRACE(row.asked);
        cover.setTransparentColor(row.asked);
        ASSERT_TRUE(cover.fillColor.has_value());
        EXPECT_NEAR(cover.fillColor->alphaF(), row.kept, 1e-4);
        // rgb() leaves the transparency out, so this compares the colour channels alone.
        EXPECT_EQ(cover.fillColor->rgb(), cover.baseColor.rgb());
    }
    EXPECT_EQ(cover.baseColor, QColor(158, 158, 158));
    EXPECT_EQ(cover.radius, 60.0);
}

}
