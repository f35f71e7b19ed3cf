#include "platform/background_music.h"

#include "platform/asset_paths.h"
#include "platform/console.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace {

// Qt Multimedia with its FFmpeg backend. The player and its output are made on the first play
// that can sound at all, and belong to the application object: they go with it at exit, since the
// shared owner outlives it. An owner that goes before the application hands them back to it
// for deletion at the next turn of the event loop.
class QtMusicBackend final : public BackgroundMusic::Backend {
public:
    explicit QtMusicBackend(BackgroundMusic* owner)
        : m_owner(owner) { }

    ~QtMusicBackend() override
    {
        if (m_player)
            m_player->deleteLater();
        if (m_output)
            m_output->deleteLater();
    }

    void play(const QString& path, double volume, bool loop) override
    {
        if (!QFileInfo(path).isFile()) {
            m_owner->reportOnce(QStringLiteral("missing file"),
                QStringLiteral("background music: cannot find %1; the game goes on without music").arg(path));
            return;
        }
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            m_owner->reportOnce(QStringLiteral("no device"),
                QStringLiteral("background music: no audio output device; the game goes on without music"));
            return;
        }
        if (!ensurePlayer())
            return;
        m_output->setVolume(float(volume));
        m_player->stop();
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->setLoops(loop ? QMediaPlayer::Infinite : QMediaPlayer::Once);
        m_player->play();
    }

    void stop() override
    {
        if (m_player)
            m_player->stop();
    }

private:
    bool ensurePlayer()
    {
        if (m_player)
            return true;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return false;
        m_output = new QAudioOutput(app);
        m_player = new QMediaPlayer(app);
        m_player->setAudioOutput(m_output);
        if (!m_player->isAvailable()) {
            m_owner->reportOnce(QStringLiteral("no backend"),
                QStringLiteral("background music: Qt Multimedia has no working backend; the game goes on without music"));
        }
        BackgroundMusic* owner = m_owner;
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player,
            [owner](QMediaPlayer::Error error, const QString& text) {
                owner->reportOnce(QStringLiteral("media error %1").arg(int(error)),
                    QStringLiteral("background music: %1; the game goes on without music").arg(text));
            });
        return true;
    }

    BackgroundMusic* m_owner;
    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_output;
};

}

BackgroundMusic& BackgroundMusic::instance()
{
    static BackgroundMusic music;
    return music;
}

BackgroundMusic::BackgroundMusic(std::unique_ptr<Backend> backend)
    : m_backend(std::move(backend))
{
}

BackgroundMusic::~BackgroundMusic() = default;

BackgroundMusic::Backend& BackgroundMusic::backend()
{
    if (!m_backend)
        m_backend = std::make_unique<QtMusicBackend>(this);
    return *m_backend;
}

void BackgroundMusic::play(const QString& fileName, double volume)
{
    if (!(volume >= 0.0 && volume <= 1.0)) {
        const double usable = volume > 1.0 ? 1.0 : 0.0;
        reportOnce(QStringLiteral("volume"),
            QStringLiteral("background music: volume %1 is outside 0 to 1; using %2").arg(volume).arg(usable));
        volume = usable;
    }
    m_playing = Request { AssetPaths::audio(fileName), volume };
    if (!m_muted)
        backend().play(m_playing->path, volume, true);
}

void BackgroundMusic::stop()
{
    m_playing.reset();
    // Nothing was ever played when there is no backend yet, so there is nothing to make.
    if (m_backend)
        m_backend->stop();
}

void BackgroundMusic::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    if (muted) {
        if (m_backend)
            m_backend->stop();
    } else if (m_playing) {
        backend().play(m_playing->path, m_playing->volume, true);
    }
}

void BackgroundMusic::setBackendForTests(std::unique_ptr<Backend> backend)
{
    m_backend = std::move(backend);
    m_reported.clear();
    // The new backend plays nothing yet, so nothing is there to start again on unmuting.
    m_playing.reset();
}

void BackgroundMusic::reportOnce(const QString& kind, const QString& line)
{
    if (m_reported.contains(kind))
        return;
    m_reported.insert(kind);
    Console::writeLine(line);
}
