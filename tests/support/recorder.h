/*
 * Lets a test check the order of a game's component hooks: recorders sharing one log append a verb
 * and their name per call, and the test compares the entries, whole or picked by prefix.
 */
#pragma once

#include "engine/camera_component.h"
#include "engine/game.h"
#include "engine/position_component.h"
#include "engine/world.h"

#include <functional>
#include <string>
#include <vector>

// A component that writes each of its hooks into a shared log, for checking order.
class Recorder : public PositionComponent {
public:
    // The log is borrowed and written to as late as the destructor, so it must outlive the
    // recorder and whatever owns it.
    Recorder(std::vector<std::string>* log, std::string name, int priority = 0)
        : m_log(log)
        , m_name(std::move(name))
    {
        setPriority(priority);
    }
    ~Recorder() override { m_log->push_back("destroy " + m_name); }

    std::function<void(Recorder&)> whenLoaded;
    std::function<void(Recorder&)> whenUpdated;

protected:
    void onLoad() override
    {
        m_log->push_back("load " + m_name);
        // Runs after the entry is written, so entries the callback causes come after this one.
        if (whenLoaded)
            whenLoaded(*this);
    }
    void onMount() override { m_log->push_back("mount " + m_name); }
    void update(double) override
    {
        m_log->push_back("update " + m_name);
        if (whenUpdated)
            whenUpdated(*this);
    }
    void render(QPainter&) override { m_log->push_back("render " + m_name); }
    void onRemove() override { m_log->push_back("remove " + m_name); }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

inline std::unique_ptr<Game> makePlainGame()
{
    return std::make_unique<Game>(std::make_unique<CameraComponent>(Vector2 { 1920, 1050 }), std::make_unique<World>());
}

// The entries of the log that start with a prefix, in order.
inline std::vector<std::string> entriesStartingWith(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& entry : log) {
        // Searching back from position 0 can match only at the start: "load a" finds "load ab" but
        // not "reload a".
        if (entry.rfind(prefix, 0) == 0)
            found.push_back(entry);
    }
    return found;
}
