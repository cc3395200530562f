// Whether a fighter's live attack spheres reach another fighter this frame: swept from last
// frame's centres, the other's guard first, then its hurt spheres; the hit's reaction follows
// the attack's slot.
#include "fighter/chara.h"
#include "fighter/chara_geometry.h"

namespace {
const uint16_t kGuardSpark = 14;
const uint16_t kWallBreakEffect = 17;
const uint8_t kMeleeSource = 255;
const uint8_t kLightReaction = 4;
const uint8_t kFullReactionFrom = 10; // reactions from this type on come whole with the last hit only

// Counts the hit on b; true when b has now taken all the hits this attack may land.
bool CountHit(CChara* a, const CChara* b) {
    const uint8_t n = b->GetFighterIndex();
    a->attackHitCounts[n] = uint8_t(a->attackHitCounts[n] + 1);
    a->attackRehitTimers[n] = a->attackRehitTime;
    if (a->attackHitCounts[n] < a->attackMaxHits) return false;
    a->hitMask |= b->fighterBit;
    return true;
}

// The direction the hit pushes: by the attack's slot, forward, forward and up or down, or
// the direction of the blow.
CkldVector3 PushDirection(const CChara* a, const CkldVector3& blow) {
    const uint8_t slot = a->meleeSlot;
    if (slot <= 10 || slot == 13 || slot == 15) return YawForward(a->facing.y);
    if (slot == 11) return TurnedByYaw(CkldVector3::Make(0, 1, -1), a->facing.y).Normalized();
    if (slot == 12) return TurnedByYaw(CkldVector3::Make(0, -1, -1), a->facing.y).Normalized();
    return blow;
}

void LandHit(CChara* a, CChara* b, const CkldVector3& contact, bool last) {
    if (b->IsGuarding() && b->barrierType == 10 && b->guardPoints > 0) {
        // The magic wall, struck from inside it, wears down.
        b->guardPoints = int16_t(b->guardPoints - a->attackDamage);
        if (b->guardPoints > 0) return;
        b->SpawnEffect(&contact, nullptr, 1, kWallBreakEffect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE,
                       EFFECT_SLOT_NONE, 1);
        b->ReleaseEffectSlot(0);
        return;
    }
    CkldVector3 from = contact, centre;
    if (a->attackReaction == 8 || a->attackReaction == 9) a->GetBodyCentre(&from);
    b->GetBodyCentre(&centre);
    CkldVector3 d = (centre - from).Normalized();
    float kb = a->attackKnockback;
    uint8_t rt;
    if (a->attackReaction >= kFullReactionFrom && !last) {
        rt = b->ChooseHitReaction(kLightReaction, &d);
        kb = 0;
    } else {
        rt = b->ChooseHitReaction(a->attackReaction, &d);
    }
    d = PushDirection(a, d);
    if (!b->ApplyHitReaction(uint16_t(a->attackDamage), kb, &d, rt, a, 0, 1)) return;
    if (a->attackHitEffect != 0xFFFF)
        a->SpawnEffect(&contact, nullptr, 1, a->attackHitEffect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE,
                       EFFECT_SLOT_NONE, 1);
    if (a->attackHitSound != 0xFFFF) a->PlaySound(a->attackHitSound, &contact, 0, 0);
}
} // namespace

uint32_t CChara::MeleeHitTest(CChara* b) {
    if (!b || !hitSphereCentres || !prevHitSphereCentres || !hitSpheres) return 0;
    if (!b->hitSphereCentres || !b->prevHitSphereCentres || !b->hitSpheres) return 0;
    if (!IsAttackActive()) return 0;
    if (hitMask & b->fighterBit) return 0;
    if (attackRehitTimers[b->GetFighterIndex()] > 0) return 0;
    for (uint8_t i = 0; i < hitSphereCount; ++i) {
        if (!(hitSpheres[i].mask & activeHitMask)) continue;
        const CkldVector3 step = hitSphereCentres[i] - prevHitSphereCentres[i];
        const float r = hitSpheres[i].radius;
        if (b->ResolveAttack(&prevHitSphereCentres[i], &step, r, attackKind, kGuardSpark, this, kMeleeSource,
                             uint16_t(attackDamage), nullptr)) {
            CountHit(this, b);
            return 1;
        }
        for (uint8_t j = 0; j < b->hitSphereCount; ++j) {
            if (b->hitSpheres[j].mask != 0) continue;
            CkldVector3 pa = prevHitSphereCentres[i], pb = b->prevHitSphereCentres[j], contact;
            const CkldVector3 stepB = b->hitSphereCentres[j] - pb;
            if (!IntersectMovingSpheres(&pa, r, &step, &pb, b->hitSpheres[j].radius, &stepB, &contact, 0))
                continue;
            const bool last = CountHit(this, b);
            LandHit(this, b, contact, last);
            return 1;
        }
    }
    return 0;
}
