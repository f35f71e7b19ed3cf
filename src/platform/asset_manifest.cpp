/*
 * Supplies the asset file names, bare and without folders, for callers to turn into paths. Each
 * list is a function-local static, built on the first call and returned by reference after that,
 * so the reference holds until the statics are destroyed at exit and repeated calls build nothing.
 */
#include "platform/asset_manifest.h"

#include "platform/sound_effects.h"

namespace AssetManifest {

const QStringList& images()
{
    // The lambda runs once, so the names made in its loops can be appended before the list becomes
    // const.
    static const QStringList list = [] {
        QStringList names {
            QStringLiteral("title.png"),
            QStringLiteral("main_page_background.png"),
            QStringLiteral("game_background.png"),
            QStringLiteral("game_block1.png"),
            QStringLiteral("game_block2.png"),
            QStringLiteral("game_block3.png"),
            QStringLiteral("game_block4.png"),
            QStringLiteral("game_block5.png"),
            QStringLiteral("item_box.png"),
            QStringLiteral("blue_box.png"),
            QStringLiteral("mole_character_front.png"),
            QStringLiteral("mole_character_left.png"),
            QStringLiteral("mole_character_right.png"),
            QStringLiteral("mole_character_dig.png"),
            QStringLiteral("mole_character_jump.png"),
            QStringLiteral("dot.png"),
            QStringLiteral("minus.png"),
            QStringLiteral("time.png"),
            QStringLiteral("game_over.png"),
            QStringLiteral("game_success.png"),
            QStringLiteral("menu_button.png"),
            appIconImage,
            sendIconImage,
            QStringLiteral("icon_depth.png"),
            QStringLiteral("icon_power.png"),
            QStringLiteral("icon_clock.png"),
            QStringLiteral("sound_on.png"),
            QStringLiteral("sound_off.png"),
            QStringLiteral("controls_hint.png"),
        };
        // Gives seven names, from chip_block1.png to chip_item2.png. A new kind has to be added
        // here as well as on disk, or a check that walks this list will not look for it.
        for (const char* kind : { "block1", "block2", "block3", "block4", "block5", "item1", "item2" })
            names.append(QStringLiteral("chip_%1.png").arg(QLatin1String(kind)));
        for (int digit = 0; digit <= 9; ++digit)
            names.append(QString::number(digit) + QStringLiteral(".png"));
        return names;
    }();
    return list;
}

const QStringList& firstScreenImages()
{
    // These three names are in images() too, so code that handles both lists meets them twice.
    static const QStringList list { QStringLiteral("title.png"), appIconImage, sendIconImage };
    return list;
}

const QStringList& audio()
{
    // The effect names are taken from SoundEffects, not repeated here, so whatever fileNames()
    // returns on the first call is listed after the music without an edit to this function.
    static const QStringList list = QStringList { musicFile } + SoundEffects::fileNames();
    return list;
}

const QStringList& fonts()
{
    static const QStringList list { gameFontFile, chatFontFile };
    return list;
}

}
