// The step state: a half-second dash toward, away from or around the lock-on target.
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"

namespace {
const float kStepSeconds = 0.5f;
const float kStepTurnRate = 600;

struct StepKind {
    float speed;
    float sideRampEnd; // below this time the speed rises as 5 t (side steps only)
};
const StepKind kFrontStep = {110, 0};
const StepKind kBackStep = {260, 0};
const StepKind kSideStep = {90, 0.2f};

const StepKind& KindOf(float angle) {
    if (angle == 0) return kFrontStep;
    if (angle > 150 && angle < 210) return kBackStep;
    return kSideStep;
}

// Rises over the first 0.05 s, holds, falls to 0 from 0.3 s to the end; a frame that ends
// past the end (a long frame) moves no farther rather than backward.
float SpeedFactor(const StepKind& kind, float t) {
    if (t < kind.sideRampEnd) return 5 * t;
    if (t < 0.05f) return 20 * t;
    if (t > 0.3f) return t < kStepSeconds ? (kStepSeconds - t) * 5 : 0;
    return 1;
}
} // namespace

uint32_t UpdateStepState(CChara* f) {
    if (f->skillStateFlag) f->StartSkillA(f->skillSlot, 1, 0, 0);
    CChara* target = f->target;
    if (!target) {
        if (!f->IsMotionFinished()) return 0;
        f->stateTimer = 0;
        return 1;
    }
    CkldVector3 own, other;
    f->GetBodyCentre(&own);
    target->GetBodyCentre(&other);
    const CkldVector3 u = (other - own).Normalized();
    const CkldVector3 worldUp = CkldVector3::Make(0, 1, 0);
    const CkldVector3 across = worldUp.CrossProduct(&u);
    const CkldVector3 side = u.CrossProduct(&across).Normalized();
    f->TurnYawToward(&u, kStepTurnRate);
    CkldMatrix around;
    around.SetRotationAxis(-f->stepAngle, &side);
    const CkldVector3 dir = u.Transformed(around);
    const float dt = GetFrameSeconds();
    f->stateTimer += dt;
    const float t = f->stateTimer;
    const StepKind& kind = KindOf(f->stepAngle);
    f->velocity = dir * kind.speed;
    f->displacement += f->velocity * (SpeedFactor(kind, t) * dt);
    // A melee request during a front step turns it into a dash attack once the first combo
    // hit's recovery time has passed.
    if (&kind == &kFrontStep && f->request == REQUEST_MELEE && !f->skillStateFlag &&
        f->stateTimer >= f->meleeRecovery[0])
        f->StartMeleeAttack(0, 1);
    if (f->stateTimer < kStepSeconds) return 0;
    f->stateTimer = 0;
    return 1;
}
