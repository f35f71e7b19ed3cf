#include "game/game_page.h"
#include "game/game_popup.h"
#include "game/main_menu_page.h"
#include "game/mole_character.h"
#include "support/gameplay_support.h"
#include "tunnix_frame.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <typeinfo>

namespace {

constexpr int games = 200;
// Resident memory is compared from the end of the warm-up on: the first games fill the image
// caches and the allocator's pools, which is growth that stops.
constexpr int warmUpGames = 20;
constexpr int middleGame = 100;
// Over the 180 games after the warm-up a leak of 25 KB a game would already exceed this; the
// growth measured on a healthy build is well under 1 MiB.
constexpr long long rssToleranceKiB = 4 * 1024;

// AddressSanitizer holds freed memory back in quarantine, so resident memory grows under it
// whatever the game does; the subscription and component checks still run there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentMemoryIsMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool residentMemoryIsMeaningful = false;
#else
constexpr bool residentMemoryIsMeaningful = true;
#endif
#else
constexpr bool residentMemoryIsMeaningful = true;
#endif

// Stands in for the sound card and, unlike a recorder, keeps nothing per call: the soak
// measures the game's memory, not the test's.
class SilentMusic final : public BackgroundMusic::Backend {
public:
    void play(const QString& path, double volume, bool loop) override
    {
        (void)path;
        (void)volume;
        (void)loop;
    }
    void stop() override { }
};

std::optional<long long> residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return std::nullopt;
}

// The middle column is all power boxes: the first dig breaks the whole column as one group, and
// the mole falls straight to the bottom.
BlockType powerBoxColumn(int column, int row)
{
    (void)row;
    return column == 3 ? BlockType::item2 : BlockType::block3;
}

enum class Outcome { success,
    timeOut };

// The four kinds of game, played in turn (see the test).
constexpr int kindsOfGame = 4;
using Tally = std::array<std::array<int, 2>, kindsOfGame>;

QString describe(const Tally& tally)
{
    QStringList kinds;
    for (int kind = 0; kind < kindsOfGame; ++kind)
        kinds.append(QStringLiteral("kind %1: %2 successes, %3 time-outs").arg(kind).arg(tally[size_t(kind)][0]).arg(tally[size_t(kind)][1]));
    return kinds.join(QStringLiteral("; "));
}

// The real game root played over and over the way a player would, with frames of chosen
// lengths (large ones where nothing but the clock matters), drawn now and then into a pane.
class SoakTest : public ::testing::Test {
protected:
    void render()
    {
        QPainter painter(&pane);
        painter.fillRect(pane.rect(), QColor(20, 12, 8));
        frame.render(painter, canvas);
    }

    void tap(QPointF canvasPoint)
    {
        render();
        frame.tapDown(canvasPoint);
        frame.tapUp(canvasPoint);
    }

    QPointF canvasOfViewport(QPointF point) const
    {
        return frame.camera()->viewRect(canvas).topLeft() + point * frame.camera()->viewScale(canvas);
    }

    template<typename Screen>
    Screen* shown() const
    {
        for (const auto& child : frame.world()->children()) {
            if (typeid(*child) == typeid(Screen) && !child->isRemoving())
                return static_cast<Screen*>(child.get());
        }
        return nullptr;
    }

    void press(std::uint64_t key)
    {
        frame.onKeyEvent({ KeyEventKind::down, key });
        frame.onKeyEvent({ KeyEventKind::up, key });
    }

    static bool standing(const MoleCharacter& mole)
    {
        return double(mole.position().y) == mole.groundY && mole.velocity.y == 0.0f;
    }

    // Starts a game with the menu's start button (every other game) or by announcing the game
    // screen on the bus, which is what the button does.
    GamePage* startGame(int number)
    {
        if (number % 2 == 0) {
            const float menuButtonY = 300.0f;
            const QPointF viewportPoint = QPointF(0.0, menuButtonY) - frame.camera()->position().toPointF()
                + QPointF(TunnixCamera::viewWidth / 2.0, TunnixCamera::viewHeight / 2.0);
            tap(canvasOfViewport(viewportPoint));
        } else {
            EventBus::instance().publish(QStringLiteral("GamePage"));
        }
        frame.step(0.0);
        frame.step(0.0);
        return shown<GamePage>();
    }

    // Random arrows with short frames, then one frame longer than the clock.
    Outcome playUntilTimeOut(GamePage& game)
    {
        const int presses = std::uniform_int_distribution<int>(10, 60)(random);
        for (int index = 0; index < presses && !game.isGameOver; ++index) {
            static constexpr std::array<std::uint64_t, 4> arrows { LogicalKey::arrowDown, LogicalKey::arrowLeft,
                LogicalKey::arrowRight, LogicalKey::arrowUp };
            press(arrows[size_t(std::uniform_int_distribution<int>(0, 3)(random))]);
            frame.step(0.1);
            if (index % 2 == 0)
                render();
        }
        frame.step(1000.0);
        return game.moleCharacter->isSuccess ? Outcome::success : Outcome::timeOut;
    }

    // Digs whenever the mole stands, until the bottom or the end of the clock.
    Outcome digToTheBottom(GamePage& game)
    {
        MoleCharacter& mole = *game.moleCharacter;
        for (int step = 0; step < 5000 && !mole.isSuccess && !game.isGameOver; ++step) {
            if (standing(mole))
                press(LogicalKey::arrowDown);
            frame.step(0.1);
            if (step % 4 == 0)
                render();
        }
        return mole.isSuccess ? Outcome::success : Outcome::timeOut;
    }

    // Leaves the result through the popup's button, which is the only way back to the menu.
    ::testing::AssertionResult leaveThroughPopup()
    {
        frame.step(0.0);
        const auto popups = findAll<GamePopup>(frame.camera()->viewport());
        if (popups.size() != 1)
            return ::testing::AssertionFailure() << popups.size() << " popups are shown";
        tap(canvasOfViewport({ 960.0, 840.0 }));
        frame.step(0.0);
        frame.step(0.0);
        render();
        if (shown<GamePage>() || !shown<MainMenuPage>())
            return ::testing::AssertionFailure() << "the popup's button did not lead back to the menu";
        return ::testing::AssertionSuccess();
    }

    // Only the camera and the world are still subscribed, once each, and the tree is back to
    // the size it had with the first main menu.
    ::testing::AssertionResult nothingLeftBehind(int baselineComponents) const
    {
        const QSet<QString> frameTopics { QStringLiteral("MoveCamera"), QStringLiteral("AddViewport"),
            QStringLiteral("RemvoeViewport"), QStringLiteral("MainMenu"), QStringLiteral("GamePage") };
        QSet<QString> topics;
        for (const auto& [topic, callbacks] : EventBus::instance().subscriptions()) {
            topics.insert(topic);
            if (callbacks.size() != 1)
                return ::testing::AssertionFailure() << topic.toStdString() << " has " << callbacks.size() << " subscribers";
        }
        if (topics != frameTopics)
            return ::testing::AssertionFailure() << EventBus::instance().topicCount() << " topics are subscribed";
        if (frame.componentCount() != baselineComponents)
            return ::testing::AssertionFailure()
                << frame.componentCount() << " components instead of " << baselineComponents;
        return ::testing::AssertionSuccess();
    }

    std::mt19937_64 random { 20240603 };
    BackgroundMusic music { std::make_unique<SilentMusic>() };
    // The draws of the next game's field, set before each game starts.
    BlockManagerComponent::RandomSource draws = seededDraws(1);
    TunnixFrame frame { std::make_unique<TunnixCamera>(),
        std::make_unique<TunnixWorld>(GameDependencies { [this] { return draws(); }, &music }) };
    QSizeF canvas { 1560.0, 1080.0 };
    QImage pane { canvas.toSize(), QImage::Format_ARGB32_Premultiplied };
};

TEST_F(SoakTest, TwoHundredGamesInARowLeaveNoSubscriptionsComponentsOrMemoryBehind)
{
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; step < 100 && !shown<MainMenuPage>(); ++step)
        frame.step(0.05);
    frame.step(0.0);
    render();
    ASSERT_NE(shown<MainMenuPage>(), nullptr);
    const int baseline = frame.componentCount();
    ASSERT_TRUE(nothingLeftBehind(baseline));

    Tally outcomes {};
    QStringList unexpected;
    std::optional<long long> rssAfterWarmUp;
    std::optional<long long> rssAfterMiddle;
    std::optional<long long> rssAtEnd;
    for (int number = 1; number <= games; ++number) {
        // Four kinds of game in turn: random play on a seeded field that ends by time-out, the
        // power-box column that ends at the bottom, hard digging on a seeded field with a large
        // attack power, and random play again on another seed.
        const int kind = number % kindsOfGame;
        draws = kind == 1 ? layoutDraws(powerBoxColumn) : seededDraws(random());
        GamePage* game = startGame(number);
        ASSERT_NE(game, nullptr) << "game " << number;
        if (kind == 2)
            EventBus::instance().publish(QStringLiteral("AddAttackPower"), 1000);
        const Outcome outcome = kind == 1 || kind == 2 ? digToTheBottom(*game) : playUntilTimeOut(*game);
        outcomes[size_t(kind)][outcome == Outcome::success ? 0 : 1] += 1;
        if ((outcome == Outcome::success) != (kind == 1 || kind == 2))
            unexpected.append(QString::number(number));
        ASSERT_TRUE(leaveThroughPopup()) << "game " << number;
        ASSERT_TRUE(nothingLeftBehind(baseline)) << "after game " << number;

        if (number == warmUpGames)
            rssAfterWarmUp = residentKiB();
        if (number == middleGame)
            rssAfterMiddle = residentKiB();
        if (number == games)
            rssAtEnd = residentKiB();
    }
    // The power-box column and the digging with a power of 1000 reach the bottom every time; the
    // random presses never get there before the clock runs out.
    const Tally expected { { { 0, games / kindsOfGame }, { games / kindsOfGame, 0 }, { games / kindsOfGame, 0 },
        { 0, games / kindsOfGame } } };
    EXPECT_EQ(outcomes, expected) << describe(outcomes).toStdString() << "; unexpected in games "
                                  << unexpected.join(QStringLiteral(", ")).toStdString();

    std::printf("[ soak     ] games=%d %s components=%d seconds=%.1f\n", games, qPrintable(describe(outcomes)), baseline,
        double(clock.elapsed()) / 1000.0);
    if (!rssAfterWarmUp || !rssAfterMiddle || !rssAtEnd)
        GTEST_SKIP() << "no /proc/self/status here, so resident memory cannot be read";
    std::printf("[ soak     ] rss_kib game_%d=%lld game_%d=%lld game_%d=%lld growth_after_warm_up_kib=%lld\n", warmUpGames,
        *rssAfterWarmUp, middleGame, *rssAfterMiddle, games, *rssAtEnd, *rssAtEnd - *rssAfterWarmUp);
    std::fflush(stdout);
    if (!residentMemoryIsMeaningful)
        GTEST_SKIP() << "built with AddressSanitizer, whose quarantine makes resident memory grow by design";
    EXPECT_LE(*rssAtEnd - *rssAfterWarmUp, rssToleranceKiB)
        << "resident memory grew from " << *rssAfterWarmUp << " KiB after game " << warmUpGames << " to " << *rssAtEnd
        << " KiB after game " << games;
}

}
