// The magic burst: with a full gauge the stage darkens, the camera swings around the fighter,
// the character may change into its burst form, and the burst is on once its motion is over.
// And the release of the binding kinds of hit stun.
#include "engine/frame_timer.h"
#include "fighter/chara.h"

namespace {
const uint8_t MOTION_BURST = 18;
const uint8_t kNoForm = 27;
const uint16_t kEffectCount = 459;
const uint16_t kBurstSpark = 1, kFormChangeEffect = 44;
const uint8_t kBurstVoice = 13;
const uint16_t kBurstSound = 14;
const uint16_t kHoldEndEffect = 212, kFreezeEndEffect = 339;

// The burst forms whose change shows an effect of its own.
const struct {
    uint8_t forms[2];
    uint16_t effect;
} kFormEffects[] = {{{15, 24}, 437}, {{22, 25}, 441}, {{23, 26}, 444}};

void SpawnFree(CChara* f, const CkldVector3* at, const CkldVector3* direction, uint16_t effect) {
    f->SpawnEffect(at, direction, 1, effect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE, EFFECT_SLOT_NONE, 1);
}

void ShowFormEffect(CChara* f) {
    for (const auto& e : kFormEffects)
        if (f->burstForm == e.forms[0] || f->burstForm == e.forms[1])
            SpawnFree(f, &f->position, nullptr, e.effect);
}

void ChangeIntoBurstForm(CChara* f) {
    if (f->burstEffect < kEffectCount) SpawnFree(f, &f->position, nullptr, f->burstEffect);
    // Only a form the character index holds is changed into.
    const CCharaRecord* form = f->burstForm < kNoForm ? GetFormRecord(f->burstForm) : nullptr;
    if (!form) return;
    CkldVector3 body;
    f->GetBodySphereCentre(&body);
    SpawnFree(f, &body, nullptr, kFormChangeEffect);
    f->ChangeForm(form, 1, 1);
}
} // namespace

uint32_t CChara::MagicBurst() {
    if (burstGauge < 100 || burst) return 1;
    if (actionLocks & LOCK_MAGIC_BURST) return 0;
    const float dt = GetFrameSeconds();
    state = CHARA_MAGIC_BURST;
    stateTimer += dt;
    if (stateTimer >= 0.2f) {
        SpawnFree(this, &position, &facing, kBurstSpark);
        stateTimer = 0;
    }
    if (stageDarkness < 192) {
        const uint32_t dark = FadeInSkillDarkness();
        const CkldVector3 behind = CkldVector3::Make(0, 0, -12);
        SetSkillCameraAtBody(&behind, 0, facing.y, 0, 0);
        phaseTimer = 0;
        skillCounter = 0;
        SetMotion(motionTable[MOTION_NEUTRAL], 0, 0);
        if (dark) {
            PlayVoice(kBurstVoice);
            SetMotion(motionTable[MOTION_BURST], 0, 0);
            PlaySound(kBurstSound, &position, 0, 0);
        }
        return 0;
    }
    if (phaseTimer < 1) {
        // The camera closes in from 12 to 9 units during the first 0.3 s, rising with it.
        const float distance = phaseTimer < 0.3f ? 10 * phaseTimer - 12 : -9.0f;
        const CkldVector3 offset = CkldVector3::Make(0, 0, distance);
        SetSkillCameraAtBody(&offset, 0, facing.y, phaseTimer < 0.3f ? phaseTimer : 0.3f, 0);
        phaseTimer += dt;
        if (phaseTimer >= 0.8f && skillCounter == 0) {
            skillCounter = 1;
            ShowFormEffect(this);
        }
        if (phaseTimer >= 1) ChangeIntoBurstForm(this);
        return 0;
    }
    if (burstWeapon < weaponCount) SwitchWeapon(burstWeapon);
    if (!IsMotionFinished()) return 0;
    phaseTimer += dt;
    if (phaseTimer < 1.5f) return 0;
    ++stats.counters[STAT_BURSTS];
    phaseTimer = 0;
    burst = 1;
    invincibleTime = 0.4f;
    darkenMs = 0;
    stageDarkness = 0;
    skillCamera.darkening = 0;
    skillCamera.active = 0;
    return 1;
}

void CChara::ReleaseBind() {
    if (reactionType < 12 || (state != CHARA_HIT_STUN && state != CHARA_BLOWN_AWAY)) return;
    switch (reactionType) {
    case 12: // a hold
        SpawnFree(this, &position, &facing, kHoldEndEffect);
        ReleaseEffectSlot(1);
        break;
    case 13: // traps
    case 14:
        for (uint8_t slot = 5; slot <= 8; ++slot)
            ReleaseEffectSlot(slot);
        break;
    case 15: // a freeze
        SpawnFree(this, &position, nullptr, kFreezeEndEffect);
        break;
    default:
        return;
    }
    // What is left is an ordinary hit stun that runs out.
    reactionType = 4;
}
