/*
 * Fades a fixed picture in and out by its age, and keeps one process-wide flag saying whether it
 * was shown.
 */
#include "game/controls_hint.h"

#include <algorithm>

namespace {

bool& shownFlag()
{
    static bool shown = false;
    return shown;
}

}

ControlsHint::ControlsHint()
    : SpriteComponent(Images::instance().load(QStringLiteral("controls_hint.png")), place, pictureSize)
{
    setOpacity(0.0);
}

bool ControlsHint::shownThisRun()
{
    return shownFlag();
}

void ControlsHint::markShown()
{
    shownFlag() = true;
}

void ControlsHint::forgetShownForTests()
{
    shownFlag() = false;
}

void ControlsHint::update(double dt)
{
    m_age += dt;
    const double fadingIn = m_age / fadeInSeconds;
    // The smaller ramp wins: 0.5 at 0.15 s while fading in, and 0.5 again at 4.7 s while fading
    // out.
    const double fadingOut = (shownSeconds - m_age) / fadeOutSeconds;
    setOpacity(std::clamp(std::min(fadingIn, fadingOut), 0.0, 1.0));
}
