#pragma once

#include "platform/sound_effects.h"

#include <QString>
#include <QStringList>
#include <vector>

// Stands in for the sound card while it exists: every start and stop of a sound effect is
// written down, and the effects' clock is the one the test drives.
class ScopedSoundRecorder {
public:
    struct Start {
        QString file;
        int voice = 0;
        double volume = 0.0;
        qint64 atMs = 0;
    };

    ScopedSoundRecorder();
    ~ScopedSoundRecorder();
    ScopedSoundRecorder(const ScopedSoundRecorder&) = delete;
    ScopedSoundRecorder& operator=(const ScopedSoundRecorder&) = delete;

    // The file names of the starts, in order ("hit.wav", "break.wav", ...).
    QStringList played() const;
    int count(const QString& file) const;
    void clear() { starts.clear(); }

    std::vector<Start> starts;
    int stops = 0;
    // Voices made, one per backend request.
    int voicesMade = 0;
    // The clock, in milliseconds. Unless a test sets it to 0, every reading moves it on by a
    // second, so that no two starts are ever close enough to be dropped.
    qint64 nowMs = 0;
    qint64 advancePerReadingMs = 1000;
};

// The silent sound card of every test program: it plays nothing and reports nothing.
void installSilentSoundEffects();
