// The parts of the resource catalogue a battle needs without a device: its sounds, its effect
// definitions (unbound: the fighters need their numbers, not their pictures) and its skinned
// models, loaded into their slots from the open packs.
#pragma once

void LoadCatalogueSoundsAndEffects();
