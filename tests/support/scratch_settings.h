#pragma once

#include <QString>
#include <QTemporaryDir>

// While it exists, the user's settings location is a fresh folder, so that no test reads or
// writes the real player's records. Test programs make one before anything else and keep it to
// the end; the folder goes with it.
class ScratchSettings {
public:
    ScratchSettings();
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;

private:
    QTemporaryDir m_folder;
};

// While it exists, the game's records live in a fresh file of their own (which does not exist
// until something is saved); afterwards they go back to the test program's scratch file.
class ScopedRecordsFile {
public:
    ScopedRecordsFile();
    ~ScopedRecordsFile();
    ScopedRecordsFile(const ScopedRecordsFile&) = delete;
    ScopedRecordsFile& operator=(const ScopedRecordsFile&) = delete;

    QString path() const;

private:
    QTemporaryDir m_folder;
};
