#include "game/gui_time_component.h"

#include "engine/sprite_component.h"

namespace {

struct CharacterPlace {
    float side;
    float top;
};

CharacterPlace placeOf(QChar character)
{
    if (character == QLatin1Char('.'))
        return { GuITimerComponent::dotSize, GuITimerComponent::dotTop };
    if (character == QLatin1Char('-'))
        return { GuITimerComponent::minusSize, GuITimerComponent::minusTop };
    return { GuITimerComponent::digitSize, 0.0f };
}

}

void GuITimerComponent::onLoad()
{
    loadImage();
}

void GuITimerComponent::loadImage()
{
    Images& images = Images::instance();
    for (int digit = 0; digit <= 9; ++digit) {
        const QString key = QString::number(digit);
        numberSprites[key] = images.load(key + QStringLiteral(".png"));
    }
    numberSprites[QStringLiteral(".")] = images.load(QStringLiteral("dot.png"));
    // Without its sign a negative number would read as a wrong positive one: the depth of a mole
    // jumping above the field is -1.1, not 1.1.
    numberSprites[QStringLiteral("-")] = images.load(QStringLiteral("minus.png"));
}

QString GuITimerComponent::formatNumber(double value)
{
    QString text = QString::number(value, 'f', 1);
    // A value that rounds to zero has no sign to show: -0.04 reads as 0.0, like 0.04 does.
    if (text == QStringLiteral("-0.0"))
        text = QStringLiteral("0.0");
    return text;
}

void GuITimerComponent::renderNumber(double value)
{
    const QString text = formatNumber(value);
    if (text == formatNumber(lastNumber))
        return;
    lastNumber = value;
    // Images load synchronously, so a display asked to show a number before it has been loaded
    // fetches its pictures now instead of showing an incomplete row until the text next changes.
    if (numberSprites.empty())
        loadImage();
    if (numberRow)
        numberRow->removeFromParent();
    numberRow = add(std::make_unique<PositionComponent>());

    float x = 0.0f;
    for (const QChar character : text) {
        const auto found = numberSprites.find(QString(character));
        if (found == numberSprites.end())
            continue;
        const CharacterPlace place = placeOf(character);
        numberRow->add(std::make_unique<SpriteComponent>(found->second, Vector2 { x, place.top },
            Vector2 { place.side, place.side }));
        x += place.side;
    }
}
