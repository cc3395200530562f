// The quick step and the boost dash: a straight rush at 2.4 times the running speed, or a
// homing one at the target that ends in front of it, from its wind-up in the dash attack.
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"

namespace {
// Indexes into motionTable, which holds the fighter's own motion for each role.
enum : uint8_t {
    MOTION_STEP_FRONT = 7,
    MOTION_BOOST_DASH = 9,
    MOTION_STEP_BACK = 11,
    MOTION_STEP_LEFT = 12,
    MOTION_STEP_RIGHT = 13,
    MOTION_DASH_WINDUP = 64,
    MOTION_DASH_ATTACK = 65,
};
const uint16_t kStepSound = 18, kDashSound = 16;
const uint16_t kDashStartEffect = 4, kDashTrailEffect = 5;
const uint8_t kDashAttackSlot = 13;

// The step each stick angle gives; angles on the borders and between the windows give none.
const struct {
    float from, to; // open interval, or from inclusive when fromIncluded
    bool fromIncluded;
    uint8_t role;
} kSteps[] = {
    {0, 30, true, MOTION_STEP_FRONT},    {330, 360, false, MOTION_STEP_FRONT},
    {150, 210, false, MOTION_STEP_BACK}, {240, 300, false, MOTION_STEP_RIGHT},
    {60, 120, false, MOTION_STEP_LEFT},
};

bool InRole(const CChara* f, uint8_t role) {
    return f->motion == f->motionTable[role];
}

// Only starts the ending motion. The state stays CHARA_BOOST_DASH until UpdateBoostDash reports
// that motion finished.
void EndDash(CChara* f) {
    f->SetMotion(f->motionTable[MOTION_BOOST_DASH_END], 1, 0);
}
} // namespace

// Returns 0 with nothing changed when steps are locked or the angle falls in no window. The angle
// is not wrapped, so it must come in as 0 up to 360: 350 steps forward, -10 does nothing.
uint32_t CChara::StartStep(float angle) {
    if (actionLocks & LOCK_STEP) return 0;
    // 0 stands for no step, which works because no entry of kSteps uses role 0.
    uint8_t role = 0;
    for (const auto& s : kSteps)
        if ((angle > s.from || (s.fromIncluded && angle == s.from)) && angle < s.to) role = s.role;
    if (!role) return 0;
    SetMotion(motionTable[role], 0, 1);
    stepAngle = angle;
    stateTimer = 0;
    state = CHARA_STEP;
    request = REQUEST_NONE;
    PlaySound(kStepSound, &position, 0, 0);
    return 1;
}

// An angle of 0 or more asks for a straight dash, measured from the camera's yaw, or from the
// fighter's own without a camera. A negative one asks for a homing dash at the target. A refusal
// costs nothing and changes nothing.
uint32_t CChara::StartBoostDash(CBattleCamera* camera, float angle) {
    const float cost = GetBoostDashCost();
    if ((actionLocks & LOCK_BOOST_DASH) || mp < cost || charaType == 4 || charaType == 5) return 0;
    if (angle >= 0) {
        velocity = YawForward((camera ? camera->angles.y : facing.y) + angle);
        // Has to be tested before the state is set below, since it picks out a dash restarted
        // during a dash.
        if (state == CHARA_BOOST_DASH) TurnYawToward(&velocity, 0);
    }
    SetMotion(motionTable[MOTION_BOOST_DASH], 0, 0);
    mp -= cost;
    dashAngle = angle;
    state = CHARA_BOOST_DASH;
    stateTimer = 0;
    request = REQUEST_NONE;
    effectTimer = 0;
    dashPhase = 0;
    attackWindowStart = 0; // the time spent close to the target
    SpawnEffect(&position, &facing, 1, kDashStartEffect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE, EFFECT_SLOT_NONE,
                1);
    PlaySound(kDashSound, &position, 0, 0);
    return 1;
}

uint32_t CChara::UpdateBoostDash(CBattleCamera* camera) {
    const float dt = GetFrameSeconds();
    // The speed ramps up over the dash motion and down over its end.
    float ramp = 1;
    // At half of the dash motion the factor is 0.65 and at its end 1.3. The wind-up keeps 1, and
    // any other motion falls from 1 to 0.
    if (InRole(this, MOTION_BOOST_DASH))
        ramp = 1.3f * MotionProgress(this);
    else if (!InRole(this, MOTION_DASH_WINDUP))
        ramp = 1 - MotionProgress(this);
    const float step = BurstFactor(this) * ramp * dashSpeed * 2.4f * dt;
    CChara* t = target;
    // A homing dash without a target is flown as a straight one, along the velocity it already
    // has.
    if (dashAngle >= 0 || !t) {
        TurnYawToward(&velocity, 1080);
        // Moves along the facing, not the wanted direction, so a turn bends the path.
        displacement += YawForward(facing.y) * step;
    } else {
        velocity = camera ? camera->direction.Normalized() : DirectionToward(this, t, false);
        displacement += velocity * step;
        CkldVector3 from, to;
        GetBodyCentre(&from);
        t->GetBodyCentre(&to);
        // Close means at most 12 between the two body surfaces. Inside that the turn rate is
        // halved and the time toward the attack starts to count.
        if ((to - from).Length() > radius + t->radius + 12) {
            TurnYawToward(&velocity, 1080);
        } else {
            TurnYawToward(&velocity, 540);
            attackWindowStart += dt;
            if (InRole(this, MOTION_BOOST_DASH)) {
                EndDash(this);
            } else if (InRole(this, MOTION_DASH_WINDUP) && IsMotionFinished() && attackWindowStart >= 0.15f) {
                // With the attack locked the dash simply reports its end, skipping the timers and
                // the mp drain below.
                if (actionLocks & LOCK_SPECIAL_MELEE) return 1;
                // Turns the unit direction into this frame's step before the attack takes over.
                velocity = velocity * step;
                StartMeleeAttack(kDashAttackSlot, 1);
                SetMotion(motionTable[MOTION_DASH_ATTACK], 1, 0);
            }
        }
    }
    stateTimer += dt;
    effectTimer += dt;
    if (effectTimer >= 0.2f) {
        SpawnEffect(&position, &facing, 1, kDashTrailEffect, 0, 0.0f, 0, ATTACH_NONE, EFFECT_SLOT_NONE, 1);
        effectTimer = 0;
    }
    // The first quarter second is covered by the starting cost. After that a dashDrain of 10 takes
    // 30 mp per second.
    if (dashPhase == 0 && stateTimer >= 0.25f) mp -= dashDrain * 3 * dt;
    if (dashPhase == 1 && stateTimer >= 0.25f) EndDash(this);
    if (mp <= 0) {
        mp = 0;
        // Even a dash that spent its last mp on starting runs for half a second.
        if (stateTimer >= 0.5f) EndDash(this);
    }
    return InRole(this, MOTION_BOOST_DASH_END) && IsMotionFinished() ? 1 : 0;
}
