#include "engine/camera_component.h"
#include "engine/focus_node.h"
#include "engine/game_view.h"
#include "functions/event_bus.h"
#include "game/game_page.h"
#include "game/main_menu_page.h"
#include "game/mole_character.h"
#include "game/picture_sizes.h"
#include "platform/asset_manifest.h"
#include "platform/startup.h"
#include "support/gameplay_support.h"
#include "tunnix_frame.h"

#include <QTest>
#include <gtest/gtest.h>
#include <random>

namespace {

TEST(PictureSizesTest, PlansEveryPictureOfTheManifestButTheOnesCutOrUsedWhole)
{
    QStringList planned;
    for (const PlannedPicture& picture : gamePictureSizes()) {
        EXPECT_TRUE(AssetManifest::images().contains(picture.fileName)) << picture.fileName.toStdString();
        EXPECT_FALSE(planned.contains(picture.fileName)) << "twice: " << picture.fileName.toStdString();
        planned.append(picture.fileName);
    }
    QStringList unplanned;
    for (const QString& name : AssetManifest::images()) {
        if (!planned.contains(name))
            unplanned.append(name);
    }
    unplanned.sort();
    // The icons are drawn at several sizes (the heads-up labels, the records, the rising bonuses)
    // and the chips turned at any angle, so those small pictures are kept whole.
    EXPECT_EQ(unplanned, (QStringList { QStringLiteral("app_icon.png"), QStringLiteral("chip_block1.png"), QStringLiteral("chip_block2.png"), QStringLiteral("chip_block3.png"), QStringLiteral("chip_block4.png"), QStringLiteral("chip_block5.png"), QStringLiteral("chip_item1.png"), QStringLiteral("chip_item2.png"), QStringLiteral("icon_clock.png"), QStringLiteral("icon_depth.png"), QStringLiteral("icon_power.png"), QStringLiteral("menu_button.png"), QStringLiteral("send_icon.png") }));
}

// The game started the way the program starts it, on panes of two sizes: every picture is decoded
// at the size it is then drawn at, none is decoded twice, and no original is left behind.
class PictureSizesPlannedTest : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override
    {
        Images::instance().clear();
        ASSERT_EQ(Startup::startFirstScreen(gamePictureSizes()), QStringList());
        ASSERT_EQ(Startup::finishFirstScreen(), QString());
        view = std::make_unique<GameView>(std::move(ownedRoot), focus);
        view->setLoopRunning(false);
        view->resize(GetParam());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    void TearDown() override
    {
        view.reset();
        // The other tests of this program find every original decoded, as the test set-up left it.
        Images::instance().clear();
        Startup::loadAssets();
    }

    void play(int frames, double dt = 0.05)
    {
        for (int index = 0; index < frames; ++index)
            view->advance(dt, GameView::Paint::now);
    }

    QPointF paneOfWorld(QPointF point) const
    {
        const CameraComponent& camera = *root.camera();
        const QPointF viewport = point - camera.position().toPointF() + camera.resolution().toPointF() / 2.0;
        return camera.viewRect(view->size()).topLeft() + viewport * camera.viewScale(view->size());
    }

    GamePage* startGame()
    {
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, paneOfWorld({ 0.0, 300.0 }).toPoint());
        play(3);
        const std::vector<GamePage*> games = findAll<GamePage>(*root.world());
        return games.size() == 1 ? games.front() : nullptr;
    }

    void leavePopup()
    {
        const CameraComponent& camera = *root.camera();
        const QPointF button = camera.viewRect(view->size()).topLeft() + QPointF(960.0, 840.0) * camera.viewScale(view->size());
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, button.toPoint());
        play(3);
    }

    MusicRecorder music;
    // The draws of the next game's block field.
    BlockManagerComponent::RandomSource draws = seededDraws(3);
    std::unique_ptr<TunnixFrame> ownedRoot = std::make_unique<TunnixFrame>(std::make_unique<TunnixCamera>(),
        std::make_unique<TunnixWorld>(GameDependencies { [this] { return draws(); }, &music.owner }));
    // The view takes the root over and ends it.
    TunnixFrame& root = *ownedRoot;
    FocusNode focus;
    std::unique_ptr<GameView> view;
};

TEST_P(PictureSizesPlannedTest, AWholeSessionDrawsEveryPictureAtItsPlannedSize)
{
    Images& images = Images::instance();
    const QString background = QStringLiteral("game_background.png");
    // While the title is held, the others are decoded but not the game's background.
    play(1);
    EXPECT_TRUE(QTest::qWaitFor([&images] { return !images.isDecoding(); }, 20'000));
    EXPECT_FALSE(images.holds(background));
    play(50);
    ASSERT_FALSE(findAll<MainMenuPage>(*root.world()).empty());
    // The menu has it decoded and packed, ready for a game; nothing of it is unpacked.
    EXPECT_TRUE(QTest::qWaitFor([&images] { return !images.isDecoding(); }, 20'000));
    ASSERT_TRUE(images.holds(background));
    EXPECT_NE(images.load(background)->packed(), nullptr);
    EXPECT_EQ(images.load(background)->scaledCopies(), 0u);

    // A game of random blocks, dug for a while, that runs out of time.
    {
        GamePage* game = startGame();
        ASSERT_TRUE(game);
        EventBus::instance().publish(QStringLiteral("AddAttackPower"), 20);
        const Qt::Key arrows[] = { Qt::Key_Down, Qt::Key_Left, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up };
        for (int index = 0; index < 150; ++index) {
            if (index % 3 == 0)
                QTest::keyClick(view.get(), arrows[(index / 3) % 5]);
            play(1);
        }
        play(1, 1000.0);
        ASSERT_TRUE(game->isGameOver);
        play(3);
        leavePopup();
    }
    // A game of one kind of block, which breaks all at once: the mole falls to the bottom.
    {
        draws = layoutDraws(rowsLayout({}, BlockType::block1));
        GamePage* game = startGame();
        ASSERT_TRUE(game);
        play(20);
        EventBus::instance().publish(QStringLiteral("AddAttackPower"), 20);
        QTest::keyClick(view.get(), Qt::Key_Down);
        for (int index = 0; index < 600 && !game->moleCharacter->isSuccess; ++index)
            play(1);
        ASSERT_TRUE(game->moleCharacter->isSuccess);
        play(3);
        leavePopup();
    }
    ASSERT_FALSE(findAll<MainMenuPage>(*root.world()).empty());

    // The pictures this session never drew (the speaker switched off, say) are handed over
    // through the event loop once decoded.
    EXPECT_TRUE(QTest::qWaitFor([&images] { return !images.isDecoding(); }, 20'000));
    EXPECT_EQ(images.decodedAgainCount(), 0) << "a picture was drawn at a size its plan did not give";
    // Only the pictures without a plan keep their originals: the button's nine tiles are cut from
    // its original, the icons are handed to the window and the chat panel whole, and the small
    // feedback pictures are drawn at several sizes or turned.
    QStringList planned;
    for (const PlannedPicture& picture : gamePictureSizes())
        planned.append(picture.fileName);
    const QStringList kept = images.keptOriginals();
    for (const QString& name : kept)
        EXPECT_FALSE(planned.contains(name)) << "original kept: " << name.toStdString();
    for (const char* whole : { "app_icon.png", "menu_button.png", "send_icon.png" })
        EXPECT_TRUE(kept.contains(QString::fromLatin1(whole))) << whole;
    // The title shows once a run: once its screen has gone the cache holds no copy of it (its
    // original went with its first drawn copy, as for every planned picture).
    EXPECT_FALSE(images.holds(QStringLiteral("title.png")));
}

INSTANTIATE_TEST_SUITE_P(Panes, PictureSizesPlannedTest, ::testing::Values(QSize(1560, 1080), QSize(1200, 500)),
    [](const ::testing::TestParamInfo<QSize>& info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });

}
