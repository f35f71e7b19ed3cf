#pragma once

// The one sound switch of the game: off silences the music and every sound effect at once.
// Its position is kept with the records, so the game starts as the player last left it.
namespace SoundSwitch {

bool isOn();
// Remembers the position and applies it at once.
void setOn(bool on);
// Applies the remembered position; the start-up calls it before the first sound.
void applySaved();

}
