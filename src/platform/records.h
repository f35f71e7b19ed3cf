#pragma once

#include <QString>
#include <optional>

// The player's best results and the sound switch, kept between runs in an INI file in the
// user's own settings location. A file that is missing, damaged or cannot be written never
// stops the game: the game starts with no record (or keeps this run's records in memory) and
// says so in one console line. A damaged file is kept beside the new one, so nothing the player
// had is lost without a trace.
class Records {
public:
    // How one game ended.
    struct Result {
        bool reachedBottom = false;
        // Seconds of play from the start of the game to its end.
        double seconds = 0.0;
        // The deepest row the mole reached, 0 to 100.
        int depth = 0;
    };

    // Which records a result has just beaten. The first result of all only sets the records:
    // there was nothing to beat. A record set for the first time after that counts as beaten.
    struct News {
        bool fasterTime = false;
        bool deeperDig = false;
        bool any() const { return fasterTime || deeperDig; }
    };

    // The depth a record can hold: the bottom row of the field.
    static constexpr int deepestRow = 100;

    // Reads the records from that file (which need not exist yet).
    explicit Records(const QString& filePath);

    // The records of this user, in their own settings location.
    static Records& instance();
    static QString defaultFilePath();

    // Points these records at another file and reads it.
    void open(const QString& filePath);
    const QString& filePath() const { return m_filePath; }

    std::optional<double> fastestSeconds() const { return m_fastestSeconds; }
    std::optional<int> greatestDepth() const { return m_greatestDepth; }
    bool soundOn() const { return m_soundOn; }

    // Keeps what the result beats and writes the file when anything changed.
    News submit(const Result& result);
    void setSoundOn(bool on);

private:
    void load();
    bool readValues(const QString& filePath, QString* problem);
    // Moves a damaged file out of the way and says where it went.
    QString setDamagedFileAside();
    void save();

    QString m_filePath;
    std::optional<double> m_fastestSeconds;
    std::optional<int> m_greatestDepth;
    bool m_soundOn = true;
    bool m_reportedWriteFailure = false;
};
