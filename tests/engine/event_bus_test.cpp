/*
 * Checks the event bus: who is called, in what order, and what the subscription map holds
 * afterwards. Listeners append to a log owned by the fixture, so one comparison covers both the
 * order and the payloads. The bus is a single shared instance whose subscriptions outlast a test,
 * which is why the fixture clears the topics its tests subscribe to. The last two tests leave the
 * listeners aside and check the topic spellings and the ownership of a component travelling in a
 * payload.
 */
#include "engine/PositionComponent.h"
#include "functions/event_bus.h"
#include "functions/topics.h"

#include <gtest/gtest.h>

namespace {

const QString topic = QStringLiteral("TestTopic");

// Records what it receives; can be told to withdraw itself or to publish from inside a delivery.
class Listener {
public:
    explicit Listener(std::vector<QString>* log, QString name) : m_log(log), m_name(std::move(name)) { }

    // Logs before acting on the switches, so an entry made by a nested publish always follows this
    // listener's own. An int payload of 5 gives "a:5"; without an int the entry is the bare name.
    void onEvent(const EventPayload& payload)
    {
        QString entry = m_name;
        if (const int* number = std::get_if<int>(&payload))
            entry += QLatin1Char(':') + QString::number(*number);
        m_log->push_back(entry);
        if (withdrawOnCall)
            EventBus::instance().unsubscribe(topic, this, &Listener::onEvent);
        if (withdrawOther)
            EventBus::instance().unsubscribe(topic, withdrawOther, &Listener::onEvent);
        if (subscribeOther)
            EventBus::instance().subscribe(topic, subscribeOther, &Listener::onEvent);
        if (publishInner) {
            // Cleared before publishing, so one arming gives one nested publish, however often
            // this listener is called.
            publishInner = false;
            EventBus::instance().publish(QStringLiteral("Inner"), 7);
        }
    }
    // Has the same signature as onEvent, so that a withdrawal can name the right object with the
    // wrong method.
    void other(const EventPayload&) { m_log->push_back(m_name + QStringLiteral("-other")); }

    bool withdrawOnCall = false;
    bool publishInner = false;
    // Unlike publishInner, these two pointers are not reset: the action repeats at every delivery
    // this listener gets.
    Listener* withdrawOther = nullptr;
    Listener* subscribeOther = nullptr;

private:
    std::vector<QString>* m_log;
    QString m_name;
};

class EventBusTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Nothing a test subscribed may stay behind for the next one.
        auto& subscriptions = EventBus::instance().subscriptions;
        // The listeners were locals of the test body and are already destroyed, so whole topics
        // are erased without calling anyone. A test that subscribes to another topic must have it
        // erased here too.
        subscriptions.erase(topic);
        subscriptions.erase(QStringLiteral("Inner"));
    }

    EventBus& bus = EventBus::instance();
    std::vector<QString> log;
};

TEST_F(EventBusTest, DeliversThePayloadToEverySubscriberInOrder)
{
    Listener a(&log, "a"), b(&log, "b");
    bus.subscribe(topic, &a, &Listener::onEvent);
    bus.subscribe(topic, &b, &Listener::onEvent);
    bus.publish(topic, 5);
    EXPECT_EQ(log, (std::vector<QString> { "a:5", "b:5" }));
}

TEST_F(EventBusTest, PublishingWithoutSubscribersDoesNothing)
{
    bus.publish(QStringLiteral("GameSuccess"));
    // Publishing must not create an empty entry for a topic it fails to find.
    EXPECT_EQ(bus.subscriptions.count(QStringLiteral("GameSuccess")), 0u);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventBusTest, AFreshBindingOfTheSameMethodWithdrawsTheStoredOne)
{
    Listener a(&log, "a"), twin(&log, "twin");
    bus.subscribe(topic, &a, &Listener::onEvent);
    bus.unsubscribe(topic, &twin, &Listener::onEvent); // same class and method, other object
    bus.unsubscribe(topic, &a, &Listener::other); // same object, other method
    // Still 1, because a withdrawal has to match both the object and the method.
    EXPECT_EQ(bus.subscriberCount(topic), 1);
    bus.unsubscribe(topic, &a, &Listener::onEvent);
    EXPECT_EQ(bus.subscriptions.count(topic), 0u) << "an emptied topic leaves the map";
}

TEST_F(EventBusTest, ASubscriptionTwiceIsCalledTwiceAndOneWithdrawalLeavesOne)
{
    Listener a(&log, "a");
    bus.subscribe(topic, &a, &Listener::onEvent);
    bus.subscribe(topic, &a, &Listener::onEvent);
    bus.publish(topic, 1);
    // The first publish logs two entries and, after one withdrawal, the second adds one more:
    // three in all.
    EXPECT_EQ(log.size(), 2u);
    bus.unsubscribe(topic, &a, &Listener::onEvent);
    bus.publish(topic, 2);
    EXPECT_EQ(log.size(), 3u);
    bus.unsubscribe(topic, &a, &Listener::onEvent);
    bus.subscribe(topic, &a, &Listener::onEvent);
    EXPECT_EQ(bus.subscriberCount(topic), 1) << "a later subscribe makes the topic again";
}

TEST_F(EventBusTest, DeliveryRunsOverACopyOfTheList)
{
    Listener a(&log, "a"), b(&log, "b"), late(&log, "late");
    a.withdrawOnCall = true; // withdraws itself: b must still be served
    a.withdrawOther = &b; // withdrawn during the delivery, but later in the copy: still called
    a.subscribeOther = &late; // added during the delivery: first served by the next publish
    bus.subscribe(topic, &a, &Listener::onEvent);
    bus.subscribe(topic, &b, &Listener::onEvent);
    bus.publish(topic, 1);
    EXPECT_EQ(log, (std::vector<QString> { "a:1", "b:1" }));
    // By now a and b are both withdrawn and only late remains. As a is not called again, it cannot
    // subscribe late a second time.
    bus.publish(topic, 2);
    EXPECT_EQ(log, (std::vector<QString> { "a:1", "b:1", "late:2" }));
}

TEST_F(EventBusTest, APublishInsideADeliveryRunsToItsEndFirst)
{
    Listener a(&log, "a"), b(&log, "b"), inner(&log, "inner");
    a.publishInner = true;
    bus.subscribe(topic, &a, &Listener::onEvent);
    bus.subscribe(topic, &b, &Listener::onEvent);
    bus.subscribe(QStringLiteral("Inner"), &inner, &Listener::onEvent);
    bus.publish(topic, 1);
    // Delivery is synchronous: a logs, its nested publish serves inner completely, and only then
    // is b reached. A queued publish would put "inner:7" last.
    EXPECT_EQ(log, (std::vector<QString> { "a:1", "inner:7", "b:1" }));
}

TEST_F(EventBusTest, AnUnknownWithdrawalChangesNothing)
{
    Listener a(&log, "a");
    bus.unsubscribe(topic, &a, &Listener::onEvent);
    EXPECT_EQ(bus.subscriptions.count(topic), 0u);
}

// Publisher and subscriber meet on these literals; the misspelt one is the game's own.
TEST(TopicTest, EveryTopicIsSpeltAsTheGameAlwaysHasIt)
{
    // The literals are written out a second time on purpose: changing a constant alone, even to
    // mend its spelling, fails here.
    const std::vector<std::pair<QString, const char*>> topics {
        { Topic::moveCamera, "MoveCamera" }, { Topic::addViewport, "AddViewport" },
        { Topic::removeViewport, "RemvoeViewport" }, { Topic::characterMove, "CharacterMove" },
        { Topic::addAttackPower, "AddAttackPower" }, { Topic::changeLeftTime, "ChangeLeftTime" },
        { Topic::gameSuccess, "GameSuccess" }, { Topic::mainMenu, "MainMenu" }, { Topic::gamePage, "GamePage" },
    };
    for (const auto& [constant, literal] : topics)
        EXPECT_EQ(constant, QString::fromLatin1(literal));
}

TEST(ComponentHandoffTest, AHandoffThatNobodyTakesDestroysItsComponent)
{
    // Reports its own destruction through a flag, which has to outlive it and is therefore
    // declared outside the inner block.
    struct Probe : PositionComponent {
        explicit Probe(bool* gone) : m_gone(gone) { }
        ~Probe() override { *m_gone = true; }
        bool* m_gone;
    };
    bool gone = false;
    {
        // The payload now owns the probe, and componentOf only looks at it. Leaving the block
        // destroys the payload; if the bus had kept a share of the component, the flag would still
        // be false afterwards.
        EventPayload payload = handOver(std::make_unique<Probe>(&gone));
        EXPECT_NE(componentOf(payload), nullptr);
        EventBus::instance().publish(QStringLiteral("NobodyListens"), payload);
    }
    EXPECT_TRUE(gone);
}

}
