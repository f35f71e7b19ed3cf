// The game itself, with one difference: its block field is chosen instead of drawn, so that a
// scripted run under Xvfb (scripts/screenshots.sh) meets a time box, a power box and a group
// break in its first few presses and the README's screenshots show each of them. Everything
// else (window, screens, sounds, records) is the game's own code.

#include "app/chat_app.h"
#include "game/block_manager_component.h"
#include "game/block_type.h"
#include "platform/chat_settings.h"
#include "platform/sound_switch.h"
#include "platform/startup.h"

#include <QApplication>
#include <QTimer>
#include <array>
#include <cstdio>
#include <memory>

namespace {

// Column index 3 is the mole's (grid x 0). Row 0 holds a time box under it, row 1 a power box,
// rows 2 and 3 one wide group of block1s; below, a mix in which no two touching blocks match.
BlockType kindAt(int column, int row)
{
    if (column == 3 && row == 0)
        return BlockType::item1;
    if (column == 3 && row == 1)
        return BlockType::item2;
    if (row == 2 || (row == 3 && column >= 2))
        return BlockType::block1;
    static constexpr std::array<BlockType, 4> mix { BlockType::block2, BlockType::block3, BlockType::block4,
        BlockType::block5 };
    return mix[size_t((column + 2 * row) % 4)];
}

// The draw that makes selectBlock() pick that kind: the middle of its share of [0, 1).
double drawFor(BlockType kind)
{
    static const std::array<double, blockTypeCount> weights = BlockManagerComponent().blockWeights;
    double low = 0.0;
    for (int index = 0; index < blockTypeIndex(kind); ++index)
        low += weights[size_t(index)];
    return low + weights[size_t(blockTypeIndex(kind))] / 2.0;
}

}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (const QStringList problems = Startup::checkAssets(); !problems.isEmpty()) {
        for (const QString& problem : problems)
            std::fprintf(stderr, "tunnix-screenshot-game: %s\n", qPrintable(problem));
        return 1;
    }
    if (const QString error = Startup::loadAssets(); !error.isEmpty()) {
        std::fprintf(stderr, "tunnix-screenshot-game: %s\n", qPrintable(error));
        return 1;
    }
    SoundSwitch::applySaved();
    auto cell = std::make_shared<int>(0);
    GameDependencies game;
    game.blockDraws = [cell] {
        const int index = (*cell)++ % (BlockManagerComponent::columns * BlockManagerComponent::rows);
        return drawFor(kindAt(index % BlockManagerComponent::columns, index / BlockManagerComponent::columns));
    };
    const auto chatServer = ChatSettings::chatServerUrl();
    if (!std::holds_alternative<QUrl>(chatServer))
        return 1;
    ChatApp app(std::get<QUrl>(chatServer), std::move(game));
    QTimer::singleShot(0, &app, &ChatApp::showWhenReady);
    return application.exec();
}
