#include "game/picture_sizes.h"

#include "game/block_type.h"
#include "game/controls_hint.h"
#include "game/game_popup.h"
#include "game/gui_time_component.h"
#include "game/sound_toggle.h"

std::vector<PlannedPicture> gamePictureSizes()
{
    const QSizeF screen(1920.0, 1080.0);
    const QSizeF cell(160.0, 160.0);
    std::vector<PlannedPicture> sizes {
        { QStringLiteral("title.png"), screen },
        { QStringLiteral("main_page_background.png"), screen },
        // The camera shows a quarter of it at a time: kept packed, unpacked where it is on screen.
        // It is decoded once the menu shows (see MainMenuPage), not while the title is held.
        { QStringLiteral("game_background.png"), { 1920.0, 4257.0 }, true, true },
        { QStringLiteral("time.png"), { 400.0, 200.0 } },
        { QStringLiteral("dot.png"), { GuITimerComponent::dotSize, GuITimerComponent::dotSize } },
    };
    for (int index = 0; index < blockTypeCount; ++index)
        sizes.push_back({ blockImageName(*blockTypeAt(index)), cell });
    for (const char* pose : { "front", "left", "right", "dig", "jump" })
        sizes.push_back({ QStringLiteral("mole_character_%1.png").arg(QLatin1String(pose)), cell });
    const QSizeF digit(GuITimerComponent::digitSize, GuITimerComponent::digitSize);
    for (int number = 0; number <= 9; ++number)
        sizes.push_back({ QString::number(number) + QStringLiteral(".png"), digit });
    sizes.push_back({ QStringLiteral("minus.png"), { GuITimerComponent::minusSize, GuITimerComponent::minusSize } });
    const QSizeF hint(ControlsHint::pictureSize.x, ControlsHint::pictureSize.y);
    sizes.push_back({ QStringLiteral("controls_hint.png"), hint });
    for (const char* state : { "sound_on.png", "sound_off.png" })
        sizes.push_back({ QString::fromLatin1(state), { SoundToggle::side, SoundToggle::side } });
    // The result picture keeps the popup's proportions at a height of 960, as the popup draws it.
    // Each is decoded when its popup shows, and let go when the popup has gone: one of them is
    // seen once a game, for a few seconds.
    const float pictureWidth = float(960.0 * (double(GamePopup::popupWidth) / double(GamePopup::popupHeight)));
    for (const char* result : { "game_over.png", "game_success.png" })
        sizes.push_back({ QString::fromLatin1(result), { pictureWidth, 960.0 }, true });
    return sizes;
}
