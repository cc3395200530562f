// Effects a fighter spawns: the points and rotations they follow by attachment code, the
// slots that keep them, the melee swing's pending effect and sound, and the momentum test of
// the skill dispatcher.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"

namespace {
// SpawnPendingHitEffect gives this effect a null direction, where other effects get the fighter's
// facing.
const uint16_t kNoDirectionEffect = 81;

CkldVector3* ArrayPoint(CkldVector3* array, uint32_t n, uint32_t count) {
    return array && n < count ? &array[n] : nullptr;
}

// The point a position code follows, or null (first matching rule decides).
const CkldVector3* FollowedPosition(CChara* f, uint8_t code) {
    CChara* t = f->target;
    switch (code) {
    case 0:
        return &f->position;
    case 1:
        return t ? &t->position : nullptr;
    case 2:
        return &f->weaponPosition;
    case 3:
        return &f->barrierPosition;
    case 4:
        return t ? &t->barrierPosition : nullptr;
    default:
        break;
    }
    // Code 5 is attach point 0. This test runs before the hit spheres, so a fighter with more than
    // 16 attach points also claims codes from 21 on.
    if (code - 5 < f->attachPointCount)
        return ArrayPoint(f->attachPointPositions, code - 5u, f->attachPointCount);
    if (code >= 21 && code - 21 < f->hitSphereCount)
        return ArrayPoint(f->hitSphereCentres, code - 21u, f->hitSphereCount);
    // These are the target's spheres, bounded by the target's own count: code 83 is its sphere 2.
    if (code >= 81 && code <= 139 && t) return ArrayPoint(t->hitSphereCentres, code - 81u, t->hitSphereCount);
    if (code >= 141 && code <= 145) {
        // Only 141 and 142 index a child; 143 to 145 end here with null.
        CChara* child = code <= 142 ? f->children[code - 141] : nullptr;
        return child ? &child->position : nullptr;
    }
    if (f->bits && code >= 146 && code - 146 < f->bitCount) return &f->bits[code - 146].muzzle;
    if (f->bits && code >= 166 && code - 166 < f->bitCount) return &f->bits[code - 166].position;
    return nullptr;
}

const CkldVector3* FollowedRotation(CChara* f, uint8_t code) {
    CChara* t = f->target;
    switch (code) {
    case 0:
        return &f->facing;
    case 1:
        return t ? &t->facing : nullptr;
    case 2:
        return &f->weaponRotation;
    case 3:
        return &f->barrierRotation;
    case 4:
        return t ? &t->barrierRotation : nullptr;
    // Rotation codes are not the position codes throughout: 21 is effectRotation here but falls in
    // the hit sphere range in FollowedPosition.
    case 21:
        return &f->effectRotation;
    case 141:
    case 142:
        return f->children[code - 141] ? &f->children[code - 141]->facing : nullptr;
    default:
        break;
    }
    if (f->bits && code >= 146 && code - 146 < f->bitCount) return &f->bits[code - 146].direction;
    return nullptr;
}
} // namespace

// Creates the effect through the global function of the same name, then applies time, loop,
// followed points and slot. If creation fails it returns 0 with the slot's old effect untouched
// and nothing sent.
uint32_t CChara::SpawnEffect(const CkldVector3* at, const CkldVector3* direction, uint8_t releaseWhenDone,
                             uint16_t effect, uint8_t loop, float startTime, uint8_t positionCode,
                             uint8_t rotationCode, uint8_t slot, uint32_t send) {
    CEffectInstance* e = ::SpawnEffect(at, direction, releaseWhenDone, effect);
    if (!e) return 0;
    if (startTime != 0) e->SetTime(startTime);
    if (loop) e->SetLoop(1);
    // The effect is given the address of a live field or array element, not a copy. This is why
    // ChangeForm calls ReleaseFollowers before it frees the arrays.
    if (const CkldVector3* p = FollowedPosition(this, positionCode)) e->SetFollowPosition(p);
    if (const CkldVector3* r = FollowedRotation(this, rotationCode)) e->SetFollowDirection(r);
    if (CEffectHandle* h = GetEffectSlotHandle(slot)) {
        // The old effect goes first, because once the handle is overwritten the slot can no longer
        // reach it.
        if (CEffectInstance* old = ResolveEffectHandle(*h)) old->Destroy();
        *h = GetEffectHandle(e);
    }
    // Codes and slot number are sent instead of the pointers they resolved to, which mean nothing
    // outside this process.
    if (send)
        SendEffectSpawn(at, direction, releaseWhenDone, loop, effect, startTime, positionCode, rotationCode,
                        slot, GetFighterIndex());
    return 1;
}

void CChara::SpawnPendingHitEffect() {
    if (pendingHitEffect != 0xFFFF) {
        const CkldVector3* at = nullptr;
        // The first sphere sharing a bit with activeHitMask wins: mask 4 matches an active mask of
        // 6, mask 1 does not.
        for (uint8_t i = 0; i < hitSphereCount && hitSpheres && hitSphereCentres && !at; ++i)
            if (hitSpheres[i].mask & activeHitMask) at = &hitSphereCentres[i];
        // With no matching sphere the effect stays pending for a later call, while the sound below
        // is used up on this one.
        if (at) {
            SpawnEffect(at, pendingHitEffect == kNoDirectionEffect ? nullptr : &facing, 1, pendingHitEffect,
                        0, 0.0f, ATTACH_NONE, ATTACH_NONE, EFFECT_SLOT_NONE, 1);
            pendingHitEffect = 0xFFFF;
        }
    }
    if (pendingHitSound != 0xFFFF) {
        // 255 clears the pending sound without playing anything.
        if (pendingHitSound != 255) PlaySound(pendingHitSound, &position, 0, 0);
        pendingHitSound = 0xFFFF;
    }
}

// The handle is cleared even when its effect has already gone. Only a release that destroyed a
// live effect is sent and returns 1.
uint32_t CChara::ReleaseEffectSlot(uint8_t slot) {
    CEffectHandle* h = GetEffectSlotHandle(slot);
    if (!h) return 0;
    CEffectInstance* e = ResolveEffectHandle(*h);
    *h = CEffectHandle{};
    if (!e) return 0;
    e->Destroy();
    SendEffectRelease(slot, GetFighterIndex());
    return 1;
}

uint8_t CChara::LetsMomentumCoast() {
    // The bound on skillSlot matches the three rows of skillTableA.
    if (skillStateFlag && skillSlot < 3) {
        const uint8_t kind = skillTableA[skillSlot].startKind;
        if (kind == 3 || kind == 4) return 0;
    }
    if (shots[0] && shots[0]->GetType() == 62) return 0;
    if (skillId == 22 || skillId == 53) return 0;
    // Past this point skillId counts only during CHARA_SKILL, whereas 22 and 53 above answer 0 in
    // any state.
    if (state != CHARA_SKILL) return 1;
    switch (skillId) {
    case 75:
    case 70:
    case 25:
    case 6:
    case 20:
    case 58:
        return 0;
    case 5:
    case 30:
    case 51:
    case 80:
    case 81:
        return skillPhase >= 1 ? 0 : 1;
    case 63:
        return skillPhase == 1 ? 0 : 1;
    case 82:
        // Skill 82 answers 0 only from phase 1 on and only while it has no owner.
        return skillPhase >= 1 && !owner.Get() ? 0 : 1;
    default:
        return 1;
    }
}
