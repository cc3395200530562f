// The computer opponent's use of its skills and of the magic burst: by the level's skill
// chance, the burst skills while the burst is on, else the first ready skill of the kind asked.
// The character's skill entries carry the kind the computer uses them for in their parameter
// byte (0 general, 1 ranged with the entry's range, 2 against shots, 3 against melee).
#include "battle/com_chara.h"

namespace {
const uint8_t kEmptySkill = 255;
enum : uint8_t { USE_AGAINST_SHOTS = 2, USE_AGAINST_MELEE = 3 };

bool SkillRollPasses(const CComChara* f) {
    return ComRand() % 100 < f->LevelRow().skillChance;
}

// A table-A entry its start would take: not empty and not locked.
bool CanStartSkillA(const CComChara* f, uint8_t slot) {
    return f->skillTableA[slot].routineId != kEmptySkill && !(f->actionLocks & (LOCK_SKILL_A0 << slot));
}

bool BurstSkillOfKind(const CComChara* f, uint8_t slot, uint8_t useKind) {
    return f->skillTableB[slot].skillKind == useKind;
}

// A defence skill: a burst skill of the kind, else a ready table-A skill of the kind that
// starts without a hold.
uint32_t TryDefenceSkill(CComChara* f, uint8_t useKind) {
    if (f->level == 0 || !SkillRollPasses(f)) return 0;
    if (f->burst)
        for (uint8_t slot = 0; slot < 2; ++slot)
            if (BurstSkillOfKind(f, slot, useKind) && f->StartSkillB(slot)) return 1;
    for (uint8_t i = 0; i < 3; ++i) {
        const tag_KLDSKILLSLOT& e = f->skillTableA[i];
        if (f->skillGauges[i] < 1.0f || e.skillKind != useKind || e.startKind == 2 || e.startKind > 3) continue;
        if (!CanStartSkillA(f, i)) continue;
        f->StartSkillA(i, 0, 1, f->ComFrontFlag());
        return 1;
    }
    return 0;
}
} // namespace

uint32_t CComChara::ComTryUseSkill(uint8_t useKind, float distance, uint8_t hold, CStage*) {
    if (level == 0 || !SkillRollPasses(this)) return 0;
    if (burst) {
        // The last resort first, while HP is down to a sixth.
        if (BurstSkillOfKind(this, 1, useKind) && hp <= float(maxHp / 6) && StartSkillB(1)) return 1;
        if (BurstSkillOfKind(this, 0, useKind) && StartSkillB(0)) return 1;
    }
    for (uint8_t i = 0; i < 3; ++i) {
        const tag_KLDSKILLSLOT& e = skillTableA[i];
        if (skillGauges[i] < 1.0f || e.skillKind != useKind) continue;
        if (useKind == 1 && e.comRange < distance) continue;
        if (!CanStartSkillA(this, i)) continue;
        if (hold || e.startKind == 2 || e.startKind == 4) {
            action = COM_HOLD_SKILL;
            hold = 1;
        }
        StartSkillA(i, hold, 1, ComFrontFlag());
        return 1;
    }
    return 0;
}

uint32_t CComChara::ComTryShotDefenceSkill() {
    return TryDefenceSkill(this, USE_AGAINST_SHOTS);
}

uint32_t CComChara::ComTryMeleeDefenceSkill() {
    return TryDefenceSkill(this, USE_AGAINST_MELEE);
}

uint32_t CComChara::ComTryBurst() {
    if (level < 2 || burstGauge < 100 || burst || !SkillRollPasses(this)) return 0;
    MagicBurst();
    // A locked burst does not start.
    return state == CHARA_MAGIC_BURST ? 1 : 0;
}
