/*
 * Keeps the switch position in Records, holds no copy here, and passes it to the music, which
 * takes it inverted, and the effects.
 */
#include "platform/sound_switch.h"

#include "platform/background_music.h"
#include "platform/records.h"
#include "platform/sound_effects.h"

namespace {

void apply(bool on)
{
    BackgroundMusic::instance().setMuted(!on);
    SoundEffects::instance().setEnabled(on);
}

}

namespace SoundSwitch {

bool isOn()
{
    return Records::instance().soundOn();
}

void setOn(bool on)
{
    Records::instance().setSoundOn(on);
    apply(on);
}

void applySaved()
{
    apply(isOn());
}

}
