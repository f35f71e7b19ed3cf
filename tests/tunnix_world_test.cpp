/*
 * Tests how TunnixWorld switches between title, menu and game screens when "MainMenu" and
 * "GamePage" arrive on the bus. The fixture publishes an event, steps the frame by zero seconds so
 * that the change takes effect, and counts the world's children by exact class.
 */
#include "functions/event_bus.h"
#include "game/game_page.h"
#include "game/main_menu_page.h"
#include "game/title_page.h"
#include "tunnix_frame.h"

#include <gtest/gtest.h>
#include <typeinfo>

namespace {

// A screen that is a main menu by inheritance only: the world must not take it for one.
class SpecialMenu : public MainMenuPage { };

class TunnixWorldTest : public ::testing::Test {
protected:
    void SetUp() override { frame.step(0.0); }

    // typeid on a dereferenced child gives its runtime class, so a SpecialMenu does not count as a
    // MainMenuPage, as it would with dynamic_cast.
    template<typename Screen>
    int countExactly() const
    {
        int count = 0;
        for (const auto& child : frame.world()->children())
            count += typeid(*child) == typeid(Screen) ? 1 : 0;
        return count;
    }
    void publish(const char* topic, const EventPayload& payload = {})
    {
        EventBus::instance().publish(QString::fromLatin1(topic), payload);
        frame.step(0.0);
    }

    TunnixFrame frame { std::make_unique<TunnixCamera>(), std::make_unique<TunnixWorld>() };
};

TEST_F(TunnixWorldTest, StartsWithTheTitleOnlyAndTheCameraAtTheOrigin)
{
    EXPECT_EQ(frame.world()->children().size(), 1u);
    EXPECT_EQ(countExactly<TitlePage>(), 1);
    EXPECT_EQ(frame.camera()->position(), Vector2(0, 0));
}

TEST_F(TunnixWorldTest, SwitchesScreensRemovingOnlyTheOtherKind)
{
    publish("MainMenu");
    EXPECT_EQ(countExactly<MainMenuPage>(), 1);
    publish("MainMenu", 42); // the payload is ignored
    EXPECT_EQ(countExactly<MainMenuPage>(), 2) << "a second menu, since only game screens are removed";

    // One game event clears both menus added above, so the removal covers every match and not just
    // the first.
    publish("GamePage", Direction::up);
    EXPECT_EQ(countExactly<MainMenuPage>(), 0);
    EXPECT_EQ(countExactly<GamePage>(), 1);
    publish("GamePage");
    EXPECT_EQ(countExactly<GamePage>(), 2);

    publish("MainMenu");
    EXPECT_EQ(countExactly<GamePage>(), 0);
    EXPECT_EQ(countExactly<MainMenuPage>(), 1);
}

TEST_F(TunnixWorldTest, TypeTestsAreExact)
{
    frame.world()->add(std::make_unique<SpecialMenu>());
    frame.step(0.0);
    publish("GamePage");
    EXPECT_EQ(countExactly<SpecialMenu>(), 1) << "a subclass is another screen";
    EXPECT_EQ(countExactly<GamePage>(), 1);
}

TEST_F(TunnixWorldTest, TheMainMenuPutsTheCameraBackToTheOriginAtOnce)
{
    frame.camera()->moveTo({ 0, 12000 }, 1000.0);
    // Half a second at 1000 pixels a second leaves the camera on its way to 12000, so there is a
    // move to break off.
    frame.step(0.5);
    // Published directly and not through the fixture's publish, whose step would hide a reset that
    // comes a frame late.
    EventBus::instance().publish(QStringLiteral("MainMenu"));
    EXPECT_EQ(frame.camera()->position(), Vector2(0, 0));
    EXPECT_FALSE(frame.camera()->isMoving());
}

}
