// The one place where a bit changes its state: its row, the power level that power bits give,
// the effect a power bit shows and the message that mirrors the change to the peers.
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"

namespace {
enum : uint8_t { BIT_DOCKED = 0, BIT_POWER_A = 11, BIT_POWER_B = 12 };
const uint16_t kDockSound = 34;
const uint16_t kPowerBitEffect = 392;
const uint8_t kBitPointCode = 166, kBitDirectionCode = 146;
const float kPowerTime = 15.0f;
} // namespace

uint32_t CChara::SetBitState(const CkldVector3* at, const CkldVector3* anchor, CChara* bitTarget,
                             uint8_t type, uint8_t index, uint32_t value) {
    if (!bits || index >= bitCount) return 0;
    CCharaBit& b = bits[index];
    // A docked bit given no place starts from where it rests.
    if (at)
        b.position = *at;
    else if (b.type == BIT_DOCKED)
        b.position = b.returnPoint;
    if (anchor) b.homeOffset = *anchor;
    b.target = bitTarget;
    b.type = type;
    b.timer = 0;
    b.value = value;
    const uint8_t slot = uint8_t(EFFECT_SLOT_BIT_FIRST + index);
    if (type == BIT_DOCKED) {
        powerLevel = 0;
        powerTime = 0;
        if (!(value && ReleaseEffectSlot(slot))) {
            const uint8_t copy = PlaySoundFree(kDockSound, 0, 1);
            if (copy != SOUND_NO_COPY) SetSound3D(kDockSound, copy, at ? at : &b.position, 0);
        }
    } else if (type == BIT_POWER_A || type == BIT_POWER_B) {
        powerLevel = uint8_t(index < 2 ? index + 1 : 3);
        powerTime = kPowerTime;
        if (value)
            SpawnEffect(&b.position, &b.direction, 0, kPowerBitEffect, 1, 0.0f,
                        uint8_t(kBitPointCode + index), uint8_t(kBitDirectionCode + index), slot, 1);
    }
    if (value) SendBitState(&b.position, &b.homeOffset, this, bitTarget, type, index);
    return 1;
}
