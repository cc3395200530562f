// The computer opponent's current action, one frame of it while the fighter is free: moves and
// dashes relative to the target, rising and sinking, wandering, strafing with normal attacks,
// the MP charge, a finisher's charge, guards, and holding or waiting for a skill.
#include "battle/com_chara.h"
#include "engine/frame_timer.h"
#include "fighter/chara_action_steps.h"

#include <algorithm>

namespace {
enum : uint8_t {
    MOTION_RISE = 5,
    MOTION_SINK = 6,
    MOTION_RUN = 7,
    MOTION_NORMAL_ATTACK = 50,
    MOTION_HOLD_61 = 61,
    MOTION_HOLD_62 = 62,
    MOTION_HOLD_63 = 63,
};
const float kClimbShare = 1.8f;
const float kWanderClimbShare = 1.5f;
const int64_t kWanderMs = 2000, kWaitMs = 2000, kReleaseMs = 5000;
const float kChargeStart = 0.4f, kChargeFull = 1.0f;
const float kChargeTurnRate = 500;
const float kHoldReach = 200; // a charged skill is let go this far beyond its range
const uint8_t kHoldEffectForm = 13;
const uint8_t kMeleeSlot11 = 11, kMeleeSlot12 = 12;
const float kGuardLean = 20;

// Move direction of the plain moves and dashes (actions 0 to 3 and 7 to 10).
struct MoveAction {
    uint32_t action;
    float angle;
    bool dash;
};
const MoveAction kMoves[] = {
    {COM_STRAFE_270, 270, false}, {COM_STRAFE_90, 90, false}, {COM_WALK_IN, 0, false},
    {COM_WALK_OUT, 180, false},   {COM_DASH_270, 270, true},  {COM_DASH_90, 90, true},
    {COM_DASH_IN, 0, true},       {COM_DASH_OUT, 180, true},
};

// The finisher charges: the hold motion role, the effect of form 13, the attack's slot follows
// from the motion.
struct MeleeCharge {
    uint32_t action;
    uint8_t role;
    uint16_t effect;
};
const MeleeCharge kCharges[] = {
    {COM_MELEE_CHARGE_C, MOTION_HOLD_62, 376},
    {COM_MELEE_CHARGE_B, MOTION_HOLD_63, 377},
    {COM_MELEE_CHARGE_A, MOTION_HOLD_61, 378},
};

// Per second of climb or drop: a share of the move speed, the burst's speed-up and the
// motion's progress.
float ClimbStep(CComChara* f, float share) {
    return f->moveSpeed * share * BurstFactor(f) * MotionProgress(f) * GetFrameSeconds();
}

bool PlaysRole(const CComChara* f, uint8_t role) {
    return f->motion == f->motionTable[role];
}

// Dashes run on MP: below the low mark the fighter charges instead. Near the target the
// computer decides again at once.
void Dash(CComChara* f, float angle) {
    if (f->mp < f->mpLow) {
        f->action = COM_CHARGE_MP;
        return;
    }
    f->MoveInDirection(nullptr, angle, 1, 0);
    if (f->IsTargetNear()) f->thinkTimer = 0;
}

void Rise(CComChara* f) {
    f->displacement.y += ClimbStep(f, kClimbShare);
    f->SetMotion(f->motionTable[MOTION_RISE], 0, 0);
    // A hovering fighter rises no higher than its home point.
    if ((f->actionLocks & COM_LOCK_HOVER_LOOP) && f->homePosition.y < f->position.y + f->displacement.y) {
        f->displacement.y = 0;
        MoveFighterBy(f, f->homePosition - f->position);
    }
}

void Wander(CComChara* f) {
    const int64_t c = f->counter;
    CkldVector3& g = f->wanderGoal;
    if (c <= kWanderMs && ComRand() % (std::max<int64_t>(kWanderMs - c, 1) + 1) != 0 && g.Length() >= 0.1f) {
        f->TurnYawToward(&g, 0);
        const CkldVector3 forward = YawForward(f->facing.y);
        const float k = BurstFactor(f) * MotionProgress(f) * GetFrameSeconds();
        f->displacement.Set(f->dashSpeed * forward.x * k, g.y * kWanderClimbShare * f->moveSpeed * k,
                            f->dashSpeed * forward.z * k);
        f->SetMotion(f->motionTable[MOTION_RUN], 0, 0);
        f->counter += GetFrameMs();
        return;
    }
    const float x = float(ComRand() % 200 - 100);
    const float z = float(ComRand() % 200 - 100);
    g = CkldVector3::Make(x, 0, z).Normalized();
    // Both draws at the centre give no heading: the fighter's own stands in.
    if (g.LengthSq() == 0) g = YawForward(f->facing.y);
    g.y = float(ComRand() % 200 - 100) * 0.01f;
    f->counter = 0;
}

void StrafeFire(CComChara* f, float angle, uint32_t fallback) {
    const bool attacking = f->moveShotEnabled != 0;
    if (attacking &&
        ((PlaysRole(f, MOTION_WALK_FRONT) && f->IsMotionFinished()) ||
         (PlaysRole(f, MOTION_NORMAL_ATTACK) && f->state == CHARA_FREE)) &&
        !f->StartNormalAttack())
        f->action = fallback;
    const bool keepMotion = PlaysRole(f, MOTION_NORMAL_ATTACK) && attacking && !f->IsTargetNear();
    f->MoveInDirection(nullptr, angle, 0, keepMotion ? 1 : 0);
}

void ChargeMelee(CComChara* f) {
    float& t = f->finisherHoldTime;
    t += GetFrameSeconds() * BurstFactor(f);
    if (t < kChargeStart) return;
    if (f->state != CHARA_FINISHER_HOLD) {
        t = kChargeStart;
        for (const MeleeCharge& c : kCharges) {
            if (c.action != f->action) continue;
            f->SetMotion(f->motionTable[c.role], 0, 0);
            if (f->formId == kHoldEffectForm)
                f->SpawnEffect(&f->position, &f->facing, 1, c.effect, 0, 0.0f, 0, 0, EFFECT_SLOT_NONE, 1);
        }
    }
    f->state = CHARA_FINISHER_HOLD;
    if (CChara* target = f->target) {
        CkldVector3 own, other;
        f->GetBodyCentre(&own);
        target->GetBodyCentre(&other);
        const CkldVector3 toTarget = other - own;
        f->TurnYawToward(&toTarget, kChargeTurnRate);
    }
    if (t <= kChargeFull) return;
    const uint8_t slot =
        PlaysRole(f, MOTION_HOLD_62) ? kMeleeSlot11 : PlaysRole(f, MOTION_HOLD_63) ? kMeleeSlot12 : 10;
    // A finisher the fighter cannot make leaves the hold.
    if (!f->StartMeleeAttack(slot, 0) && f->state == CHARA_FINISHER_HOLD) f->state = CHARA_FREE;
    f->action = COM_IDLE;
}

void Guard(CComChara* f) {
    float lean = 0;
    if (const CChara* t = f->target) {
        if (t->state == CHARA_MELEE && t->meleeSlot == kMeleeSlot12) lean = -kGuardLean;
        if (t->state == CHARA_MELEE && t->meleeSlot == kMeleeSlot11) lean = kGuardLean;
    }
    f->HoldGuard(lean);
}

void Release(CComChara* f, uint8_t slot) {
    f->StartSkillA(slot, 0, 0, 0);
    f->action = COM_IDLE;
}

void HoldSkill(CComChara* f) {
    if (!f->skillStateFlag || f->skillSlot > 2) {
        f->action = COM_IDLE;
        f->thinkTimer = 0;
        return;
    }
    const uint8_t slot = f->skillSlot;
    const tag_KLDSKILLSLOT& m = f->skillTableA[slot];
    if (f->skillMeter < 1.0f) {
        // Still charging.
        if (m.startKind == 3 || m.startKind == 4) f->ComMoveWhileHolding();
        if (m.startKind == 2 || m.startKind == 4) {
            f->counter = 0;
            f->StartSkillA(slot, 1, 0, 0);
        } else if (f->ComIsTargetOpen()) {
            f->StartSkillA(slot, 1, 0, 0);
        } else {
            Release(f, slot);
        }
        return;
    }
    if (m.startKind != 2) return Release(f, slot);
    f->counter += GetFrameMs();
    const int64_t c = f->counter;
    if (c >= kReleaseMs) return Release(f, slot);
    bool close = false;
    if (const CChara* t = f->target) {
        CkldVector3 own, other;
        f->GetBodyCentre(&own);
        t->GetBodyCentre(&other);
        close = (other - own).Length() < m.comRange + kHoldReach;
    }
    if (close || ComRand() % std::max<int64_t>(kReleaseMs + 1 - c, 1) == 0) Release(f, slot);
}

void WaitForSkill(CComChara* f) {
    f->counter += GetFrameMs();
    const int64_t c = f->counter;
    if (c <= kWaitMs && ComRand() % (std::max<int64_t>(kWaitMs - c, 1) + 1) != 0) {
        f->SetMotion(f->motionTable[MOTION_NEUTRAL], 0, 0);
        return;
    }
    f->StartSkillB(0);
    f->counter = 0;
}
} // namespace

void CComChara::ComRunAction(CStage* stage) {
    for (const MoveAction& m : kMoves) {
        if (m.action != action) continue;
        if (m.dash)
            Dash(this, m.angle);
        else
            MoveInDirection(nullptr, m.angle, 0, 0);
        return;
    }
    switch (action) {
    case COM_RISE:
        return Rise(this);
    case COM_DESCEND:
        displacement.y -= ClimbStep(this, kClimbShare);
        SetMotion(motionTable[MOTION_SINK], 0, 0);
        return;
    case COM_KEEP_DISTANCE:
        if (ComKeepDistance(stage)) SetMotion(motionTable[MOTION_NEUTRAL], 0, 0);
        return;
    case COM_DASH_ESCAPE: {
        const CkldVector3 toTarget = ComTargetDisplacement();
        return Dash(this, toTarget.AngleTo(&escapeDirection));
    }
    case COM_WANDER:
        return Wander(this);
    case COM_STRAFE_FIRE_270:
        return StrafeFire(this, 270, COM_STRAFE_270);
    case COM_STRAFE_FIRE_90:
        return StrafeFire(this, 90, COM_STRAFE_90);
    case COM_CHARGE_MP:
        ChargeMp();
        return;
    case COM_MELEE_CHARGE_A:
    case COM_MELEE_CHARGE_B:
    case COM_MELEE_CHARGE_C:
        return ChargeMelee(this);
    case COM_GUARD:
        return Guard(this);
    case COM_BOOST_GUARD:
        HoldBoostGuard();
        return;
    case COM_HOLD_SKILL:
        return HoldSkill(this);
    case COM_WAIT_FOR_SKILL:
        return WaitForSkill(this);
    default:
        SetMotion(motionTable[MOTION_NEUTRAL], 0, 0);
        return;
    }
}
