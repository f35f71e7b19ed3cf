/*
 * Checks that the manifest's image list names a picture for each digit, 0.png to 9.png, and six
 * further files, so losing one fails a test.
 */
#include "platform/asset_manifest.h"

#include <gtest/gtest.h>

namespace {

TEST(AssetManifestTest, ListsEveryDigitAndTheFilesTheGameShows)
{
    const QStringList& images = AssetManifest::images();
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_TRUE(images.contains(QString::number(digit) + QStringLiteral(".png")));
    for (const char* name :
        { "title.png", "game_background.png", "mole_character_jump.png", "blue_box.png", "dot.png", "minus.png" })
        EXPECT_TRUE(images.contains(QString::fromLatin1(name))) << name;
}

}
