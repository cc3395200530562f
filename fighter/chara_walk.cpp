// Walking and running in the direction the stick gives: toward a far target, strafing around a
// near one while facing it, along the camera's view without a target, and the computer
// opponent's moves relative to its target.
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"

namespace {
enum : uint8_t {
    MOTION_WALK_LEFT = 2,
    MOTION_WALK_RIGHT = 3,
    MOTION_WALK_BACK = 4,
    MOTION_RUN = 7,
    MOTION_RUN_STOP = 8,
    MOTION_NORMAL_ATTACK = 50,
};
const uint16_t kRunLoopSound = 17, kRunStartSound = 16;
const uint16_t kRunDust = 3;
const float kRunDustPeriod = 0.2f;

struct Move {
    CChara* f;
    float ramp;
    float speedUp;
    float dt;
    uint32_t keepMotion;

    bool InRole(uint8_t role) const { return f->motion == f->motionTable[role]; }
    void Play(uint8_t role) const { f->SetMotion(f->motionTable[role], 0, 0); }

    // On the way to a far target (or free): running or walking along d.
    void Travel(const CkldVector3& d, bool running) const {
        if (running) {
            f->velocity = d * (ramp * f->dashSpeed * speedUp);
            f->displacement += f->velocity * dt;
            f->mp -= f->dashDrain * dt;
            if (f->mp < 0) f->mp = 0;
            if (f->loopSoundId != kRunLoopSound && f->IsMotionNearEnd(0.3f)) {
                f->PlaySound(kRunLoopSound, &f->position, 1, 1);
                f->PlaySound(kRunStartSound, &f->position, 0, 0);
            }
            f->stateTimer += dt;
            if (f->stateTimer >= kRunDustPeriod) {
                f->SpawnEffect(&f->position, &f->facing, 1, kRunDust, 0, 0.0f, 0, ATTACH_NONE,
                               EFFECT_SLOT_NONE, 1);
                f->stateTimer = 0;
            }
            if (!keepMotion) Play(MOTION_RUN);
            return;
        }
        if (InRole(MOTION_RUN)) {
            Play(MOTION_RUN_STOP);
            return;
        }
        f->velocity = d * (ramp * f->moveSpeed * speedUp);
        f->displacement += f->velocity * dt;
        if (!keepMotion) Play(MOTION_WALK_FRONT);
    }

    // Near the target: facing along the view v, strafing along d at half speed.
    void Strafe(const CkldVector3& v, const CkldVector3& d, float angle, bool player) const {
        if (player && f->state == CHARA_NORMAL_ATTACK) f->state = CHARA_FREE;
        if (InRole(MOTION_RUN)) {
            if (player) f->TurnYawToward(&v, 360);
            Play(MOTION_RUN_STOP);
            return;
        }
        f->TurnYawToward(&v, 360);
        f->velocity = d * (ramp * f->moveSpeed * speedUp);
        f->displacement += f->velocity * (dt * 0.5f);
        if (keepMotion) return;
        if ((angle >= 0 && angle < 45) || (angle > 315 && angle < 360))
            Play(MOTION_WALK_FRONT);
        else if (angle > 45 && angle < 135)
            Play(MOTION_WALK_LEFT);
        else if (angle >= 135 && angle < 225)
            Play(MOTION_WALK_BACK);
        else if (angle >= 225 && angle < 315)
            Play(MOTION_WALK_RIGHT);
    }

    void TowardTarget(const CkldVector3& v, const CkldVector3& d, float angle, bool dash, bool player) const {
        if (f->IsTargetNear()) return Strafe(v, d, angle, player);
        f->TurnYawToward(&d, 540);
        Travel(d, dash && f->mp > 0);
    }
};

CkldVector3 TurnedAbout(const CkldVector3& v, const CkldVector3& axis, float degrees) {
    CkldMatrix turn;
    turn.SetRotationAxis(degrees, &axis);
    return v.Transformed(turn);
}
} // namespace

void CChara::MoveInDirection(CBattleCamera* camera, float angle, uint32_t dash, uint32_t keepMotion) {
    Move m{this, 0, BurstFactor(this), GetFrameSeconds(), keepMotion};
    // A run that is stopping finishes its stop first.
    if (m.InRole(MOTION_RUN_STOP) && motionTime < GetMotionLength() - 0.1f) return;
    m.ramp = m.InRole(MOTION_NORMAL_ATTACK) && moveShotEnabled ? 1.0f : MotionProgress(this);
    // A run starts only above 10 MP; one under way goes on.
    if (!m.InRole(MOTION_RUN) && !(mp > 10)) dash = 0;
    if (dash && m.ramp < 1) m.ramp = m.ramp * 1.6f < 1 ? m.ramp * 1.6f : 1.0f;
    CChara* t = target;
    if (camera && t) {
        const CkldVector3 v = camera->direction.Normalized();
        m.TowardTarget(v, TurnedAbout(v, camera->up, -angle), angle, dash, true);
    } else if (camera) {
        const CkldVector3 d = YawForward(camera->angles.y + angle);
        TurnYawToward(&d, 360);
        m.Travel(YawForward(facing.y), dash && mp > 1);
    } else if (t) {
        const CkldVector3 v = DirectionToward(this, t, false);
        const CkldVector3 up = CkldVector3::Make(0, 1, 0);
        // The world up made perpendicular to v (straight up or down: the world up itself).
        CkldVector3 axis = (up - v * v.Dot(&up)).Normalized();
        if (axis.LengthSq() < 0.5f) axis = up;
        m.TowardTarget(v, TurnedAbout(v, axis, -angle), angle, dash, false);
    }
}
