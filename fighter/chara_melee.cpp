// Starting melee attacks: the combo and its chained hits, the finishers and the dash attack
// from the special slots, the fixed melee attack and the guard counter. Each loads the current
// attack from a slot of the character's melee table.
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"

namespace {
enum : uint8_t {
    COMBO_SLOTS = 10,
    SLOT_FINISHER_A = 10, // also the fixed melee attack and the guard counter
    SLOT_FINISHER_B = 11,
    SLOT_FINISHER_C = 12,
    SLOT_DASH_ATTACK = 13,
    SLOT_FIXED_MELEE = 15,
};
enum : uint8_t { MOTION_COMBO_FIRST = 51, MOTION_FIXED_MELEE = 61 };
enum : uint8_t { REACTION_COMBO = 4, REACTION_LAST_HIT = 5, REACTION_FINISHER = 8 };

// The call and reaction of each special slot, 10 to 13.
const struct {
    uint8_t reaction;
    uint8_t voice;
} kSpecials[4] = {
    {REACTION_FINISHER, 20}, {REACTION_FINISHER, 18}, {REACTION_FINISHER, 19}, {REACTION_LAST_HIT, 21}};

const uint8_t kComboVoice = 17;
const uint16_t kSmallHitEffect = 7, kLargeHitEffect = 8;
const uint16_t kSmallHitSound = 21, kLargeHitSound = 22;
const float kLastHitKnockback = 2.5f;
const float kFixedMeleeCost = 10, kFixedMeleeKnockback = 30;
const uint8_t kFixedMeleeKind = 4;
const uint16_t kForm13FixedMeleeEffect = 378;

// The current attack's columns from slot s (no MP, no weapon).
void LoadSlot(CChara* f, uint8_t s) {
    f->attackWindowStart = f->meleeWindowStart[s];
    f->attackRecovery = f->meleeRecovery[s];
    f->attackDamage = f->meleeDamage[s];
    f->attackKnockback = f->meleeKnockback[s];
    f->trailOn = f->meleeTrail[s];
    f->activeHitMask = f->meleeHitMask[s];
    f->attackKind = f->meleeAttackKind[s];
    f->attackHitEffect = f->meleeHitEffect[s];
    f->pendingHitEffect = f->meleeSwingEffect[s];
    f->pendingHitSound = f->meleeSwingSound[s];
    f->attackHitSound = f->meleeHitSound[s];
    f->attackMaxHits = f->meleeMaxHits[s];
    f->attackRehitTime = f->meleeRehitTime[s];
}

// The slot's MP cost; a cost below 0 is a gain scaled by the MP rule.
void PaySlot(CChara* f, uint8_t s) {
    const float cost = f->meleeMpCost[s];
    PayMp(f, cost < 0 ? cost * f->mpRegenFactor : cost);
}

// The slot's weapon; a combo hit of forms 1 and 16 in the burst takes the burst weapon and its
// hit sphere instead.
void TakeSlotWeapon(CChara* f, uint8_t s) {
    if (s < COMBO_SLOTS && f->burst && (f->formId == 1 || f->formId == 16)) {
        f->SwitchWeapon(f->burstWeapon);
        f->activeHitMask |= 4;
    } else if (f->meleeWeapon[s] != 255) {
        f->SwitchWeapon(f->meleeWeapon[s]);
    }
}

void LoadSlotWithCosts(CChara* f, uint8_t s) {
    LoadSlot(f, s);
    PaySlot(f, s);
    TakeSlotWeapon(f, s);
}

// Every point of both trails at its trail's head, so a new attack draws no line from the last.
void ResetTrails(CChara* f) {
    for (int k = 0; k < CHARA_TRAILS; ++k) {
        CCharaTrail& t = f->trails[k];
        for (uint8_t i = 0; i < f->trailDefs[k].pointCount; ++i) {
            if (t.firstEdge) t.firstEdge[i] = t.firstHead;
            if (t.secondEdge) t.secondEdge[i] = t.secondHead;
        }
    }
}

// What every melee start does before it loads its slot.
void EnterMelee(CChara* f, uint32_t keepVelocity) {
    f->comboIndex = 0;
    ClearHitRecord(f, true);
    f->stateTimer = 0;
    f->state = CHARA_MELEE;
    f->request = REQUEST_NONE;
    ResetTrails(f);
    if (!keepVelocity) f->velocity = CkldVector3();
}
} // namespace

uint32_t CChara::StartMeleeAttack(uint8_t slot, uint32_t keepVelocity) {
    if (slot >= CHARA_MELEE_SLOTS || mp < meleeMpCost[slot]) return 0;
    const bool combo = slot < COMBO_SLOTS;
    if (actionLocks & (combo ? LOCK_COMBO_MELEE : LOCK_SPECIAL_MELEE)) return 0;
    // A character without a combo (type 5) or without special attacks (type 4) is refused
    // before anything changes.
    if (charaType == (combo ? 5 : 4)) return 0;
    EnterMelee(this, keepVelocity);
    if (combo) {
        finisherHoldTime = 0;
        LoadSlotWithCosts(this, 0);
        meleeSlot = 0;
        attackReaction = REACTION_COMBO;
        if (target) {
            // The approach of the melee update turns toward the target and starts the first hit.
            SetMotion(motionTable[MOTION_WALK_FRONT], 0, 0);
        } else {
            SetMotion(motionTable[MOTION_COMBO_FIRST], 0, 0);
            comboIndex = 1;
            if (VoiceChance()) PlayVoice(kComboVoice);
        }
        return 1;
    }
    LoadSlotWithCosts(this, slot);
    meleeSlot = slot;
    attackReaction = kSpecials[slot - SLOT_FINISHER_A].reaction;
    if (slot == SLOT_DASH_ATTACK) comboIndex = 1;
    PlayVoice(kSpecials[slot - SLOT_FINISHER_A].voice);
    return 1;
}

void CChara::ChainComboHit() {
    // The table holds ten combo hits, whatever length the character asks for.
    if (comboIndex >= COMBO_SLOTS) {
        state = CHARA_FREE;
        request = REQUEST_NONE;
        return;
    }
    SetMotion(motionTable[MOTION_COMBO_FIRST + comboIndex], 1, 1);
    LoadSlotWithCosts(this, comboIndex);
    meleeSlot = comboIndex;
    ClearHitRecord(this, false);
    ++comboIndex;
    const uint8_t length = burst ? comboLengthBurst : comboLength;
    if (comboIndex < length) {
        attackReaction = REACTION_COMBO;
    } else {
        if (attackHitEffect == kSmallHitEffect) attackHitEffect = kLargeHitEffect;
        if (attackHitSound == kSmallHitSound) attackHitSound = kLargeHitSound;
        attackReaction = REACTION_LAST_HIT;
        attackKnockback *= kLastHitKnockback;
    }
    state = CHARA_MELEE;
    request = REQUEST_NONE;
}

uint32_t CChara::StartFixedMeleeAttack(uint32_t keepVelocity) {
    if ((actionLocks & LOCK_SPECIAL_MELEE) || charaType == 2 || charaType == 3 || charaType == 4 ||
        mp < kFixedMeleeCost)
        return 0;
    EnterMelee(this, keepVelocity);
    dashAngle = -1;
    LoadSlot(this, SLOT_FINISHER_A);
    attackKnockback = kFixedMeleeKnockback;
    attackKind = kFixedMeleeKind;
    PayMp(this, kFixedMeleeCost);
    meleeSlot = SLOT_FIXED_MELEE;
    if (meleeWeapon[SLOT_FINISHER_A] != 255) SwitchWeapon(meleeWeapon[SLOT_FINISHER_A]);
    attackReaction = REACTION_LAST_HIT;
    SetMotion(motionTable[MOTION_FIXED_MELEE], 0, 0);
    if (formId == 13)
        SpawnEffect(&position, &facing, 1, kForm13FixedMeleeEffect, 0, 0.0f, 0, 0, EFFECT_SLOT_NONE, 1);
    PlayVoice(kSpecials[0].voice);
    return 1;
}

uint32_t CChara::StartGuardCounter(CChara* attacker) {
    const float cost = charaType <= 1 ? 20.0f : 15.0f;
    if (mp < cost || (actionLocks & (LOCK_SPECIAL_MELEE | LOCK_SHOT))) return 0;
    shotCooldown = 0;
    state = CHARA_GUARD_COUNTER;
    stateTimer = 0;
    request = REQUEST_NONE;
    stats.counters[STAT_REFLECTIONS] = 0;
    comboIndex = 0;
    ClearHitRecord(this, true);
    shotCount = 0;
    LoadSlot(this, SLOT_FINISHER_A);
    meleeSlot = SLOT_FINISHER_A;
    if (charaType <= 1 && meleeWeapon[SLOT_FINISHER_A] != 255) SwitchWeapon(meleeWeapon[SLOT_FINISHER_A]);
    dashAngle = 0;
    requestAngle = 0;
    attackReaction = REACTION_FINISHER;
    target = attacker;
    counterShooting = 0;
    PayMp(this, cost);
    ResetTrails(this);
    return 1;
}
