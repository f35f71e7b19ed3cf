/*
 * Pins down how the event bus delivers, withdraws and ends subscriptions. Listener objects write
 * each delivery into a shared log, so the order of its entries is the order of the calls, and
 * their switches change the bus from inside a delivery. The bus is one instance shared by the
 * whole program, which is why the fixture resets it after each of its tests. A subscription lives
 * as long as its handle, so tests keep the handles in named variables even where they never read
 * them. The last two tests check the topic names and the ownership of a component sent as a
 * payload.
 */
#include "engine/position_component.h"
#include "engine/walk_guard.h"
#include "functions/event_bus.h"
#include "functions/topics.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

const QString topic = QStringLiteral("TestTopic");

// Records what it receives; can be told to withdraw itself, to subscribe or end another, or to
// publish from inside a delivery.
class Listener {
public:
    // The log is borrowed, not owned, and must outlive the listener.
    explicit Listener(std::vector<QString>* log, QString name)
        : m_log(log)
        , m_name(std::move(name)) { }

    void onEvent(const EventPayload& payload)
    {
        // The entry is logged before any switch acts, so a nested publish shows up after the
        // delivery that caused it. Only an int payload adds its number: name "a" with 5 gives
        // "a:5", any other payload just "a".
        QString entry = m_name;
        if (const int* number = std::get_if<int>(&payload))
            entry += QLatin1Char(':') + QString::number(*number);
        m_log->push_back(entry);
        if (withdrawOnCall)
            EventBus::instance().unsubscribe(topic, this, &Listener::onEvent);
        if (withdrawOther)
            EventBus::instance().unsubscribe(topic, withdrawOther, &Listener::onEvent);
        // The handle has to be stored: dropped here, it would end the new subscription at once.
        if (subscribeOther)
            held.push_back(EventBus::instance().subscribe(topic, subscribeOther, &Listener::onEvent));
        if (destroyOther) {
            // Destroying the other listener also destroys the handles in its held list, and with
            // them its subscriptions. The pointer is cleared afterwards so a later delivery does
            // not reach for it again.
            destroyOther->reset();
            destroyOther = nullptr;
        }
        if (publishInner) {
            // Cleared before the publish, so a delivery that led back to this listener could not
            // publish again without end.
            publishInner = false;
            EventBus::instance().publish(QStringLiteral("Inner"), 7);
        }
    }
    void other(const EventPayload&) { m_log->push_back(m_name + QStringLiteral("-other")); }

    bool withdrawOnCall = false;
    bool publishInner = false;
    Listener* withdrawOther = nullptr;
    Listener* subscribeOther = nullptr;
    std::optional<Listener>* destroyOther = nullptr;
    // Handles owned by the listener itself; they end when it is destroyed.
    std::vector<Subscription> held;

private:
    std::vector<QString>* m_log;
    QString m_name;
};

class EventBusTest : public ::testing::Test {
protected:
    // Nothing a test subscribed may stay behind for the next one.
    void TearDown() override { EventBus::instance().resetForTests(); }

    // The caller must keep the returned handle. Handles held in a test body are gone before
    // TearDown resets the bus.
    Subscription listen(Listener& listener, const QString& on = topic)
    {
        return bus.subscribe(on, &listener, &Listener::onEvent);
    }

    EventBus& bus = EventBus::instance();
    std::vector<QString> log;
};

TEST_F(EventBusTest, DeliversThePayloadToEverySubscriberInOrder)
{
    Listener a(&log, "a"), b(&log, "b");
    const Subscription first = listen(a);
    const Subscription second = listen(b);
    bus.publish(topic, 5);
    EXPECT_EQ(log, (std::vector<QString> { "a:5", "b:5" }));
}

TEST_F(EventBusTest, PublishingWithoutSubscribersDoesNothing)
{
    bus.publish(QStringLiteral("GameSuccess"));
    // Publishing must not leave an empty entry for the topic behind in the map.
    EXPECT_EQ(bus.subscriptions().count(QStringLiteral("GameSuccess")), 0u);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventBusTest, AFreshBindingOfTheSameMethodWithdrawsTheStoredOne)
{
    Listener a(&log, "a"), twin(&log, "twin");
    const Subscription subscription = listen(a);
    bus.unsubscribe(topic, &twin, &Listener::onEvent); // same class and method, other object
    bus.unsubscribe(topic, &a, &Listener::other); // same object, other method
    EXPECT_EQ(bus.subscriberCount(topic), 1);
    EXPECT_TRUE(subscription.isActive());
    bus.unsubscribe(topic, &a, &Listener::onEvent);
    EXPECT_EQ(bus.subscriptions().count(topic), 0u) << "an emptied topic leaves the map";
    EXPECT_FALSE(subscription.isActive());
}

// Equal bindings are not merged. The first publish logs two entries, the second only one after a
// single withdrawal, which makes three; the next withdrawal empties the topic.
TEST_F(EventBusTest, ASubscriptionTwiceIsCalledTwiceAndOneWithdrawalLeavesOne)
{
    Listener a(&log, "a");
    const Subscription first = listen(a);
    const Subscription second = listen(a);
    bus.publish(topic, 1);
    EXPECT_EQ(log.size(), 2u);
    bus.unsubscribe(topic, &a, &Listener::onEvent);
    bus.publish(topic, 2);
    EXPECT_EQ(log.size(), 3u);
    bus.unsubscribe(topic, &a, &Listener::onEvent);
    const Subscription again = listen(a);
    EXPECT_EQ(bus.subscriberCount(topic), 1) << "a later subscribe makes the topic again";
}

TEST_F(EventBusTest, DeliveryRunsOverACopyOfTheList)
{
    Listener a(&log, "a"), b(&log, "b"), late(&log, "late");
    a.withdrawOnCall = true; // withdraws itself: b must still be served
    a.withdrawOther = &b; // withdrawn during the delivery, but later in the copy: still called
    a.subscribeOther = &late; // added during the delivery: first served by the next publish
    // The handles first and second stay alive throughout, so what changes the list here is
    // unsubscribe alone. After the first publish only late is left, and the second publish logs
    // just "late:2".
    const Subscription first = listen(a);
    const Subscription second = listen(b);
    bus.publish(topic, 1);
    EXPECT_EQ(log, (std::vector<QString> { "a:1", "b:1" }));
    bus.publish(topic, 2);
    EXPECT_EQ(log, (std::vector<QString> { "a:1", "b:1", "late:2" }));
}

TEST_F(EventBusTest, APublishInsideADeliveryRunsToItsEndFirst)
{
    Listener a(&log, "a"), b(&log, "b"), inner(&log, "inner");
    // The order follows from nesting: a logs "a:1" and publishes 7 on the other topic, inner is
    // served within that call, and only then does the outer delivery go on to b.
    a.publishInner = true;
    const Subscription first = listen(a);
    const Subscription second = listen(b);
    const Subscription third = listen(inner, QStringLiteral("Inner"));
    bus.publish(topic, 1);
    EXPECT_EQ(log, (std::vector<QString> { "a:1", "inner:7", "b:1" }));
}

TEST_F(EventBusTest, AnUnknownWithdrawalChangesNothing)
{
    Listener a(&log, "a");
    bus.unsubscribe(topic, &a, &Listener::onEvent);
    // Looking up the topic for a withdrawal must not create it.
    EXPECT_EQ(bus.subscriptions().count(topic), 0u);
}

// The handle is the subscription: when it goes, the binding goes, and only its own binding.
TEST_F(EventBusTest, ASubscriptionEndsWithItsHandle)
{
    Listener a(&log, "a");
    // The optional lets the test end one handle at a chosen moment. Both handles stand for equal
    // bindings, so the count must fall from 2 to 1 with the second still active.
    std::optional<Subscription> first = listen(a);
    const Subscription second = listen(a);
    EXPECT_EQ(bus.subscriberCount(topic), 2);
    first.reset();
    EXPECT_EQ(bus.subscriberCount(topic), 1);
    EXPECT_TRUE(second.isActive());

    Subscription moved = listen(a);
    // The moved-from handle must give up its claim; otherwise one subscription would be ended
    // twice.
    Subscription target = std::move(moved);
    EXPECT_EQ(bus.subscriberCount(topic), 2) << "moving a handle keeps the subscription";
    target = Subscription();
    EXPECT_EQ(bus.subscriberCount(topic), 1) << "assigning over a handle ends what it held";
    bus.publish(topic, 3);
    EXPECT_EQ(log, (std::vector<QString> { "a:3" }));
}

// A subscriber destroyed in the middle of a delivery is not called by the rest of it, although
// the delivery's copy of the list still names it.
TEST_F(EventBusTest, ASubscriberDestroyedDuringADeliveryIsNeverCalled)
{
    Listener a(&log, "a");
    std::optional<Listener> b;
    // Built in place, so that resetting the optional runs the listener's destructor in the middle
    // of the delivery.
    b.emplace(&log, "b");
    // The order matters: a has to be served first, so that b is already gone when its turn in the
    // copy comes. This differs from a plain unsubscribe, after which the copy still calls the
    // withdrawn listener.
    const Subscription first = listen(a);
    b->held.push_back(listen(*b)); // b holds its own handle, as a component does
    a.destroyOther = &b;
    bus.publish(topic, 1);
    EXPECT_EQ(log, (std::vector<QString> { "a:1" }));
    EXPECT_EQ(bus.subscriberCount(topic), 1);
}

TEST_F(EventBusTest, TheResetHookWithdrawsEverythingAndLeavesHandlesHarmless)
{
    Listener a(&log, "a"), b(&log, "b");
    Subscription first = listen(a);
    // A second topic shows that the reset clears the whole bus and not just one list.
    const Subscription second = listen(b, QStringLiteral("Other"));
    bus.resetForTests();
    EXPECT_EQ(bus.topicCount(), 0);
    EXPECT_FALSE(first.isActive());
    // The new subscription has the same object and method as the ended one. Were first.end() to
    // search by binding rather than by its own subscription, it would remove this one.
    const Subscription fresh = listen(a);
    first.end();
    EXPECT_EQ(bus.subscriberCount(topic), 1) << "an ended handle takes no one else's subscription";
}

// Walking the subscriber lists holds them still; a change asked for meanwhile is reported with
// the form that works, and not made.
TEST_F(EventBusTest, TheListsCannotChangeWhileTheyAreWalked)
{
    Listener a(&log, "a");
    const Subscription first = listen(a);
    std::vector<QString> reports;
    // Installed before the walk, because without a handler a debug build stops at the first
    // refused change. It is declared after reports, which it writes to, and so is destroyed before
    // it.
    const WalkGuard::ScopedFailureHandler handler([&](const QString& message) { reports.push_back(message); });
    // Declared outside the loop so the refused handle can still be examined after the walk.
    std::optional<Subscription> during;
    for (const auto& [name, callbacks] : bus.subscriptions()) {
        during = listen(a);
        bus.unsubscribe(name, &a, &Listener::onEvent);
        (void)callbacks;
    }
    EXPECT_EQ(bus.subscriberCount(topic), 1);
    EXPECT_FALSE(during->isActive());
    // One topic means one pass through the loop, with one report for the subscribe and one for the
    // unsubscribe.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("delivery runs over a copy"))) << reports[0].toStdString();
}

// Publisher and subscriber meet on these literals; the misspelt one is the game's own.
TEST(EventBusTopicTest, EveryTopicIsSpeltAsTheGameAlwaysHasIt)
{
    // The literals are written out again here on purpose of comparison: a constant changed on its
    // own fails the test.
    const std::vector<std::pair<QString, const char*>> topics {
        { Topic::moveCamera, "MoveCamera" },
        { Topic::addViewport, "AddViewport" },
        { Topic::removeViewport, "RemvoeViewport" },
        { Topic::characterMove, "CharacterMove" },
        { Topic::addAttackPower, "AddAttackPower" },
        { Topic::changeLeftTime, "ChangeLeftTime" },
        { Topic::gameSuccess, "GameSuccess" },
        { Topic::mainMenu, "MainMenu" },
        { Topic::gamePage, "GamePage" },
    };
    for (const auto& [constant, literal] : topics)
        EXPECT_EQ(constant, QString::fromLatin1(literal));
}

TEST(EventBusHandoffTest, AHandoffThatNobodyTakesDestroysItsComponent)
{
    struct Probe : PositionComponent {
        explicit Probe(bool* gone)
            : m_gone(gone) { }
        // The flag lives outside the probe, so it can still be read after the destruction it
        // records.
        ~Probe() override { *m_gone = true; }
        bool* m_gone;
    };
    bool gone = false;
    {
        // The payload variable holds the component until the inner block closes, so the flag is
        // checked only after that.
        EventPayload payload = handOver(std::make_unique<Probe>(&gone));
        EXPECT_NE(componentOf(payload), nullptr);
        EventBus::instance().publish(QStringLiteral("NobodyListens"), payload);
    }
    EXPECT_TRUE(gone);
}

}
