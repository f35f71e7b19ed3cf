#include "game/clock_alarm.h"

#include "engine/game.h"
#include "engine/pixmap_drawing.h"
#include "game/gui_time_component.h"
#include "platform/sound_effects.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <limits>

namespace {

const QColor alarmRed(0xFF, 0x3B, 0x30);
// The glow spreads a little around the widest clock text ("60.0", 240 x 70 from (400, 50)).
const QRectF glowRect(370.0, 20.0, 300.0, 130.0);

// A picture in red: the white face takes the colour, the dark outline stays dark, and the
// transparent parts stay transparent.
QImage inRed(QImage picture)
{
    if (picture.isNull())
        return picture;
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(image.rect(), alarmRed);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, picture);
    painter.end();
    return image;
}

// The character in red. The digits are decoded at the size they are drawn at and keep no
// original, so the red copy is made from the white one at each size it is drawn at.
SpritePtr redVersion(const SpritePtr& original)
{
    if (!original || original->isNull())
        return original;
    // Same name: it is the same character, only in another colour.
    return std::make_shared<const Sprite>(original->name(), original, &inRed);
}

// A soft red oval, strongest in the middle and fading to nothing at its edge.
SpritePtr glowPicture()
{
    QImage image(glowRect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QRadialGradient gradient(QPointF(image.width() / 2.0, image.width() / 2.0), image.width() / 2.0);
    QColor centre = alarmRed;
    centre.setAlphaF(0.55f);
    QColor edge = alarmRed;
    edge.setAlpha(0);
    gradient.setColorAt(0.0, centre);
    gradient.setColorAt(1.0, edge);
    // Squeezed from a circle to the clock's wide, low shape.
    painter.scale(1.0, double(image.height()) / double(image.width()));
    painter.fillRect(QRectF(0, 0, image.width(), image.width()), gradient);
    painter.end();
    return std::make_shared<const Sprite>(QStringLiteral("clock_glow"), std::move(image));
}

}

ClockAlarm::ClockAlarm(GuITimerComponent* display)
    : PositionComponent({}, { 1920.0f, 200.0f })
    , m_display(display)
{
    setPriority(hudPriority);
}

void ClockAlarm::show(double leftTime)
{
    const bool warning = leftTime > 0.0 && leftTime <= warningSeconds;
    // One tick as each of the last ten seconds begins: the count of seconds begun (10 from
    // 9.99 left, 1 from 0.99 left) drops. However long a frame, it ticks once.
    const int secondsBegun = warning ? int(std::ceil(leftTime)) : 0;
    if (warning && (!m_secondsBegun || secondsBegun < *m_secondsBegun))
        SoundEffects::instance().play(SoundEffect::tick);
    m_secondsBegun = warning ? std::optional<int>(secondsBegun) : std::nullopt;
    setWarning(warning);
    // Brightest just as a second begins (9.99 left), dark as it ends (9.0 left).
    double glow = warning ? leftTime - std::floor(leftTime) : 0.0;
    if (warning && glow == 0.0)
        glow = 1.0;
    setGlow(glow);
}

void ClockAlarm::stop()
{
    setGlow(0.0);
}

void ClockAlarm::setGlow(double glow)
{
    if (glow == m_glow)
        return;
    m_glow = glow;
    markChanged();
}

void ClockAlarm::setWarning(bool warning)
{
    if (warning == m_warning)
        return;
    m_warning = warning;
    if (!m_display)
        return;
    if (warning) {
        if (m_display->numberSprites.empty())
            m_display->loadImage();
        for (auto& [character, picture] : m_display->numberSprites)
            picture = redVersion(picture);
    } else {
        m_display->loadImage();
    }
    // The next renderNumber, later in this frame, builds the row again with the new pictures:
    // no value's text equals that of NaN.
    m_display->lastNumber = std::numeric_limits<double>::quiet_NaN();
}

QRectF ClockAlarm::paintBounds() const
{
    return m_glow > 0.0 ? glowRect : QRectF();
}

void ClockAlarm::render(QPainter& painter)
{
    if (m_glow <= 0.0)
        return;
    // The glow is painted once, then only blitted at the pulse's opacity.
    static const SpritePtr glow = glowPicture();
    const QRectF clip = game() ? game()->deviceClip() : QRectF();
    drawScaledPixmap(painter, glowRect, m_glow, clip,
        [](QSize pixels) -> const QPixmap& { return glow->pixmapAt(pixels); });
}
