/*
 * Publishes a Direction on the bus when an arrow key goes down, so whatever moves on it needs no
 * link to this class. The key lookup is a small table searched in order.
 */
#include "tunnix_frame.h"

#include "functions/event_bus.h"
#include "functions/topics.h"

#include <array>
#include <utility>

TunnixFrame::TunnixFrame(std::unique_ptr<TunnixCamera> camera, std::unique_ptr<TunnixWorld> world)
    : Game(std::move(camera), std::move(world))
{
}

KeyEventResult TunnixFrame::onKeyEvent(const KeyEvent& event)
{
    // Repeats and releases are other kinds of event: a held key acts once.
    if (event.kind != KeyEventKind::down)
        return KeyEventResult::handled;
    // A further key needs its own row here and a larger array size; a key without a row publishes
    // nothing.
    static constexpr std::array<std::pair<std::uint64_t, Direction>, 4> arrows { {
        { LogicalKey::arrowUp, Direction::up },
        { LogicalKey::arrowDown, Direction::down },
        { LogicalKey::arrowLeft, Direction::left },
        { LogicalKey::arrowRight, Direction::right },
    } };
    for (const auto& [key, direction] : arrows) {
        if (event.logicalKey == key) {
            EventBus::instance().publish(Topic::characterMove, direction);
            break;
        }
    }
    return KeyEventResult::handled;
}
