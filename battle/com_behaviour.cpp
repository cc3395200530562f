// The computer opponent's decision while its fighter is free: an approach or a held skill goes
// on, a scripted rule of the action-lock word decides, or one of the eight behaviour sets by
// the target's nearness and the personality.
#include "battle/com_chara.h"
#include "fighter/chara_geometry.h"

namespace {
typedef void (CComChara::*BehaviourSet)(CStage* stage);
// By target near, keep distance, variant.
const BehaviourSet kSets[2][2][2] = {
    {{&CComChara::ComFarRush, &CComChara::ComFarRushB}, {&CComChara::ComFarKeeper, &CComChara::ComFarKeeperB}},
    {{&CComChara::ComNearRush, &CComChara::ComNearRushB},
     {&CComChara::ComNearKeeper, &CComChara::ComNearKeeperB}},
};

const uint8_t kTargetsDestroyedStat = 2;
const uint8_t kBurstSkillWaitRoutine = 23; // a burst skill used at any distance
const uint32_t kHoverSteps = 12;

bool HoldKind(uint8_t startKind) {
    return startKind == 3 || startKind == 4;
}

void PutOnHome(CComChara* f) {
    MoveFighterBy(f, f->homePosition - f->position);
}

// A target object: the first hit brings it down and counts for its target.
void RunTargetObject(CComChara* f) {
    if (f->hp < f->maxHp && f->hp > 0) {
        f->hp = 0;
        f->action = COM_IDLE;
        if (CChara* t = f->target) ++t->stats.counters[kTargetsDestroyedStat];
    } else if (f->hp >= f->maxHp) {
        f->action = COM_WANDER;
    } else {
        f->action = COM_IDLE;
    }
}

// Sinks, rests, rises and rests again about its home point, invincible while it rests low.
void RunHoverLoop(CComChara* f) {
    const uint32_t m = f->counter % kHoverSteps;
    const float rest = f->LevelRow().freeInterval;
    if (m == 0) {
        f->action = COM_DESCEND;
        f->invincibleTime = rest;
    } else if (m == 3) {
        f->action = COM_RISE;
    } else {
        f->action = COM_IDLE;
        if (f->position.y > f->homePosition.y) {
            PutOnHome(f);
        } else if (m >= 4) {
            PutOnHome(f);
            if (ComRand() % 10 == 0) f->counter = kHoverSteps - 1;
        } else {
            f->invincibleTime = rest;
            if (ComRand() % 2 == 0) f->counter = 2;
        }
    }
    ++f->counter;
}

void RunReadySkill(CComChara* f, uint8_t slot) {
    if (f->skillGauges[slot] < 1.0f) {
        f->thinkTimer = 0;
        f->action = COM_IDLE;
        return;
    }
    const uint8_t kind = f->skillTableA[slot].startKind;
    if (kind == 2 || kind == 4) {
        f->action = COM_HOLD_SKILL;
        f->StartSkillA(slot, 1, 1, f->ComFrontFlag());
    } else {
        f->StartSkillA(slot, 0, 1, f->ComFrontFlag());
    }
}

void RunBurstSkill(CComChara* f) {
    if (!f->burst) {
        f->MagicBurst();
        f->counter = 0;
        return;
    }
    const tag_KLDSKILLSLOT& first = f->skillTableB[0];
    const float d = f->ComTargetDisplacement().Length();
    f->action = d <= first.comRange || first.routineId == kBurstSkillWaitRoutine ? COM_WAIT_FOR_SKILL : COM_DASH_IN;
}

// The first rule of the scripted bits that is set decides.
void RunScript(CComChara* f) {
    const uint32_t locks = f->actionLocks;
    if (locks & COM_LOCK_TARGET_OBJECT) return RunTargetObject(f);
    if (locks & COM_LOCK_HOVER_LOOP) return RunHoverLoop(f);
    if (locks & COM_LOCK_RUSH) {
        if (f->IsTargetNear())
            f->ComPickMeleeApproach();
        else
            f->action = COM_DASH_IN;
        return;
    }
    for (uint8_t slot = 0; slot < 3; ++slot)
        if (locks & (COM_LOCK_SKILL_A0 << slot)) return RunReadySkill(f, slot);
    if (locks & COM_LOCK_BURST_SKILL) RunBurstSkill(f);
}
} // namespace

void CComChara::ComRunBehaviour(CStage* stage) {
    if (level == COM_PASSIVE_LEVEL) {
        action = COM_IDLE;
        return;
    }
    if (action == COM_MELEE_CHARGE_A || action == COM_MELEE_CHARGE_B || action == COM_MELEE_CHARGE_C) return;
    if (action == COM_HOLD_SKILL) {
        if (skillSlot < 3 && HoldKind(skillTableA[skillSlot].startKind)) ComMoveWhileHolding();
        return;
    }
    const uint32_t scripted = actionLocks & COM_LOCK_SCRIPTED;
    if (scripted != 0 && scripted != COM_LOCK_FRAGILE) return RunScript(this);
    (this->*kSets[IsTargetNear() ? 1 : 0][keepDistance ? 1 : 0][variant ? 1 : 0])(stage);
}
