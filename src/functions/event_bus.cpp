#include "functions/event_bus.h"

#include "engine/PositionComponent.h"

#include <algorithm>

EventBus* EventBus::_instance = nullptr;

ComponentHandoff::ComponentHandoff(std::unique_ptr<PositionComponent> component)
    : m_owned(std::move(component))
    , m_component(m_owned.get())
{
}

ComponentHandoff::~ComponentHandoff() = default;

PositionComponent* componentOf(const EventPayload& payload)
{
    if (const auto* component = std::get_if<PositionComponent*>(&payload))
        return *component;
    if (const auto* handoff = std::get_if<std::shared_ptr<ComponentHandoff>>(&payload))
        return *handoff ? (*handoff)->get() : nullptr;
    return nullptr;
}

EventBus& EventBus::instance()
{
    // Lives until the process ends; nothing clears it.
    if (!_instance)
        _instance = new EventBus;
    return *_instance;
}

void EventBus::subscribe(const QString& topic, Callback callback)
{
    subscriptions[topic].push_back(std::move(callback));
}

void EventBus::unsubscribe(const QString& topic, const EventBinding& binding)
{
    auto entry = subscriptions.find(topic);
    if (entry == subscriptions.end())
        return;
    auto& callbacks = entry->second;
    auto match = std::find_if(callbacks.begin(), callbacks.end(),
        [&binding](const Callback& callback) { return callback->equals(binding); });
    if (match != callbacks.end())
        callbacks.erase(match);
    if (callbacks.empty())
        subscriptions.erase(entry);
}

void EventBus::publish(const QString& topic, const EventPayload& payload)
{
    auto entry = subscriptions.find(topic);
    if (entry == subscriptions.end())
        return;
    // A copy: handlers may change the list while it is delivered.
    const std::vector<Callback> delivery = entry->second;
    for (const Callback& callback : delivery)
        callback->call(payload);
}

int EventBus::subscriberCount(const QString& topic) const
{
    auto entry = subscriptions.find(topic);
    return entry == subscriptions.end() ? 0 : int(entry->second.size());
}
