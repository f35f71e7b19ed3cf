#pragma once

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// The one owner of the background music: loops one file from the audio asset folder at a given
// volume and stops it. A machine without an audio device, a missing file or a file that cannot
// be decoded costs one console line per kind of problem, and the game goes on without music.
class BackgroundMusic {
public:
    // What actually makes the sound. The game uses Qt Multimedia, made on the first play; tests
    // and benchmarks give a recorder, since their machines have no sound card.
    class Backend {
    public:
        virtual ~Backend() = default;
        // Plays the file at that path at that volume (0 to 1), in an endless loop when asked,
        // replacing whatever was playing.
        virtual void play(const QString& path, double volume, bool loop) = 0;
        virtual void stop() = 0;
    };

    // The owner the game plays through unless it is given another, with Qt Multimedia behind
    // it; made on first use, it lasts until the process ends.
    static BackgroundMusic& instance();

    // An owner of its own over that backend; without one, Qt Multimedia is made on the first play.
    explicit BackgroundMusic(std::unique_ptr<Backend> backend = nullptr);
    ~BackgroundMusic();
    BackgroundMusic(const BackgroundMusic&) = delete;
    BackgroundMusic& operator=(const BackgroundMusic&) = delete;

    // Plays assets/audio/<fileName> in an endless loop. A volume outside 0 to 1 is brought to
    // the nearest end (NaN to 0) and reported once.
    void play(const QString& fileName, double volume);
    void stop();

    // Muted, the music stops at once and plays nothing until unmuted; unmuted, the music that
    // was asked for (and not stopped since) starts again.
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }

    // Puts a backend in place of Qt Multimedia; null brings a fresh Qt Multimedia backend back.
    // Either way the record of reported problems starts anew.
    void setBackendForTests(std::unique_ptr<Backend> backend);

    // Writes a console line for that kind of problem, unless one was written before.
    void reportOnce(const QString& kind, const QString& line);

private:
    Backend& backend();

    struct Request {
        QString path;
        double volume = 0.0;
    };

    std::unique_ptr<Backend> m_backend;
    QSet<QString> m_reported;
    std::optional<Request> m_playing;
    bool m_muted = false;
};
