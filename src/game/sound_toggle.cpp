/*
 * Keeps a speaker icon in step with SoundSwitch, which holds the on or off state; the toggle
 * stores no copy of it. Loading, refreshing and tapping each read the switch, so a change made
 * elsewhere shows once refresh is called.
 */
#include "game/sound_toggle.h"

#include "engine/images.h"
#include "engine/sprite_component.h"
#include "platform/sound_effects.h"
#include "platform/sound_switch.h"

namespace {

QString iconName(bool on)
{
    return on ? QStringLiteral("sound_on.png") : QStringLiteral("sound_off.png");
}

}

SoundToggle::SoundToggle(Vector2 position)
    : PositionComponent(position, { side, side }, Anchor::center)
{
}

void SoundToggle::onLoad()
{
    m_icon = add(std::make_unique<SpriteComponent>(Images::instance().load(iconName(SoundSwitch::isOn())), Vector2 {},
        Vector2 { side, side }));
}

void SoundToggle::refresh()
{
    // Null until onLoad has run; skipping is enough then, as onLoad reads the switch itself.
    if (m_icon)
        m_icon->setSprite(Images::instance().load(iconName(SoundSwitch::isOn())));
}

void SoundToggle::onTapUp()
{
    const bool on = !SoundSwitch::isOn();
    SoundSwitch::setOn(on);
    // Switched on, the click says so; switched off, silence is the answer.
    if (on)
        SoundEffects::instance().play(SoundEffect::click);
    refresh();
}
