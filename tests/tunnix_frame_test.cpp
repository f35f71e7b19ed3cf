/*
 * Checks how TunnixFrame turns key events into "CharacterMove" events on the shared bus. The test
 * feeds keys straight to onKeyEvent while a DirectionLog collects the directions published, then
 * compares the whole list in order.
 */
#include "functions/event_bus.h"
#include "tunnix_frame.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Records the directions published on "CharacterMove".
class DirectionLog {
public:
    // std::get throws if the payload holds anything but a Direction.
    void onMove(const EventPayload& payload) { directions.push_back(std::get<Direction>(payload)); }
    std::vector<Direction> directions;
    // Declared after directions, so it is destroyed first and the vector is there for as long as
    // the subscription.
    Subscription subscription = EventBus::instance().subscribe(QStringLiteral("CharacterMove"), this, &DirectionLog::onMove);
};

TEST(TunnixFrameTest, ArrowPressesBecomeMovesAndEveryKeyIsConsumed)
{
    TunnixFrame frame(std::make_unique<TunnixCamera>(), std::make_unique<TunnixWorld>());
    DirectionLog moves;
    struct Row {
        KeyEventKind kind;
        std::uint64_t key;
    };
    const std::vector<Row> keys {
        { KeyEventKind::down, LogicalKey::arrowUp },
        { KeyEventKind::repeat, LogicalKey::arrowUp },
        { KeyEventKind::up, LogicalKey::arrowUp },
        { KeyEventKind::down, LogicalKey::arrowDown },
        { KeyEventKind::down, LogicalKey::arrowLeft },
        { KeyEventKind::down, LogicalKey::arrowRight },
        { KeyEventKind::down, 0x61 }, // a letter
        { KeyEventKind::down, 0x100000009 }, // Tab
    };
    // Eight events give four moves: the repeat, the release, the letter and Tab publish no
    // direction, yet are reported as handled.
    for (const Row& row : keys)
        EXPECT_EQ(frame.onKeyEvent({ row.kind, row.key }), KeyEventResult::handled);
    EXPECT_EQ(moves.directions, (std::vector<Direction> { Direction::up, Direction::down, Direction::left, Direction::right }));
    EXPECT_EQ(toString(Direction::down), QStringLiteral("Direction.down"));
}

}
