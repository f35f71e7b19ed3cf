#include "platform/sound_effects.h"

#include "platform/asset_paths.h"
#include "platform/console.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

struct EffectRule {
    SoundEffect effect;
    const char* fileName;
    // How many starts may sound at once.
    int voices;
    // Starts closer together than this are dropped.
    qint64 shortestGapMs;
};

// One row per effect, in the order of the enumeration. The files are mixed to sit under the
// music at one shared volume (scripts/make_sounds.sh). A hit lasts 70 ms: with a 40 ms gap and
// two voices, fifty presses a second give at most 25 hits a second, never more than two at once.
constexpr std::array<EffectRule, soundEffectCount> rules { {
    { SoundEffect::hit, "hit.wav", 2, 40 },
    { SoundEffect::blockBreak, "break.wav", 3, 40 },
    { SoundEffect::groupBreak, "group_break.wav", 2, 80 },
    { SoundEffect::timeBox, "time_box.wav", 2, 80 },
    { SoundEffect::powerBox, "power_box.wav", 2, 80 },
    { SoundEffect::tick, "tick.wav", 1, 200 },
    { SoundEffect::success, "success.wav", 1, 500 },
    { SoundEffect::timeOut, "time_out.wav", 1, 500 },
    { SoundEffect::click, "click.wav", 2, 40 },
} };

constexpr double effectVolume = 0.8;

const EffectRule& ruleOf(SoundEffect effect)
{
    const int index = static_cast<int>(effect);
    return rules[(index >= 0 && index < soundEffectCount) ? size_t(index) : 0];
}

// A QSoundEffect owned by the application object, so that it goes with it at exit even though
// this voice lives in a process-wide instance.
class QtVoice final : public SoundEffects::Voice {
public:
    explicit QtVoice(QSoundEffect* effect)
        : m_effect(effect) { }
    ~QtVoice() override { delete m_effect.data(); }

    void play(double volume) override
    {
        if (!m_effect || m_effect->status() == QSoundEffect::Error)
            return;
        m_effect->setVolume(float(volume));
        // Starting again from the beginning is what a stolen voice should do.
        m_effect->stop();
        m_effect->play();
    }

    void stop() override
    {
        if (m_effect)
            m_effect->stop();
    }

private:
    QPointer<QSoundEffect> m_effect;
};

class QtSoundBackend final : public SoundEffects::Backend {
public:
    explicit QtSoundBackend(SoundEffects* owner)
        : m_owner(owner) { }

    std::unique_ptr<SoundEffects::Voice> makeVoice(const QString& path) override
    {
        if (!QFileInfo(path).isFile()) {
            m_owner->reportOnce(QStringLiteral("missing ") + path,
                QStringLiteral("sound effects: cannot find %1; the game goes on without that sound").arg(path));
            return nullptr;
        }
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            m_owner->reportOnce(QStringLiteral("no device"),
                QStringLiteral("sound effects: no audio output device; the game goes on without sound effects"));
            return nullptr;
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        auto* effect = new QSoundEffect(app);
        SoundEffects* owner = m_owner;
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [owner, effect, path] {
            if (effect->status() == QSoundEffect::Error) {
                owner->reportOnce(QStringLiteral("bad ") + path,
                    QStringLiteral("sound effects: cannot play %1; the game goes on without that sound").arg(path));
            }
        });
        effect->setSource(QUrl::fromLocalFile(path));
        return std::make_unique<QtVoice>(effect);
    }

private:
    SoundEffects* m_owner;
};

}

SoundEffects& SoundEffects::instance()
{
    static SoundEffects effects;
    return effects;
}

SoundEffects::SoundEffects()
{
    m_timer.start();
}

QString SoundEffects::fileName(SoundEffect effect)
{
    return QString::fromLatin1(ruleOf(effect).fileName);
}

QStringList SoundEffects::fileNames()
{
    QStringList names;
    for (const EffectRule& rule : rules)
        names.append(QString::fromLatin1(rule.fileName));
    return names;
}

SoundEffects::Backend& SoundEffects::backend()
{
    if (!m_backend)
        m_backend = std::make_unique<QtSoundBackend>(this);
    return *m_backend;
}

SoundEffects::Channel& SoundEffects::channel(SoundEffect effect)
{
    const EffectRule& rule = ruleOf(effect);
    Channel& made = m_channels[size_t(static_cast<int>(rule.effect))];
    if (made.made)
        return made;
    made.made = true;
    const QString path = AssetPaths::audio(QString::fromLatin1(rule.fileName));
    for (int index = 0; index < rule.voices; ++index) {
        std::unique_ptr<Voice> voice = backend().makeVoice(path);
        // A file that cannot sound cannot sound on any voice either.
        if (!voice)
            break;
        made.voices.push_back(std::move(voice));
    }
    return made;
}

void SoundEffects::preload()
{
    for (const EffectRule& rule : rules)
        channel(rule.effect);
}

void SoundEffects::play(SoundEffect effect)
{
    if (!m_enabled)
        return;
    Channel& target = channel(effect);
    if (target.voices.empty())
        return;
    const qint64 time = now();
    if (target.lastStart && time - *target.lastStart < ruleOf(effect).shortestGapMs)
        return;
    target.lastStart = time;
    // Round robin: with every voice busy, the one that started longest ago starts again.
    Voice& voice = *target.voices[target.nextVoice];
    target.nextVoice = (target.nextVoice + 1) % target.voices.size();
    voice.play(effectVolume);
}

void SoundEffects::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled)
        stopAll();
}

void SoundEffects::stopAll()
{
    for (Channel& each : m_channels) {
        for (auto& voice : each.voices)
            voice->stop();
    }
}

void SoundEffects::setBackendForTests(std::unique_ptr<Backend> backend)
{
    // The old voices belong to the old backend, so they go first.
    m_channels = {};
    m_backend = std::move(backend);
    m_reported.clear();
}

void SoundEffects::setClockForTests(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

qint64 SoundEffects::now() const
{
    return m_clock ? m_clock() : m_timer.elapsed();
}

void SoundEffects::reportOnce(const QString& kind, const QString& line)
{
    if (m_reported.contains(kind))
        return;
    m_reported.insert(kind);
    Console::writeLine(line);
}
