// The receiving side of the host's shot messages.
#include "battle/shot_peer.h"
#include "battle/shot_list.h"

#include <cmath>

namespace {
CChara* Slot(CChara* const* fighters, uint8_t count, uint8_t n) {
    return fighters && n < count ? fighters[n] : nullptr;
}
} // namespace

CShot* CreatePeerShot(const float* position, const float* direction, float value, uint8_t type, uint8_t owner,
                      uint8_t target, uint16_t serial, CChara* const* fighters, uint8_t count) {
    if (!position || !direction) return nullptr;
    const CkldVector3 at = CkldVector3::Make(position[0], position[1], position[2]);
    CkldVector3 dir = CkldVector3::Make(direction[0], direction[1], direction[2]);
    // The host sends a beam's direction at its full length; this peer's set-up scales it again.
    const tag_KLDSHOTPARAM* row = GetShotParam(type);
    if (row && row->category == SHOT_CAT_BEAM && std::isfinite(dir.LengthSq())) dir = dir.Normalized();
    // The host's serial, never the automatic one.
    if (serial == 0xFFFF) return nullptr;
    return CreateShot(&at, &dir, value, type, Slot(fighters, count, owner), Slot(fighters, count, target),
                      serial);
}

uint32_t LaunchPeerShot(uint16_t serial) {
    CShot* s = FindShotBySerial(serial);
    if (!s) return 0;
    s->Launch();
    return 1;
}

uint32_t DestroyPeerShot(uint16_t serial) {
    CShot* s = FindShotBySerial(serial);
    if (!s) return 0;
    s->Destroy();
    return 1;
}
