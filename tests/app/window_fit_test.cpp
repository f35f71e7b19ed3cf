#include "app/window_fit.h"

#include <gtest/gtest.h>

// Found by argument-dependent lookup, so it lives beside WindowFit, in the global namespace.
static std::ostream& operator<<(std::ostream& out, const WindowFit& fit)
{
    return out << "scale " << fit.scale << ", " << fit.size.width() << "x" << fit.size.height() << " at "
               << fit.framePosition.x() << "," << fit.framePosition.y();
}

namespace {

struct FitCase {
    const char* name;
    QRect availableArea;
    QMargins frame;
    WindowFit expected;
};

void PrintTo(const FitCase& row, std::ostream* out)
{
    *out << row.name;
}

class WindowFitTest : public ::testing::TestWithParam<FitCase> { };

TEST_P(WindowFitTest, FitsTheFixedWindowOnTheAvailableArea)
{
    const FitCase& row = GetParam();
    const WindowFit fit = WindowFit::within(row.availableArea, row.frame, { 1920, 1080 });
    EXPECT_EQ(fit.size, row.expected.size) << fit;
    EXPECT_EQ(fit.framePosition, row.expected.framePosition) << fit;
    EXPECT_NEAR(fit.scale, row.expected.scale, 1e-9) << fit;
    // Whatever the area, the window keeps the proportions of 1920 x 1080 to within a pixel.
    EXPECT_NEAR(fit.size.width() / fit.scale, 1920.0, 1.0 / fit.scale);
    EXPECT_NEAR(fit.size.height() / fit.scale, 1080.0, 1.0 / fit.scale);
    if (!row.availableArea.isEmpty() && fit.scale > WindowFit::minimumScale) {
        const QRect outer(fit.framePosition, fit.size.grownBy(row.frame));
        EXPECT_TRUE(row.availableArea.contains(outer)) << "the window and its frame lie on the area";
    }
}

const QMargins titled { 1, 30, 1, 1 };

INSTANTIATE_TEST_SUITE_P(Screens, WindowFitTest,
    ::testing::Values(
        // Exactly room for the window: today's fixed window, unscaled.
        FitCase { "fullHdWithoutFrame", { 0, 0, 1920, 1080 }, {}, { 1.0, { 1920, 1080 }, { 0, 0 } } },
        FitCase { "roomForWindowAndFrame", { 0, 0, 1922, 1111 }, titled, { 1.0, { 1920, 1080 }, { 0, 0 } } },
        FitCase { "largeScreenCentres", { 0, 0, 2560, 1440 }, titled, { 1.0, { 1920, 1080 }, { 319, 164 } } },
        // A full-HD screen whose title bar would push the window's bottom off the screen.
        FitCase { "fullHdWithTitleBar", { 0, 0, 1920, 1080 }, titled, { 1049.0 / 1080.0, { 1864, 1049 }, { 27, 0 } } },
        FitCase { "fullHdWithTaskBar", { 0, 0, 1920, 1040 }, {}, { 1040.0 / 1080.0, { 1848, 1040 }, { 36, 0 } } },
        FitCase { "laptop1366x768", { 0, 0, 1366, 768 }, {}, { 768.0 / 1080.0, { 1365, 768 }, { 0, 0 } } },
        FitCase { "laptopWithTaskBarAndFrame", { 0, 0, 1366, 728 }, { 4, 28, 4, 4 },
            { 696.0 / 1080.0, { 1237, 696 }, { 60, 0 } } },
        // A second screen to the right of the first: the window opens on it.
        FitCase { "secondScreen", { 1920, 0, 1366, 768 }, {}, { 768.0 / 1080.0, { 1365, 768 }, { 1920, 0 } } },
        // A narrow, tall area: the width decides.
        FitCase { "portrait", { 0, 0, 1080, 1920 }, {}, { 1080.0 / 1920.0, { 1080, 607 }, { 0, 656 } } },
        // Nonsense areas: the window stays usable and its title bar stays on the area.
        FitCase { "tinyArea", { 0, 0, 100, 100 }, {}, { WindowFit::minimumScale, { 480, 270 }, { 0, 0 } } },
        FitCase { "noScreen", {}, {}, { 1.0, { 1920, 1080 }, { 0, 0 } } }),
    [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

}
