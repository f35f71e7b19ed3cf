#pragma once

#include "engine/walk_guard.h"
#include "functions/event_payload.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

// One method bound to one object. Two bindings are equal when they name the same method of the
// same object, so a fresh binding withdraws the one stored earlier. A binding whose subscription
// handle has gone is ended: it is never called again, not even by a delivery already under way.
class EventBinding {
public:
    virtual ~EventBinding() = default;

    void deliver(const EventPayload& payload) const
    {
        if (!m_ended)
            call(payload);
    }
    virtual bool equals(const EventBinding& other) const = 0;

protected:
    virtual void call(const EventPayload& payload) const = 0;

private:
    friend class EventBus;
    friend class Subscription;

    bool m_ended = false;
    bool m_listed = false;
};

template<typename T>
class MemberBinding final : public EventBinding {
public:
    using Method = void (T::*)(const EventPayload&);
    MemberBinding(T* object, Method method)
        : m_object(object)
        , m_method(method) { }

    bool equals(const EventBinding& other) const override
    {
        const auto* same = dynamic_cast<const MemberBinding*>(&other);
        return same && same->m_object == m_object && same->m_method == m_method;
    }

protected:
    void call(const EventPayload& payload) const override { (m_object->*m_method)(payload); }

private:
    T* m_object;
    Method m_method;
};

// The handle of one subscription. The subscriber keeps it as a member, so the subscription ends
// with its owner: the binding leaves the bus and is never called again. Moving a handle moves the
// subscription; a default-made handle holds none.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Ends the subscription now; later calls do nothing.
    void end();
    // Whether the binding is still on the bus; an unsubscribe() with an equal binding, or the
    // bus's reset, may have taken it off before the handle ended it.
    bool isActive() const { return m_binding && m_binding->m_listed; }

private:
    friend class EventBus;
    Subscription(QString topic, std::shared_ptr<EventBinding> binding);

    QString m_topic;
    std::shared_ptr<EventBinding> m_binding;
};

// The process-wide publish/subscribe registry through which game components that are not parent
// and child talk. Delivery is synchronous and runs over a copy of the topic's list, so handlers
// may subscribe, withdraw and publish while they are called. Only the UI thread uses it.
class EventBus {
public:
    using Callback = std::shared_ptr<EventBinding>;
    using Map = std::map<QString, std::vector<Callback>>;

    // The one bus of the process, made on first use and owned by _instance until the process
    // ends (after main returns). Every subscription ends before that, with the component or
    // window that holds its handle.
    static EventBus& instance();

    template<typename T>
    Subscription subscribe(const QString& topic, T* object, void (T::*method)(const EventPayload&))
    {
        return subscribe(topic, std::make_shared<MemberBinding<T>>(object, method));
    }
    // Withdraws the first subscription of the topic equal to this binding, if there is one. It
    // is still called by a delivery under way that comes to it later.
    template<typename T>
    void unsubscribe(const QString& topic, T* object, void (T::*method)(const EventPayload&))
    {
        unsubscribe(topic, MemberBinding<T>(object, method));
    }
    void publish(const QString& topic, const EventPayload& payload = {});

    int subscriberCount(const QString& topic) const;
    int topicCount() const { return int(m_subscriptions.size()); }

    // Topic to bindings, in subscription order; a topic is there only while it has one. The
    // lists cannot change while the view exists (see WalkGuard): take it for a look or a loop.
    class View {
    public:
        explicit View(const EventBus& bus)
            : m_map(bus.m_subscriptions)
            , m_walk(bus.m_walks) { }
        Map::const_iterator begin() const { return m_map.begin(); }
        Map::const_iterator end() const { return m_map.end(); }
        size_t count(const QString& topic) const { return m_map.count(topic); }
        size_t size() const { return m_map.size(); }

    private:
        const Map& m_map;
        WalkScope m_walk;
    };
    View subscriptions() const { return View(*this); }

    // For test programs, between tests: withdraws every subscription at once, so that one test
    // cannot leave callbacks behind for the next. Handles held elsewhere stay valid and, when
    // they end, take nothing else off.
    void resetForTests();

private:
    friend class Subscription;

    EventBus() = default;
    Subscription subscribe(const QString& topic, Callback callback);
    void unsubscribe(const QString& topic, const EventBinding& binding);
    // Takes that very binding (not an equal one) off its topic.
    void withdraw(const QString& topic, const EventBinding* binding);
    void eraseEntry(Map::iterator entry, std::vector<Callback>::iterator callback);
    bool refuseChangeWhileWalked(const char* change) const;

    static std::unique_ptr<EventBus> _instance;
    Map m_subscriptions;
    mutable WalkCounter m_walks;
};
