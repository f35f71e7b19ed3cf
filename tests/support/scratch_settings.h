#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the user's settings location at a fresh folder for the whole test program, so that no
// test reads or writes the real player's records. Test programs call it before anything else.
void useScratchSettings();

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
