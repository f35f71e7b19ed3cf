#pragma once

#include "app/scripted_field.h"

// Shared pieces of the gameplay tests: hand-made block fields, a recorder of bus events, a
// recorder in place of the sound card, and ways to find components in a running game.

#include "engine/component.h"
#include "engine/game.h"
#include "engine/world.h"
#include "functions/event_bus.h"
#include "game/block_manager_component.h"
#include "game/block_type.h"
#include "game/game_dependencies.h"
#include "platform/background_music.h"
#include "tunnix_camera.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

// The kind of every cell: column index 0 to 5 (grid x + 3), row 0 to 99.
using FieldLayout = std::function<BlockType(int column, int row)>;

// The draw that picks that kind, as the game's own scripted runs make it.
using ScriptedField::drawFor;

// The draws that give a field the layout: each picks its cell's kind, in the order the field fills
// its cells (row by row from the top, each row from left to right); a second field starts over.
BlockManagerComponent::RandomSource layoutDraws(FieldLayout layout);

// Draws from a generator with that seed.
BlockManagerComponent::RandomSource seededDraws(std::uint64_t seed);

// Rows written as text, one character a cell ('1' to '5' for block1 to block5, 't' for the time
// box item1, 'p' for the power box item2); rows below the text are all `below`.
FieldLayout rowsLayout(std::vector<QString> rows, BlockType below = BlockType::block2);

// Every payload published on the topics while it exists, in order.
class BusRecorder {
public:
    explicit BusRecorder(QStringList topics);
    BusRecorder(const BusRecorder&) = delete;
    BusRecorder& operator=(const BusRecorder&) = delete;

    struct Entry {
        QString topic;
        EventPayload payload;
    };
    std::vector<Entry> entries;

    int count(const QString& topic) const;

private:
    class Listener {
    public:
        Listener(BusRecorder* owner, const QString& topic)
            : owner(owner)
            , topic(topic)
            , subscription(EventBus::instance().subscribe(topic, this, &Listener::onEvent))
        {
        }
        void onEvent(const EventPayload& payload) { owner->entries.push_back({ topic, payload }); }
        BusRecorder* owner;
        QString topic;
        Subscription subscription;
    };
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

// Stands in for the sound card: records what the music owner asks for.
struct MusicCall {
    QString action; // "play" or "stop"
    QString path;
    double volume = 0.0;
    bool loop = false;
};

// A music owner for the game under test, whose backend records what it is asked in calls.
class MusicRecorder {
public:
    MusicRecorder();
    MusicRecorder(const MusicRecorder&) = delete;
    MusicRecorder& operator=(const MusicRecorder&) = delete;

    std::vector<MusicCall> calls;
    BackgroundMusic owner;
};

// While it exists, the shared music owner records what it is asked in calls instead of playing.
// For games that play through the shared owner, as the sound switch silences that one.
class SharedMusicRecorder {
public:
    SharedMusicRecorder();
    ~SharedMusicRecorder();
    SharedMusicRecorder(const SharedMusicRecorder&) = delete;
    SharedMusicRecorder& operator=(const SharedMusicRecorder&) = delete;

    std::vector<MusicCall> calls;
};

// A running engine with the game's real camera and a plain world, to which tests add what they
// examine.
std::unique_ptr<Game> makeCameraGame();

// All components of that type in the subtree, the root included, that are not on their way out.
template<typename T>
std::vector<T*> findAll(Component& root)
{
    std::vector<T*> found;
    std::function<void(Component&)> walk = [&](Component& node) {
        if (node.isRemoving())
            return;
        if (auto* match = dynamic_cast<T*>(&node))
            found.push_back(match);
        for (const auto& child : node.children())
            walk(*child);
    };
    walk(root);
    return found;
}

// The screens of exactly that type on the world, not counting one on its way out.
template<typename Screen>
std::vector<Screen*> screensOnWorld(Game& game)
{
    std::vector<Screen*> found;
    for (const auto& child : game.world()->children()) {
        if (typeid(*child) == typeid(Screen) && !child->isRemoving())
            found.push_back(static_cast<Screen*>(child.get()));
    }
    return found;
}

// The text a number display shows, read from the pictures of its characters ("6.png" is 6,
// "dot.png" the point, "minus.png" the sign).
QString shownNumber(Component& display);

// The topics of the game, each with its subscriber count right now.
std::vector<std::pair<QString, int>> subscriberCounts();
