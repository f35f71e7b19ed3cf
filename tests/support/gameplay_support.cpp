/*
 * Supplies gameplay tests with controlled input and recorded output. A layout is turned into a
 * stream of draws that a block field consumes cell by cell, while the recorders append bus events
 * and music calls to lists the test reads. The backends and listeners hold raw pointers to their
 * recorder's data, so construction and destruction order matters here.
 */
#include "support/gameplay_support.h"

#include "engine/sprite_component.h"

#include <algorithm>
#include <array>
#include <random>

namespace {

// Stands in for the sound card; writes into the recorder's list.
class RecordingBackend final : public BackgroundMusic::Backend {
public:
    explicit RecordingBackend(std::vector<MusicCall>* calls)
        : m_calls(calls) { }
    void play(const QString& path, double volume, bool loop) override
    {
        m_calls->push_back({ QStringLiteral("play"), path, volume, loop });
    }
    void stop() override { m_calls->push_back({ QStringLiteral("stop"), {}, 0.0, false }); }

private:
    std::vector<MusicCall>* m_calls;
};

}

// The counter is shared by copies of the returned function, so a copied source continues the same
// sequence.
BlockManagerComponent::RandomSource layoutDraws(FieldLayout layout)
{
    auto cell = std::make_shared<int>(0);
    return [layout = std::move(layout), cell] {
        // With 6 columns and 100 rows, index 8 is column 2 of row 1, and draw 600 wraps to cell 0.
        const int index = (*cell)++ % (BlockManagerComponent::columns * BlockManagerComponent::rows);
        return drawFor(layout(index % BlockManagerComponent::columns, index / BlockManagerComponent::columns));
    };
}

BlockManagerComponent::RandomSource seededDraws(std::uint64_t seed)
{
    // Held by pointer because the lambda's call is const while drawing changes the generator;
    // copies share one sequence.
    return [generator = std::make_shared<std::mt19937_64>(seed)] {
        return std::uniform_real_distribution<double>(0.0, 1.0)(*generator);
    };
}

FieldLayout rowsLayout(std::vector<QString> rows, BlockType below)
{
    return [rows = std::move(rows), below](int column, int row) {
        if (row >= int(rows.size()))
            return below;
        // Every row text needs a character for each column asked for; a character not listed, such
        // as '.', gives below.
        switch (rows[size_t(row)].at(column).toLatin1()) {
        case '1':
            return BlockType::block1;
        case '2':
            return BlockType::block2;
        case '3':
            return BlockType::block3;
        case '4':
            return BlockType::block4;
        case '5':
            return BlockType::block5;
        case 't':
            return BlockType::item1;
        case 'p':
            return BlockType::item2;
        default:
            return below;
        }
    };
}

BusRecorder::BusRecorder(QStringList topics)
{
    // Each listener subscribes with its own address, so it lives on the heap and stays put when
    // the vector grows.
    for (const QString& topic : topics)
        m_listeners.push_back(std::make_unique<Listener>(this, topic));
}

int BusRecorder::count(const QString& topic) const
{
    return int(std::count_if(entries.begin(), entries.end(), [&topic](const Entry& entry) { return entry.topic == topic; }));
}

// calls is declared before owner, so the list exists before the backend gets its address and
// outlives it.
MusicRecorder::MusicRecorder()
    : owner(std::make_unique<RecordingBackend>(&calls))
{
}

SharedMusicRecorder::SharedMusicRecorder()
{
    BackgroundMusic::instance().setBackendForTests(std::make_unique<RecordingBackend>(&calls));
}

SharedMusicRecorder::~SharedMusicRecorder()
{
    // This runs before calls is destroyed, while the backend's pointer to it is still valid.
    BackgroundMusic::instance().setBackendForTests(nullptr);
}

std::unique_ptr<Game> makeCameraGame()
{
    return std::make_unique<Game>(std::make_unique<TunnixCamera>(), std::make_unique<World>());
}

QString shownNumber(Component& display)
{
    QString text;
    // Characters come in tree order: minus.png, 6.png, dot.png, 5.png read as "-6.5".
    for (SpriteComponent* picture : findAll<SpriteComponent>(display)) {
        if (!picture->sprite())
            continue;
        const QString name = picture->sprite()->name();
        if (name == QStringLiteral("dot.png"))
            text += QLatin1Char('.');
        else if (name == QStringLiteral("minus.png"))
            text += QLatin1Char('-');
        else
            text += name.left(1);
    }
    return text;
}

std::vector<std::pair<QString, int>> subscriberCounts()
{
    std::vector<std::pair<QString, int>> counts;
    for (const char* topic : { "MoveCamera", "AddViewport", "RemvoeViewport", "CharacterMove", "AddAttackPower",
             "ChangeLeftTime", "GameSuccess", "MainMenu", "GamePage" })
        counts.emplace_back(QString::fromLatin1(topic), EventBus::instance().subscriberCount(QString::fromLatin1(topic)));
    return counts;
}
