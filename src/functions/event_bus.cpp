/*
 * Keeps a list of bindings per topic and calls them synchronously on publish. The bus and the
 * subscriber's handle share each binding and its two flags: listed means the bus still holds it,
 * ended stops calls even from a delivery already under way. Subscribing, withdrawing and resetting
 * first check for a walk over the lists and, during one, report the attempt and change nothing.
 */
#include "functions/event_bus.h"

#include "engine/position_component.h"

#include <algorithm>

std::unique_ptr<EventBus> EventBus::_instance;

ComponentHandoff::ComponentHandoff(std::unique_ptr<PositionComponent> component)
    : m_owned(std::move(component))
    , m_component(m_owned.get())
{
}

// Defined here because destroying the owned component needs its complete type.
ComponentHandoff::~ComponentHandoff() = default;

PositionComponent* componentOf(const EventPayload& payload)
{
    if (const auto* component = std::get_if<PositionComponent*>(&payload))
        return *component;
    // After take() this still gives the component, because the handoff keeps a plain pointer
    // beside the owning one.
    if (const auto* handoff = std::get_if<std::shared_ptr<ComponentHandoff>>(&payload))
        return *handoff ? (*handoff)->get() : nullptr;
    return nullptr;
}

Subscription::Subscription(QString topic, std::shared_ptr<EventBinding> binding)
    : m_topic(std::move(topic))
    , m_binding(std::move(binding))
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // The old subscription must end before its binding is overwritten, or the bus would go on
        // calling it.
        end();
        m_topic = std::move(other.m_topic);
        m_binding = std::move(other.m_binding);
    }
    return *this;
}

Subscription::~Subscription()
{
    end();
}

void Subscription::end()
{
    if (!m_binding)
        return;
    // Ended first: whatever else happens, the subscriber is never called again.
    m_binding->m_ended = true;
    if (m_binding->m_listed)
        EventBus::instance().withdraw(m_topic, m_binding.get());
    m_binding.reset();
}

EventBus& EventBus::instance()
{
    if (!_instance)
        _instance.reset(new EventBus);
    return *_instance;
}

Subscription EventBus::subscribe(const QString& topic, Callback callback)
{
    // A refused subscription yields an empty handle, whose isActive() is false.
    if (refuseChangeWhileWalked("subscribe"))
        return {};
    callback->m_listed = true;
    m_subscriptions[topic].push_back(callback);
    return Subscription(topic, std::move(callback));
}

void EventBus::unsubscribe(const QString& topic, const EventBinding& binding)
{
    if (refuseChangeWhileWalked("unsubscribe"))
        return;
    auto entry = m_subscriptions.find(topic);
    if (entry == m_subscriptions.end())
        return;
    auto& callbacks = entry->second;
    auto match = std::find_if(callbacks.begin(), callbacks.end(),
        [&binding](const Callback& callback) { return callback->equals(binding); });
    if (match != callbacks.end())
        eraseEntry(entry, match);
}

void EventBus::withdraw(const QString& topic, const EventBinding* binding)
{
    if (refuseChangeWhileWalked("the end of a subscription"))
        return;
    auto entry = m_subscriptions.find(topic);
    if (entry == m_subscriptions.end())
        return;
    auto& callbacks = entry->second;
    // Compares pointers because a method subscribed twice has two equal bindings, and equality
    // could take off the other handle's.
    auto match = std::find_if(callbacks.begin(), callbacks.end(),
        [binding](const Callback& callback) { return callback.get() == binding; });
    if (match != callbacks.end())
        eraseEntry(entry, match);
}

void EventBus::eraseEntry(Map::iterator entry, std::vector<Callback>::iterator callback)
{
    (*callback)->m_listed = false;
    // The flag is cleared before this, as the iterator no longer refers to the binding afterwards.
    entry->second.erase(callback);
    if (entry->second.empty())
        m_subscriptions.erase(entry);
}

void EventBus::publish(const QString& topic, const EventPayload& payload)
{
    // The copy shares ownership, so bindings outlive their withdrawal during delivery. With A and
    // B listed, if A subscribes C, C waits for the next publish; if A ends B's handle, B is
    // skipped.
    std::vector<Callback> delivery;
    {
        const WalkScope walk(m_walks);
        auto entry = m_subscriptions.find(topic);
        if (entry == m_subscriptions.end())
            return;
        delivery = entry->second;
    }
    for (const Callback& callback : delivery)
        callback->deliver(payload);
}

int EventBus::subscriberCount(const QString& topic) const
{
    auto entry = m_subscriptions.find(topic);
    return entry == m_subscriptions.end() ? 0 : int(entry->second.size());
}

void EventBus::resetForTests()
{
    if (refuseChangeWhileWalked("a reset"))
        return;
    // Handles may outlive the reset; with the flag cleared, their end() does not go back to the
    // bus.
    for (const auto& [topic, callbacks] : m_subscriptions) {
        for (const Callback& callback : callbacks)
            callback->m_listed = false;
    }
    m_subscriptions.clear();
}

bool EventBus::refuseChangeWhileWalked(const char* change) const
{
    if (!m_walks.isWalked())
        return false;
    WalkGuard::reportChangeWhileWalked(QStringLiteral(
        "EventBus: %1 while the subscriber lists are walked; the change is not made. Make it after the walk "
        "(a handler that publish() calls may subscribe and withdraw freely: delivery runs over a copy).")
                                           .arg(QLatin1String(change)));
    return true;
}
