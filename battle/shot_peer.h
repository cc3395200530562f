// Shot messages from the host of a network battle applied to this peer's copies: they go
// through the same checks as a shot made here (the type, the fighter slots, the list's limit
// of live shots, finite values).
#pragma once

#include <cstdint>

struct CChara;
struct CShot;

// A fighter slot number that names no fighter (any number of the battle's count or more).
const uint8_t SHOT_PEER_NO_FIGHTER = 0xFF;

// The host's new shot: its copy with the host's serial; owner and target are slots of
// `fighters` (count entries), other numbers none. Null when refused.
CShot* CreatePeerShot(const float* position, const float* direction, float value, uint8_t type, uint8_t owner,
                      uint8_t target, uint16_t serial, CChara* const* fighters, uint8_t count);
// The host launched or ended the shot of that serial: 1 when this peer has its copy.
uint32_t LaunchPeerShot(uint16_t serial);
uint32_t DestroyPeerShot(uint16_t serial);
