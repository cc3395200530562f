// The fighter's small accessors, predicates and setters, its battle rules, the skill camera
// placed at the body and the stage darkening steps.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "engine/graphics/resource_tables.h"
#include "fighter/chara.h"
#include "platform/sys/text.h"

#include <cstring>

namespace {
// Answers questions about one fighter, sets its simple values and keeps the pointer to the current
// battle stage. The predicates work from the state, motion and skill fields that other code
// advances, and most leave them alone, but IsMotionFinished also moves the motion clock.
// ApplyBattleRules chooses the gain factors that AddBurstGauge later multiplies by. It has to run
// after ResetForBattle, which puts the factors back to 1. The two darkness fades share one
// millisecond counter and write their level into the fighter's skill camera block.
CStage* BattleStage = nullptr;

// Copies at most max bytes of text into out (size max + 1) without cutting a two-byte
// character in half, and ends it with a zero.
void CopyText(char* out, size_t max, const char* text) {
    size_t n = 0;
    // Stops before a character that would not fit whole: with max 3 and two two-byte characters, n
    // reaches 2, 2 + 2 exceeds 3, and the last two bytes of out become zeros.
    while (text[n] && n < max) {
        const size_t width = TextIsLeadByte(uint8_t(text[n])) && text[n + 1] ? 2 : 1;
        if (n + width > max) break;
        n += width;
    }
    memcpy(out, text, n);
    memset(out + n, 0, max + 1 - n);
}

const float kDamageFactors[8] = {4.0f, 3.0f, 2.5f, 2.0f, 1.5f, 1.0f, 0.8f, 0.5f};
// Shared by the burst and MP levels: level 1 is the neutral factor, level 4 stops the gain.
const float kGainFactors[5] = {0.5f, 1.0f, 1.5f, 2.0f, 0.0f};

// Where the darkening ends and how far one 17 ms step takes it.
const uint8_t kDarknessFull = 192;
// From 0 to full takes 192 / 16 = 12 steps, and back again 192 / 12 = 16.
const uint8_t kDarknessStepIn = 16, kDarknessStepOut = 12;
const uint32_t kDarknessStepMs = 17;
} // namespace

CStage* GetBattleStage() {
    return BattleStage;
}

void SetBattleStage(CStage* stage) {
    BattleStage = stage;
}

CCharaRecord* GetFormRecord(uint8_t form) {
    return form < 27 ? GetCharaRecord(form) : nullptr;
}

float PowInt(float x, int32_t n) {
    // Widened before the negation, because the lowest int32_t has no positive counterpart in 32
    // bits.
    uint32_t e = n < 0 ? uint32_t(-int64_t(n)) : uint32_t(n);
    float result = 1.0f, base = x;
    // Squares base once per bit of the exponent and multiplies in the set bits: n = 5 (binary 101)
    // gives x * x^4. An exponent of 0 leaves 1.
    while (e) {
        if (e & 1) result *= base;
        base *= base;
        e >>= 1;
    }
    return n < 0 ? 1.0f / result : result;
}

CSkinMeshRecord* CChara::GetModel() {
    return GetSkin(skinId);
}

tag_KLDVOICEENTRY* CChara::GetVoiceEntry(uint8_t n) {
    return n < voiceCount && voices ? &voices[n] : nullptr;
}

void CChara::GetBodyCentre(CkldVector3* out) const {
    out->Set(position.x, position.y + height * 0.5f, position.z);
}

void CChara::GetBodySphereCentre(CkldVector3* out) const {
    // A character without a body sphere answers with its body centre.
    if (hitSphereCentres && hitSphereCount > 1)
        out->Assign(hitSphereCentres[1]);
    else
        GetBodyCentre(out);
}

CkldVector3* CChara::GetHitSphereCentre(uint8_t n) {
    return n < hitSphereCount && hitSphereCentres ? &hitSphereCentres[n] : nullptr;
}

uint8_t CChara::GetFighterIndex() const {
    // Exactly one bit must be set. Without this test a zero mask would keep the loop below from
    // ending. The 0 returned here looks the same as slot 0; a mask of 8 gives 3.
    if (fighterBit == 0 || (fighterBit & (fighterBit - 1)) != 0) return 0;
    uint8_t k = 0;
    while (!(fighterBit >> k & 1))
        ++k;
    return k;
}

float CChara::GetBoostDashCost() const {
    return charaType == 0 ? 30.0f : charaType == 1 ? 20.0f : 15.0f;
}

float CChara::GetMotionLength() {
    CSkinMeshRecord* model = GetModel();
    return model ? float(model->GetAnimationLength(motion)) : 0.0f;
}

CCameraOverride* CChara::GetActiveCamera() {
    // The fighter's own held camera comes before whatever its state would choose.
    if (cameraHoldTime > 0) return &skillCamera;
    // A chain of held fighters leads to the holder's camera; a loop of holds ends it.
    CChara* f = this;
    // The step limit ends the walk when fighters hold each other in a circle, and the answer is
    // then null.
    for (uint32_t steps = 0; steps <= CHARA_FIGHTER_SLOTS; ++steps) {
        if (f->state == CHARA_SKILL || f->state == CHARA_PROTECTED_SKILL || f->state == CHARA_MAGIC_BURST ||
            f->state == CHARA_KNOCKED_OUT)
            return &f->skillCamera;
        if (f->state != CHARA_HELD) return nullptr;
        CChara* holder = f->owner;
        // Held, but with no holder to follow: the fighter's own block is used.
        if (!holder) return &f->skillCamera;
        f = holder;
        if (f->cameraHoldTime > 0) return &f->skillCamera;
    }
    return nullptr;
}

void CChara::SetAlpha(float a) {
    alpha = a;
    // The effects in slots 2 to 4 fade together with the body.
    for (uint8_t slot = 2; slot <= 4; ++slot)
        if (CEffectInstance* e = GetEffectSlot(slot)) e->SetAlpha(alpha);
}

void CChara::SetName(const char* text) {
    // CopyText writes max + 1 bytes, hence the size less one. A null text keeps the old name.
    if (text) CopyText(name, CHARA_NAME_BYTES - 1, text);
}

void CChara::SetChatText(const char* text) {
    if (!text) return;
    CopyText(chatText, CHARA_CHAT_BYTES - 1, text);
    chatTime = 5.0f;
}

void CChara::SetActive(uint32_t flag) {
    active = flag;
    if (flag) SetAlpha(1.0f);
}

void CChara::ApplyBattleRules(uint8_t trainingRule, uint8_t damageLevel, uint8_t mpLevel, uint8_t burstLevel,
                              uint8_t rule0, uint8_t rule1, uint8_t rule2, uint8_t rule3) {
    training = trainingRule;
    if (training) {
        burstGainFactor = 0;
        burstGauge = 100;
        mp = 100;
        mpRegenFactor = 0;
        escapeGauge = 1.0f;
    } else {
        // A level outside the table leaves the factor as it was.
        if (burstLevel < 5) {
            burstGainFactor = kGainFactors[burstLevel];
            if (burstLevel == 4) burstGauge = 100;
        } else if (burstLevel == 5) {
            burst = 1;
            // While burst is set AddBurstGauge returns before using this factor, so the negative
            // value does not drain the gauge there.
            burstGainFactor = -1.0f;
            burstGauge = 100;
        }
        if (mpLevel < 5) mpRegenFactor = kGainFactors[mpLevel];
    }
    // Applies in training too. Levels 8 to 254 change nothing.
    if (damageLevel < 8)
        damageFactor = kDamageFactors[damageLevel];
    else if (damageLevel == 255)
        damageFactor = 0;
    ruleBytes[0] = rule0;
    ruleBytes[1] = rule1;
    ruleBytes[2] = rule2;
    ruleBytes[3] = rule3;
}

void CChara::AddBurstGauge(float amount) {
    if (burst) return;
    burstGauge += burstGainFactor * amount;
    if (burstGauge > 100) burstGauge = 100;
}

void CChara::SetSkillCameraAtBody(const CkldVector3* offset, float pitch, float yaw, float height,
                                  uint32_t followFacingUp) {
    CkldMatrix turn;
    turn.SetRotationXY(&facing);
    const CkldVector3 up = CkldVector3::Make(0, 1, 0).Transformed(turn);
    CkldVector3 body;
    GetBodySphereCentre(&body);
    // The height is measured along the fighter's tilted up axis, even when followFacingUp is 0 and
    // the camera itself stays upright.
    skillCamera.lookAt = body + up * height;
    CkldMatrix around;
    around.SetRotationXYAngles(pitch, yaw);
    // The offset turns by the pitch and yaw passed in, not by the fighter's facing.
    skillCamera.eye = skillCamera.lookAt + (offset ? offset->Transformed(around) : CkldVector3());
    skillCamera.up = followFacingUp ? up : CkldVector3::Make(0, 1, 0);
    skillCamera.active = 1;
}

uint32_t CChara::FadeInSkillDarkness() {
    // The answer is 1 only on the call that reaches full darkness; later calls give 0, so the
    // caller must act on that one.
    if (stageDarkness >= kDarknessFull) return 0;
    darkenMs += GetFrameMs();
    if (darkenMs < kDarknessStepMs) return 0;
    // At most one step per call, with the remainder kept: a 25 ms frame takes a step and leaves 8
    // ms.
    darkenMs -= kDarknessStepMs;
    // The clamp makes the equality test below succeed from any start: 180 + 16 would pass 192.
    stageDarkness = uint8_t(
        stageDarkness + kDarknessStepIn > kDarknessFull ? kDarknessFull : stageDarkness + kDarknessStepIn);
    skillCamera.darkening = stageDarkness;
    return stageDarkness == kDarknessFull ? 1 : 0;
}

uint32_t CChara::FadeOutSkillDarkness() {
    if (stageDarkness == 0) return 0;
    darkenMs += GetFrameMs();
    if (darkenMs < kDarknessStepMs) return 0;
    darkenMs -= kDarknessStepMs;
    // Clamped: a fade-in cut short leaves a value that steps of 12 would wrap past 0.
    stageDarkness = uint8_t(stageDarkness > kDarknessStepOut ? stageDarkness - kDarknessStepOut : 0);
    skillCamera.darkening = stageDarkness;
    return stageDarkness == 0 ? 1 : 0;
}

uint32_t CChara::CanAct() const {
    // Of the hit stun reactions only 12 and 15 bind the fighter; hit stop blocks it in any state.
    const bool bound = state == CHARA_HIT_STUN && (reactionType == 12 || reactionType == 15);
    return !bound && !(hitStopTime > 0) ? 1 : 0;
}

uint32_t CChara::IsMotionFinished() {
    const float length = GetMotionLength();
    // Not a pure test: on success the clock snaps to the exact length. Without a model the length
    // is 0, so a motion at time 0 is finished at once.
    if (motionTime < length - 0.001f) return 0;
    motionTime = length;
    return 1;
}

uint32_t CChara::IsMotionNearEnd(float seconds) {
    return motionTime >= GetMotionLength() - seconds ? 1 : 0;
}

uint32_t CChara::IsLoopingMotion() const {
    if (motion == motionTable[MOTION_NEUTRAL] || motion == motionTable[MOTION_LOOP_A] ||
        motion == motionTable[MOTION_LOOP_B])
        return 1;
    static const uint8_t whenSet[] = {17, 78, 79, 80, 81, 82, 83, 94, 95};
    for (uint8_t role : whenSet)
        if (motionTable[role] != 0 && motion == motionTable[role]) return 1;
    return 0;
}

uint32_t CChara::IsIdle() const {
    // Not the negation of IsBusy, which tests one continuous range from state 1; states 7 to 9
    // count as idle here.
    return state == CHARA_FREE || (state >= 7 && state <= 9) || state > CHARA_KNOCKED_OUT ? 1 : 0;
}

uint32_t CChara::IsBusy() const {
    return state >= 1 && state <= CHARA_KNOCKED_OUT ? 1 : 0;
}

uint32_t CChara::IsPushable() const {
    if (state == CHARA_MAGIC_BURST || state == CHARA_SKILL || state == CHARA_PROTECTED_SKILL ||
        state == CHARA_HELD)
        return 0;
    if (state == CHARA_HIT_STUN && reactionType == 15) return 0;
    return actionLocks & LOCK_STAGE_COLLISION ? 0 : 1;
}

uint32_t CChara::AreBitsIdle(uint32_t ignore) const {
    if (ignore) return 1;
    for (CShot* s : shots)
        if (s && s->GetType() == 14) return 0;
    if (bits)
        for (uint8_t n = 0; n < bitCount; ++n)
            if (bits[n].type != 0 && bits[n].type != 11) return 0;
    return 1;
}

uint32_t CChara::IsTargetNear() const {
    CChara* near = nearTarget;
    // The null check keeps a fighter with neither target from counting as near one.
    return near && near == target.Get() ? 1 : 0;
}

uint32_t CChara::IsAttackActive() {
    // The window closes at the same 0.001 margin where IsMotionFinished starts to answer 1.
    if (state == CHARA_MELEE)
        return motionTime > attackWindowStart && motionTime < GetMotionLength() - 0.001f;
    if (state == CHARA_SKILL || state == CHARA_PROTECTED_SKILL) {
        if (!activeHitMask) return 0;
        return skillKind == 0 || (barrierType == 9 && skillKind == 3) ? 1 : 0;
    }
    return 0;
}

uint32_t CChara::IsTrailShown() const {
    if (!trailOn) return 0;
    if (state == CHARA_MELEE) return trailDefs[0].pointCount > 0 ? 1 : 0;
    if (state == CHARA_SKILL) return skillId == 58 || skillId == 62 || skillId == 80 ? 1 : 0;
    if (state == CHARA_PROTECTED_SKILL) return skillId == 62 ? 1 : 0;
    return 0;
}

uint32_t CChara::IsGuarding() const {
    // The state alone is not enough; the guard motion itself must be playing.
    if ((state == CHARA_GUARD || state == CHARA_BOOST_GUARD) && motion == motionTable[15]) return 1;
    if (state != CHARA_SKILL) return 0;
    if (skillKind == 2) return 1;
    // Barrier type 9 guards only in phase 0 here, and IsAttackActive can count the same barrier as
    // an attack.
    if (skillKind == 3 && !owner.Get() && (barrierType != 9 || skillPhase == 0)) return 1;
    return wallRaised && guardPoints > 0 ? 1 : 0;
}
