// Remote weapons on the pad: the waiting attack objects launched by the skill modifier with the
// melee or shot button (one, or on a quick second press all that wait), and the stationed bits
// sent at the target.
#include "battle/shot_list.h"
#include "engine/math/matrix.h"
#include "fighter/player_chara.h"
#include "fighter/player_pad.h"
#include "platform/sys/sys.h"

namespace {
const uint16_t kLaunchSound = 24, kRemoteSound = 25;
const uint8_t kLaunchVoice = 24, kRemoteVoice = 25;
const uint8_t kStationedBit = 4, kSentBit = 9;
const float kSecondPress = 0.17f;

bool Stunned(const CChara* f) {
    return f->state == CHARA_DOWN || f->state == CHARA_BLOWN_AWAY || f->state == CHARA_HIT_STUN;
}

const CkldVector3* Muzzle(const CChara* f) {
    return f->attachPointPositions && f->attachPointCount ? &f->attachPointPositions[0] : &f->position;
}

// Launches every waiting shot from slot i on; a shot that reports it is done leaves its slot
// (always, when `always` is set).
void LaunchFrom(CChara* f, uint32_t i, bool always) {
    for (uint32_t j = i; j < CHARA_SHOT_SLOTS; ++j) {
        if (!f->shots[j]) continue;
        if (f->shots[j]->Launch() || always) f->shots[j] = nullptr;
    }
}

// 1 when the shot in slot i was triggered.
uint32_t TriggerShot(CChara* f, const CPad& pad, uint32_t i) {
    const bool melee = pad.Held(PAD_SKILL) && pad.Pressed(PAD_MELEE);
    switch (f->shots[i]->GetType()) {
    case 14:
        if (!melee || Stunned(f)) return 0;
        f->PlaySound(kLaunchSound, Muzzle(f), 0, 0);
        if (pad.PressTime(PAD_MELEE) > kSecondPress) {
            f->shots[i]->Launch();
            f->shots[i] = nullptr;
        } else {
            LaunchFrom(f, i, true);
        }
        return 1;
    case 24:
        if (!melee) return 0;
        f->PlaySound(kRemoteSound, Muzzle(f), 0, 0);
        f->PlayVoice(kRemoteVoice);
        LaunchFrom(f, i, false);
        return 1;
    case 54:
        if (!melee) return 0;
        f->PlayVoice(kRemoteVoice);
        f->shots[i]->Launch();
        return 1;
    case 114:
    case 115:
    case 116:
        if (!(pad.Held(PAD_SKILL) && pad.Pressed(PAD_SHOT))) return 0;
        LaunchFrom(f, i, false);
        return 1;
    default:
        return 0;
    }
}

void SendBit(CChara* f, uint8_t index, const CkldVector3& offset) {
    CChara* target = f->target;
    CkldMatrix turn;
    const float x = float(SysRand() % 360), y = float(SysRand() % 360), z = float(SysRand() % 360);
    turn.SetRotationAngles(x, y, z);
    CkldVector3 centre;
    target->GetBodySphereCentre(&centre);
    const CkldVector3 destination = offset.Transformed(turn) + centre;
    f->SetBitState(&f->bits[index].position, &destination, target, kSentBit, index, 1);
}
} // namespace

uint32_t CPlayerChara::ReadTriggerCommands(CPlayerInput* input) {
    if (!input) return 0;
    const CPad pad{input};
    for (uint32_t i = 0; i < CHARA_SHOT_SLOTS; ++i)
        if (shots[i] && TriggerShot(this, pad, i)) return 1;
    if (Stunned(this) || !bits || !target || !pad.Held(PAD_SKILL) || !pad.Pressed(PAD_MELEE)) return 0;
    for (uint8_t i = 0; i < bitCount; ++i) {
        if (bits[i].type != kStationedBit) continue;
        PlaySound(kLaunchSound, Muzzle(this), 0, 0);
        if (i == 0) PlayVoice(kLaunchVoice);
        if (pad.PressTime(PAD_MELEE) > kSecondPress) {
            SendBit(this, i, CkldVector3::Make(0, 0, 20));
        } else {
            for (uint8_t j = i; j < bitCount; ++j)
                if (bits[j].type == kStationedBit) SendBit(this, j, CkldVector3::Make(0, 20, 0));
        }
        return 1;
    }
    return 0;
}
