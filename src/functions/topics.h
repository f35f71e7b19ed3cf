#pragma once

#include <QString>

// Every topic of the event bus, spelt once. Publishers and subscribers name a topic through these
// constants, so the two sides can never drift apart; the literals are the game's own, the
// misspelt "RemvoeViewport" included.
namespace Topic {

// The positioned component for the camera to follow, or none to send it back to the origin.
inline const QString moveCamera = QStringLiteral("MoveCamera");
// A positioned component handed over to the heads-up layer.
inline const QString addViewport = QStringLiteral("AddViewport");
// A positioned component to take off the heads-up layer.
inline const QString removeViewport = QStringLiteral("RemvoeViewport");
// A Direction from the keyboard, for the mole.
inline const QString characterMove = QStringLiteral("CharacterMove");
// The integer 1 from a broken power box, for the mole.
inline const QString addAttackPower = QStringLiteral("AddAttackPower");
// The seconds (a double) that a broken time box adds to the clock.
inline const QString changeLeftTime = QStringLiteral("ChangeLeftTime");
// The mole has reached the bottom; no payload.
inline const QString gameSuccess = QStringLiteral("GameSuccess");
// Show a new main menu; no payload.
inline const QString mainMenu = QStringLiteral("MainMenu");
// Start a new game; no payload.
inline const QString gamePage = QStringLiteral("GamePage");

}
