#pragma once

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The game's short sounds.
enum class SoundEffect {
    hit,
    blockBreak,
    groupBreak,
    timeBox,
    powerBox,
    tick,
    success,
    timeOut,
    click,
};

inline constexpr int soundEffectCount = 9;

// The one owner of the sound effects: short WAV files from the audio asset folder, played with
// low latency and allowed to overlap. Each effect has a few voices and a shortest gap between
// two starts, so a key held down or hammered fifty times a second neither stutters the game nor
// stacks into noise: starts closer than the gap are dropped, and a start with every voice busy
// takes over the voice that started longest ago. A machine without an audio device, a missing
// file or a file that cannot be decoded costs one console line per kind of problem, and the
// game goes on without that sound.
class SoundEffects {
public:
    // One voice plays one file at a time; play() starts it again from the beginning.
    class Voice {
    public:
        virtual ~Voice() = default;
        virtual void play(double volume) = 0;
        virtual void stop() = 0;
    };

    // What actually makes the sound. The game uses Qt Multimedia's QSoundEffect; tests put a
    // recorder here, since test machines have no sound card.
    class Backend {
    public:
        virtual ~Backend() = default;
        // A voice for the file at that path, or null when it can never sound (after reporting
        // why through the owner's reportOnce).
        virtual std::unique_ptr<Voice> makeVoice(const QString& path) = 0;
    };

    static SoundEffects& instance();

    // The file of each effect, under assets/audio/.
    static QString fileName(SoundEffect effect);
    static QStringList fileNames();

    // Starts the effect unless the switch is off, its last start was too recent or it cannot
    // sound on this machine.
    void play(SoundEffect effect);
    // Makes every voice now, so that the first sound of a game is not late while its file loads.
    void preload();

    // Off silences every effect at once and keeps them silent until switched on again.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Puts a backend in place of Qt Multimedia; null brings a fresh Qt Multimedia backend back.
    // Either way every voice is made anew and the record of reported problems starts afresh.
    void setBackendForTests(std::unique_ptr<Backend> backend);
    // Milliseconds of a monotonic clock; an empty function restores the real one.
    void setClockForTests(std::function<qint64()> clock);

    // Writes a console line for that kind of problem, unless one was written before.
    void reportOnce(const QString& kind, const QString& line);

private:
    struct Channel {
        bool made = false;
        std::vector<std::unique_ptr<Voice>> voices;
        size_t nextVoice = 0;
        std::optional<qint64> lastStart;
    };

    SoundEffects();
    Backend& backend();
    Channel& channel(SoundEffect effect);
    void stopAll();
    qint64 now() const;

    std::unique_ptr<Backend> m_backend;
    std::array<Channel, soundEffectCount> m_channels;
    std::function<qint64()> m_clock;
    QElapsedTimer m_timer;
    bool m_enabled = true;
    QSet<QString> m_reported;
};
