#pragma once

#include "engine/position_component.h"
#include "functions/topics.h"

#include <QString>

// The result of a game on the heads-up layer: a large result picture and a button that leads
// back to the main menu. Its users hand it to the camera with "AddViewport"; only its own button
// removes it.
class GamePopup : public PositionComponent {
public:
    static constexpr int popupPriority = 10;
    static constexpr float popupWidth = 1920.0f;
    static constexpr float popupHeight = 1080.0f;

    explicit GamePopup(QString imageName);

    // File name of the result picture in the image folder.
    QString imageName;
    QString buttonText = QStringLiteral("다시하기");
    // The topic the button publishes.
    QString nextPage = Topic::mainMenu;

    // Takes the popup off the heads-up layer and announces nextPage; a second release before the
    // removal has happened announces nothing more.
    void leave();

protected:
    void onLoad() override;
    // The image cache lets go of the result picture; the popup's own sprite goes with the popup.
    void onRemove() override;
};
