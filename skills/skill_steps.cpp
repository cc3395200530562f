/*
 * Small steps that skill routines call frame by frame; their progress lives in the fighter record
 * or the timer passed in, so nothing is kept here between calls. The timer steps add the frame
 * time themselves, so a second call on the same timer in one frame makes it run double. Single,
 * held and ring shots all leave through FireShot.
 */
#include "skills/skill_steps.h"
#include "battle/shot_common.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "engine/model/skin_mesh_record.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"
#include "fighter/chara_geometry.h"

#include <cmath>

// The timer runs on past the limit, so later calls stay true until the caller resets it.
bool CountUp(float& timer, float limit) {
    timer += GetFrameSeconds();
    return timer >= limit;
}

bool CountDown(float& timer) {
    timer -= GetFrameSeconds();
    return timer <= 0;
}

bool Pulse(float& timer, float interval) {
    timer += GetFrameSeconds();
    if (timer < interval) return false;
    // The excess is dropped: with 0.1 s frames an interval of 0.15 fires on every second frame,
    // 0.2 s apart.
    timer = 0;
    return true;
}

uint32_t SetMotionEntry(CChara* f, uint8_t entry, uint32_t restart) {
    if (entry >= CHARA_MOTION_ROLES) return 0;
    return f->SetMotion(f->motionTable[entry], 0, restart);
}

bool MotionTimeAtEndLess(CChara* f, float seconds) {
    CSkinMeshRecord* model = f->GetModel();
    return model && f->motionTime >= float(model->GetAnimationLength(f->motion)) - seconds;
}

const CkldVector3* AttachPoint(CChara* f, uint8_t n) {
    return MuzzlePoint(f, n);
}

CkldVector3 SphereCentre(CChara* f, uint8_t n) {
    if (const CkldVector3* c = f->GetHitSphereCentre(n)) return *c;
    CkldVector3 body;
    f->GetBodyCentre(&body);
    return body;
}

CkldVector3 TurnedByFacing(const CChara* f, const CkldVector3& v) {
    return TurnedByFacing(v, f->facing);
}

CkldVector3 Forward(const CChara* f) {
    return TurnedByFacing(f, CkldVector3::Make(0, 0, -1));
}

CkldVector3 FlatForward(const CChara* f) {
    return YawForward(f->facing.y);
}

CkldVector3 Ahead(const CChara* f, float x, float y, float z) {
    return f->position + TurnedByFacing(f, CkldVector3::Make(x, y, z));
}

CkldVector3 TurnedAboutY(const CkldVector3& v, float degrees) {
    return TurnedByYaw(v, degrees);
}

float BindReach(const CChara* f) {
    if (f->skillSlot >= 3) return 0;
    const float reach = f->skillTableA[f->skillSlot].comRange;
    // An infinite or negative range also gives 0, so the result is finite and never below 0.
    return std::isfinite(reach) && reach > 0 ? reach : 0;
}

CkldVector3 AimedDirection(CChara* f, const CkldVector3& from, float limit) {
    const CkldVector3 forward = Forward(f);
    CChara* t = f->target;
    if (!t) return forward;
    CkldVector3 body;
    t->GetBodySphereCentre(&body);
    const CkldVector3 toward = (body - from).Normalized();
    // The aim is all or nothing: with a limit of 45, a target 50 degrees off gets a shot straight
    // forward, not one bent by 45.
    return toward.AngleTo(&forward) < limit ? toward : forward;
}

void TurnYawToTarget(CChara* f, float rate) {
    CChara* t = f->target;
    if (!t) return;
    const CkldVector3 d = t->position - f->position;
    f->TurnYawToward(&d, rate);
}

void TurnToward(CChara* f, const CkldVector3& point, float rate) {
    const CkldVector3 d = point - f->position;
    f->TurnYawToward(&d, rate);
    f->TurnPitchToward(&d, rate);
}

void FaceTarget(CChara* f) {
    if (CChara* t = f->target) TurnToward(f, t->position, 0);
}

CShot* FireShot(CChara* f, uint8_t type, const CkldVector3& at, const CkldVector3* direction, float value,
                CChara* target) {
    return CreateShot(&at, direction, value, type, f, target, SKILL_NEW_SERIAL);
}

CShot* FireHeldShot(CChara* f, uint8_t k, uint8_t type, const CkldVector3& at, const CkldVector3* direction,
                    float value, CChara* target) {
    CShot* s = FireShot(f, type, at, direction, value, target);
    // With k past the slots the shot still flies but is not held; a shot already in the slot is
    // replaced without being ended.
    if (k < CHARA_SHOT_SLOTS) f->shots[k] = s;
    return s;
}

void FireRing(CChara* f, uint8_t type, const CkldVector3& at, uint32_t count, float step) {
    CChara* target = f->target;
    // The turn about z keeps the z part, so with a target the ring lies flat across the facing,
    // and without one it opens forward as a 45 degree cone. Four shots at step 90 leave at 90,
    // 180, 270 and 360 degrees.
    CkldVector3 ring = target ? CkldVector3::Make(0, 1, 0) : CkldVector3::Make(0, 1, -1).Normalized();
    CkldMatrix turn;
    turn.SetRotationZ(step);
    for (uint32_t i = 0; i < count; ++i) {
        ring.Transform(turn);
        // The yaw goes into a copy because ring carries over to the next turn, where it would add
        // up.
        const CkldVector3 direction = TurnedAboutY(ring, f->facing.y);
        FireShot(f, type, at, &direction, 0.0f, target);
    }
}

void KillHeldShots(CChara* f) {
    for (CShot*& s : f->shots)
        if (s) {
            s->Kill();
            s = nullptr;
        }
}

void QuakeStage(float amount) {
    if (CStage* stage = GetBattleStage()) stage->StartQuake(amount);
}

CkldVector3 RingPoint(uint8_t k, float radius, float depth) {
    // Bit 0 at radius 10 stands at 15 degrees, about (-2.6, 9.7); bit 12 comes to 375 degrees, the
    // same place.
    const float a = (15.0f + 30.0f * float(k)) * 0.017453292f;
    return CkldVector3::Make(-radius * std::sin(a), radius * std::cos(a), depth);
}

void SendBitsToRing(CChara* f, uint8_t state, float radius, float depth) {
    for (uint8_t k = 0; f->bits && k < f->bitCount; ++k) {
        const CkldVector3 point = RingPoint(k, radius, depth);
        f->SetBitState(nullptr, &point, nullptr, state, k, 1);
    }
}

void SendBitsHome(CChara* f) {
    const uint8_t kReturnStraight = 2;
    for (uint8_t k = 0; f->bits && k < f->bitCount; ++k)
        f->SetBitState(nullptr, nullptr, nullptr, kReturnStraight, k, 1);
}

uint32_t FinishSkill(CChara* f, uint8_t counter) {
    // A counter outside the statistics is skipped, and the skill still ends with 1.
    if (counter < CHARA_STAT_COUNT) ++f->stats.counters[counter];
    return 1;
}

uint32_t EndShown(CChara* f) {
    f->alpha = 1;
    return 1;
}
