/*
 * Puts a recording backend and a test-driven clock into the shared SoundEffects object. The voices
 * that backend makes report their starts and stops to the recorder that installed it. With a null
 * recorder the same classes stay silent, which is the state the recorder's destructor leaves
 * behind.
 */
#include "support/sound_recorder.h"

#include <QFileInfo>

namespace {

class RecordingVoice final : public SoundEffects::Voice {
public:
    RecordingVoice(ScopedSoundRecorder* recorder, QString file, int index)
        : m_recorder(recorder)
        , m_file(std::move(file))
        , m_index(index)
    {
    }
    void play(double volume) override
    {
        // Stamps the start from nowMs itself, which moves no time; after one default reading that
        // returned 0, the stamp is 1000.
        if (m_recorder)
            m_recorder->starts.push_back({ m_file, m_index, volume, m_recorder->nowMs });
    }
    void stop() override
    {
        if (m_recorder)
            ++m_recorder->stops;
    }

private:
    ScopedSoundRecorder* m_recorder;
    QString m_file;
    int m_index;
};

// Numbers the voices of each file from 0, the way the owner asks for them.
class RecordingBackend final : public SoundEffects::Backend {
public:
    explicit RecordingBackend(ScopedSoundRecorder* recorder)
        : m_recorder(recorder) { }
    std::unique_ptr<SoundEffects::Voice> makeVoice(const QString& path) override
    {
        const QString file = QFileInfo(path).fileName();
        if (m_recorder)
            ++m_recorder->voicesMade;
        return std::make_unique<RecordingVoice>(m_recorder, file, m_made[file]++);
    }

private:
    ScopedSoundRecorder* m_recorder;
    std::map<QString, int> m_made;
};

}

ScopedSoundRecorder::ScopedSoundRecorder()
{
    SoundEffects& effects = SoundEffects::instance();
    effects.setBackendForTests(std::make_unique<RecordingBackend>(this));
    effects.setClockForTests([this] {
        // Returns the time before the step, so default readings run 0, 1000, 2000.
        const qint64 reading = nowMs;
        nowMs += advancePerReadingMs;
        return reading;
    });
}

ScopedSoundRecorder::~ScopedSoundRecorder()
{
    // The installed backend and clock hold this object's address, so both are replaced before it
    // goes.
    installSilentSoundEffects();
}

QStringList ScopedSoundRecorder::played() const
{
    QStringList files;
    for (const Start& start : starts)
        files.append(start.file);
    return files;
}

int ScopedSoundRecorder::count(const QString& file) const
{
    return int(played().count(file));
}

void installSilentSoundEffects()
{
    SoundEffects& effects = SoundEffects::instance();
    effects.setBackendForTests(std::make_unique<RecordingBackend>(nullptr));
    effects.setClockForTests({});
}
