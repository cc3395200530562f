// Starting the character's skills: the three of its first table (charged while their button is
// held when the slot allows it) and the two burst skills of its second table, and the magic
// wall the first burst skill raises.
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"

namespace {
const uint8_t kEmptySlot = 255;
const uint16_t kMagicWallEffect = 15;

// What a skill's start clears of the attack before it: the live spheres and the hit record.
void ClearAttack(CChara* f) {
    f->activeHitMask = 0;
    f->trailOn = 0;
    ClearHitRecord(f, true);
}
} // namespace

uint32_t CChara::StartSkillA(uint8_t slot, uint8_t hold, uint32_t reset, uint32_t keepVelocity) {
    if (slot > 2 || skillTableA[slot].routineId == kEmptySlot || (actionLocks & (LOCK_SKILL_A0 << slot)))
        return 0;
    const tag_KLDSKILLSLOT& entry = skillTableA[slot];
    if (previousSkillSlot != slot) {
        skillFlagTime = 0;
        skillTimedFlag = 0;
        previousSkillSlot = skillSlot;
    }
    if (reset) {
        phaseTimer = 0;
        effectTimer = 0;
        skillSecondTimer = 0;
        wallRaised = 0;
        skillPhase = 0;
        skillCounter = 0;
        skillArmour = 1;
        ClearAttack(this);
        if (!keepVelocity) velocity = CkldVector3();
        if (!skillTimedFlag) {
            skillFlagTime = 0;
            previousSkillSlot = skillSlot;
        }
    }
    skillSlot = slot;
    // A fresh start; a held charge, or one kept by the timed flag, keeps its meter.
    if (!skillStateFlag && !skillTimedFlag) skillMeter = 0;
    skillStateFlag = hold;
    skillId = entry.routineId;
    skillKind = entry.skillKind;
    if (hold && entry.startKind != 0 && !skillTimedFlag) {
        // The charge phase: the routine charges while the fighter goes on in its own state.
        SkillDispatcher(this, nullptr, nullptr, 0);
    } else {
        state = CHARA_SKILL;
        skillGauges[slot] = 0;
        ++stats.counters[STAT_SKILL_A0 + slot];
        skillStateFlag = 0;
        skillTimedFlag = 0;
    }
    return hold && (entry.startKind == 3 || entry.startKind == 4) ? 0 : 1;
}

uint32_t CChara::StartSkillB(uint8_t slot) {
    if (slot > 1) return 0;
    // The second burst skill is a last resort: below a sixth of the HP (any time in training).
    if (slot == 1 && !training && !(hp < float(maxHp / 6))) return 0;
    const tag_KLDSKILLSLOT& entry = skillTableB[slot];
    if ((actionLocks & (LOCK_SKILL_B0 << slot)) || entry.routineId == kEmptySlot) return 0;
    wallRaised = 0;
    skillMeter = 0;
    skillPhase = 0;
    phaseTimer = 0;
    skillCounter = 0;
    effectTimer = 0;
    skillId = entry.routineId;
    skillKind = entry.skillKind;
    ++stats.counters[STAT_SKILL_B0 + slot];
    skillSlot = slot;
    state = CHARA_SKILL;
    // The burst ends with the skill, unless the battle rule keeps it on.
    if (burstGainFactor >= 0) {
        burstGauge = 0;
        burst = 0;
    }
    ClearAttack(this);
    swingValue = 0;
    velocity = CkldVector3();
    if (slot == 0) StartMagicWall();
    return 1;
}

uint32_t CChara::StartMagicWall() {
    if (state != CHARA_SKILL || wallRaised) return 0;
    barrierArc = 360;
    barrierRadius = 10.0f;
    wallRaised = 1;
    barrierType = 10;
    barrierOffset.Set(0, 3.5f, 0);
    guardPoints = int16_t(skillTableB[skillSlot < 2 ? skillSlot : 0].guardPoints);
    SpawnEffect(&position, &facing, 0, kMagicWallEffect, 1, 0.0f, 0, 0, 0, 1);
    return 1;
}
