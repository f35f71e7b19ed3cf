#pragma once

#include "functions/event_payload.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

// A subscription: one method bound to one object. Two bindings are equal when they name the
// same method of the same object, so a fresh binding withdraws the one stored earlier.
class EventBinding {
public:
    virtual ~EventBinding() = default;
    virtual void call(const EventPayload& payload) const = 0;
    virtual bool equals(const EventBinding& other) const = 0;
};

template<typename T>
class MemberBinding final : public EventBinding {
public:
    using Method = void (T::*)(const EventPayload&);
    MemberBinding(T* object, Method method) : m_object(object), m_method(method) { }

    void call(const EventPayload& payload) const override { (m_object->*m_method)(payload); }
    bool equals(const EventBinding& other) const override
    {
        const auto* same = dynamic_cast<const MemberBinding*>(&other);
        return same && same->m_object == m_object && same->m_method == m_method;
    }

private:
    T* m_object;
    Method m_method;
};

// The process-wide publish/subscribe registry through which game components that are not parent
// and child talk. Delivery is synchronous and runs over a copy of the topic's list, so handlers
// may subscribe, withdraw and publish while they are called. Only the UI thread uses it.
class EventBus {
public:
    using Callback = std::shared_ptr<const EventBinding>;

    static EventBus& instance();

    template<typename T>
    void subscribe(const QString& topic, T* object, void (T::*method)(const EventPayload&))
    {
        subscribe(topic, std::make_shared<MemberBinding<T>>(object, method));
    }
    template<typename T>
    void unsubscribe(const QString& topic, T* object, void (T::*method)(const EventPayload&))
    {
        unsubscribe(topic, MemberBinding<T>(object, method));
    }
    void publish(const QString& topic, const EventPayload& payload = {});

    int subscriberCount(const QString& topic) const;
    int topicCount() const { return int(subscriptions.size()); }

    // Topic to callbacks, in subscription order; a topic is here only while it has one.
    std::map<QString, std::vector<Callback>> subscriptions;

private:
    EventBus() = default;
    void subscribe(const QString& topic, Callback callback);
    void unsubscribe(const QString& topic, const EventBinding& binding);

    static EventBus* _instance;
};
