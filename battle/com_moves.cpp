// The moves at the leaves of the computer opponent's behaviour sets.
#include "battle/com_moves.h"
#include "battle/shot_effects.h"

namespace {
const float kDangerReach = 800;      // a dangerous skill this near is run from
const float kRunFromSkillTime = 6.0f; // the target kept that long while running from it
const int32_t kSideRoll = 50;        // a roll at or below it dashes to the 270-degree side

// The near rushers' follow-up on a light hit stun: past a long combo, at a low level or on the
// heaviest of the light reactions a skill or shot; else at levels 2 and 3 sometimes a guard,
// mostly a vanish behind (reaction 6) or in front (reaction 5) with a melee attack after it,
// otherwise a step in.
struct PressStun {
    uint8_t comboLimit;
    int32_t guardAtLevel2;
    int32_t guardAtLevel3;
};
const PressStun kPressStun[2] = {{11, 50, 25}, {9, 35, 15}};
const int32_t kVanishRoll = 61;

bool Dashing(const CComChara* f) {
    return f->action == COM_DASH_270 || f->action == COM_DASH_90;
}

bool CanBoostDash(const CComChara* f, float mp) {
    return f->mp >= mp && f->charaType != 4 && f->charaType != 5;
}

uint32_t BoostDashAtTarget(CComChara* f) {
    return f->StartBoostDash(nullptr, -1);
}

void ShootOrSkill(CComChara* f, ComTurn& t, uint8_t hold) {
    f->ComShootOrSkill(&t.toTarget, t.distance, hold, t.stage);
}

void ShootOrAdvance(CComChara* f, ComTurn& t, uint8_t high) {
    f->ComShootOrAdvance(&t.toTarget, t.distance, high, t.stage);
}

void RunPressStun(CComChara* f, uint8_t variant, ComTurn& t) {
    const PressStun& p = kPressStun[variant < 2 ? variant : 0];
    const CChara* target = f->target;
    const uint8_t reaction = target ? target->reactionType : 0;
    if (f->hitCount > p.comboLimit || f->level < 2 || reaction == 7) {
        if (!f->ComTryUseSkill(0, t.distance, 1, t.stage)) ShootOrSkill(f, t, 0);
        return;
    }
    const int32_t r = t.roll;
    if ((f->level == 2 && r <= p.guardAtLevel2) || (f->level == 3 && r <= p.guardAtLevel3)) {
        f->action = COM_GUARD;
    } else if (r < kVanishRoll) {
        f->StartBanishMove(reaction == 6 ? 180.0f : 0.0f);
        f->request = REQUEST_MELEE;
    } else {
        f->StartStep(0);
    }
}

// The far keeper against a closed target that is shooting: a dash aside first now and then
// (its new roll then decides the rest), a shot or the way to one.
void RunDodgeShot(CComChara* f, ComTurn& t) {
    int32_t r = t.roll;
    if (r < 51 && !Dashing(f)) {
        r = ComRand() % 100;
        f->action = r <= kSideRoll ? COM_DASH_270 : COM_DASH_90;
    }
    if (r > 70) {
        if (r < 86)
            ShootOrAdvance(f, t, 1);
        else
            ShootOrSkill(f, t, 0);
    } else {
        ShootOrAdvance(f, t, 0);
    }
}

void RunAvoidSkill(CComChara* f, ComTurn& t) {
    if (!f->ComIsTargetSkillSafe()) {
        if (t.distance <= kDangerReach) {
            f->action = COM_DASH_OUT;
            f->retargetTimer = kRunFromSkillTime;
        } else {
            f->retargetTimer = 0;
        }
    } else if (!Dashing(f)) {
        f->action = t.roll <= kSideRoll ? COM_DASH_270 : COM_DASH_90;
    }
}
} // namespace

ComTurn StartComTurn(CComChara* f, CStage* stage) {
    ComTurn t = {stage, f->ComTargetDisplacement(), 0, ComRand() % 100};
    t.distance = t.toTarget.Length();
    return t;
}

uint32_t RunComMove(CComChara* f, const ComMove& m, ComTurn& t) {
    switch (m.kind) {
    case MOVE_END:
        return 0;
    case MOVE_NOTHING:
        return 1;
    case MOVE_MELEE:
        return f->StartMeleeAttack(0, 0);
    case MOVE_FIXED:
        return f->StartFixedMeleeAttack(0);
    case MOVE_PICK:
        f->ComPickMeleeApproach();
        return 1;
    case MOVE_SIDE:
        f->ComStepSideways();
        return 1;
    case MOVE_STEP:
        return f->StartStep(float(m.value));
    case MOVE_VANISH:
        return f->StartBanishMove(float(m.value));
    case MOVE_VANISH_MELEE:
        f->StartBanishMove(float(m.value));
        f->request = REQUEST_MELEE;
        return 1;
    case MOVE_SKILL:
        return f->ComTryUseSkill(m.arg, t.distance, m.hold, t.stage);
    case MOVE_SOS:
        ShootOrSkill(f, t, m.hold);
        return 1;
    case MOVE_SOA:
        ShootOrAdvance(f, t, m.hold);
        return 1;
    case MOVE_BURST:
        if (!f->ComTryBurst()) ShootOrSkill(f, t, 0);
        return 1;
    case MOVE_BOOST_DASH:
        if (f->level < 3 || !CanBoostDash(f, m.arg ? f->mpHigh : f->mpLow) || f->GetBoostDashCost() > f->mp ||
            !(t.roll < m.value))
            return 0;
        return BoostDashAtTarget(f);
    case MOVE_BOOST_DASH_HIGH:
        return CanBoostDash(f, f->mpHigh) ? BoostDashAtTarget(f) : 0;
    case MOVE_KEEP_DISTANCE:
        if (!f->ComKeepDistance(t.stage))
            f->action = COM_KEEP_DISTANCE;
        else if (f->mp > f->mpHigh)
            f->ComPickStrafe(&t.toTarget, t.distance, t.stage);
        else
            f->action = COM_CHARGE_MP;
        return 1;
    case MOVE_DASH_ASIDE:
        if (!Dashing(f)) f->action = ComRand() % 100 <= kSideRoll ? COM_DASH_270 : COM_DASH_90;
        return 1;
    case MOVE_LONG_RANGE:
        if (f->ComTryBurst()) return 1;
        if (f->IsPathBlockedByStage(&t.toTarget, t.stage))
            f->action = COM_RISE;
        else if (t.distance <= GetShotReach(f->shotType))
            f->StartShot(0);
        else if (!f->ComTryUseSkill(1, t.distance, 1, t.stage))
            f->action = COM_KEEP_DISTANCE;
        return 1;
    case MOVE_SHOOT_READY:
        if (f->mp < f->mpLow)
            f->action = COM_CHARGE_MP;
        else if (f->IsPathBlockedByStage(&t.toTarget, t.stage))
            f->action = COM_RISE;
        else
            ShootOrSkill(f, t, 0);
        return 1;
    case MOVE_DODGE_SHOT:
        RunDodgeShot(f, t);
        return 1;
    case MOVE_AVOID_SKILL:
        RunAvoidSkill(f, t);
        return 1;
    case MOVE_PRESS_STUN:
        RunPressStun(f, m.arg, t);
        return 1;
    case MOVE_ACT:
        f->action = m.arg;
        return 1;
    default:
        return 0;
    }
}

void RunComChoice(CComChara* f, const ComChoice& choice, ComTurn& t) {
    for (const ComMove& m : choice.moves) {
        if (m.kind == MOVE_END) return;
        if (RunComMove(f, m, t)) return;
    }
}

uint32_t RunComBands(CComChara* f, const ComBands& bands, int32_t roll, ComTurn& t) {
    for (size_t i = 0; i < bands.count; ++i) {
        const ComBand& b = bands.bands[i];
        if (roll <= b.last && f->level >= b.lowLevel && f->level <= b.highLevel) {
            RunComChoice(f, b.choice, t);
            return 1;
        }
    }
    return 0;
}
