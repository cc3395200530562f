// Two fighters after both have moved: bodies pushed apart, guards and barriers pushing
// attackers back, two melee attacks that meet clashing, then each one's melee hit test.
#include "fighter/chara.h"
#include "fighter/chara_geometry.h"

namespace {
const uint16_t kClashEffect = 313;
const uint16_t kClashSound = 22;
const float kClashKnockback = 25;
const float kClashStop = 0.05f;
const float kBodyGap = 0.1f; // bodies are kept this far apart beyond touching

// Two fighters at one spot: which way each is put, by which of them can be pushed.
void SeparateCoincident(CChara* a, CChara* b, float s) {
    // The case is chosen by who may be pushed, and s is the full touching distance plus the gap.
    // With two pushable fighters one moves by s or both by s/2; a lone pushable one moves by s
    // back toward the origin instead of outward.
    const bool pushA = a->IsPushable(), pushB = b->IsPushable();
    if (pushA && pushB) {
        // A fighter in a banish move keeps its place and the other is put straight ahead of it. If
        // both are in one, a stays and b moves.
        if (a->state == CHARA_BANISH_MOVE)
            MoveFighterBy(b, YawForward(a->facing.y) * s);
        else if (b->state == CHARA_BANISH_MOVE)
            MoveFighterBy(a, YawForward(b->facing.y) * s);
        else {
            // Apart along the line from the stage centre.
            MoveFighterBy(a, a->position.Normalized() * (-s * 0.5f));
            MoveFighterBy(b, b->position.Normalized() * (s * 0.5f));
        }
    } else if (pushA) {
        MoveFighterBy(a, a->position.Normalized() * -s);
    } else if (pushB) {
        MoveFighterBy(b, b->position.Normalized() * -s);
    }
}

// Overlapping bodies pushed apart; true when they overlapped.
bool PushBodiesApart(CChara* a, CChara* b) {
    CkldVector3 ca, cb;
    CapsuleSphereCentres(a, b, &ca, &cb);
    const CkldVector3 d = ca - cb;
    const float dist = d.Length();
    // With radii 2 and 3 this gives 5.1, so centres 4.1 apart overlap by a depth of 1.
    const float s = a->radius + b->radius + kBodyGap;
    if (dist <= kBodyGap) SeparateCoincident(a, b, s);
    // Written as a negated comparison so that a NaN distance also counts as no overlap.
    if (!(dist < s)) return false;
    const float depth = s - dist;
    // Points from b to a, hence the plus sign for a and the minus sign for b below.
    const CkldVector3 n = d.Normalized();
    const bool pushA = a->IsPushable(), pushB = b->IsPushable();
    // Two pushable fighters take half the depth each, a lone one takes it all. When neither can be
    // pushed nothing moves, yet the overlap is still reported.
    const float share = pushA && pushB ? 0.5f : 1.0f;
    if (pushA) MoveFighterBy(a, n * (depth * share));
    if (pushB) MoveFighterBy(b, n * (-depth * share));
    return true;
}

bool IsLiveSphere(const CChara* f, uint8_t i) {
    return (f->hitSpheres[i].mask & f->activeHitMask) != 0;
}

// Two live melee attacks whose spheres meet this frame: both recoil and freeze, no damage.
bool Clash(CChara* a, CChara* b) {
    // Each side must pass both tests, so an attack in any state but CHARA_MELEE goes on to the hit
    // tests without clashing.
    if (!a->IsAttackActive() || !b->IsAttackActive()) return false;
    if (a->state != CHARA_MELEE || b->state != CHARA_MELEE) return false;
    // Refused only when each has already marked the other. If just one of them has landed its hit,
    // a clash is still possible.
    if ((a->hitMask & b->fighterBit) && (b->hitMask & a->fighterBit)) return false;
    for (uint8_t i = 0; i < a->hitSphereCount; ++i) {
        if (!IsLiveSphere(a, i)) continue;
        for (uint8_t j = 0; j < b->hitSphereCount; ++j) {
            if (!IsLiveSphere(b, j)) continue;
            CkldVector3 pa = a->prevHitSphereCentres[i], pb = b->prevHitSphereCentres[j], contact;
            // Each sphere is swept from its previous centre to its present one, so fast attacks
            // that cross between two frames still meet.
            const CkldVector3 stepA = a->hitSphereCentres[i] - pa, stepB = b->hitSphereCentres[j] - pb;
            if (!IntersectMovingSpheres(&pa, a->hitSpheres[i].radius, &stepA, &pb, b->hitSpheres[j].radius,
                                        &stepB, &contact, 0))
                continue;
            // Both bits are set together, which makes the test at the top refuse this pair for as
            // long as the bits stay.
            a->hitMask |= b->fighterBit;
            b->hitMask |= a->fighterBit;
            const CkldVector3 n = (a->hitSphereCentres[i] - b->hitSphereCentres[j]).Normalized();
            const CkldVector3 back = -n;
            a->ApplyHitReaction(0, kClashKnockback, &n, 7, b, 0, 1);
            b->ApplyHitReaction(0, kClashKnockback, &back, 7, a, 0, 1);
            // Set after both reactions so that this freeze time is the one that stands.
            a->hitStopTime = b->hitStopTime = kClashStop;
            a->SpawnEffect(&contact, nullptr, 1, kClashEffect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE,
                           EFFECT_SLOT_NONE, 1);
            a->PlaySound(kClashSound, &contact, 0, 0);
            return true;
        }
    }
    return false;
}

bool HasSpheres(const CChara* f) {
    return f->hitSphereCentres && f->prevHitSphereCentres && f->hitSpheres;
}
} // namespace

// Returns 1 when the pair touched in some way and 0 otherwise. The steps run from bodies to guards
// to attacks, and the first attack contact ends the call, so which fighter is "this" decides whose
// hit is tried first.
uint32_t CChara::ResolveContact(CChara* b) {
    if (!b || PassesThroughAll(this) || PassesThroughAll(b)) return 0;
    uint32_t result = 0;
    CkldVector3 ca, cb;
    GetBodyCentre(&ca);
    b->GetBodyCentre(&cb);
    const float h = height + b->height;
    // A cheap test on squared distance: heights 10 and 8 make the pair near below 18 apart,
    // compared as 324.
    const bool near = (ca - cb).LengthSq() < h * h;
    // Distant fighters still go on when either attacks, since an attack may reach farther than the
    // bodies do.
    if (!near && !IsAttackActive() && !b->IsAttackActive()) return 0;
    if (near) {
        // In this skill phase, once b has been hit, the bodies are left overlapping and the
        // contact is reported without a push.
        if (RunsSkillPhase(this, 63, 1) && (hitMask & b->fighterBit))
            result = 1;
        else if (PushBodiesApart(this, b))
            result = 1;
    }
    // Both guards get their turn, and their return values do not change the result.
    PushFromGuard(b);
    b->PushFromGuard(this);
    if (!IsHittable() || !b->IsHittable()) return 0;
    // Team-mates push each other but go no further, so they neither clash nor hit each other here.
    if (team == b->team) return result;
    if (!HasSpheres(this) || !HasSpheres(b)) return 0;
    // Must precede the hit tests: a clash returns at once, so neither attack can deal its damage
    // in this call.
    if (Clash(this, b)) return 1;
    if (MeleeHitTest(b)) return 1;
    if (b->MeleeHitTest(this)) return 1;
    return result;
}

// Pushes o out of this fighter's barrier and returns 1 when it touched. Types 1 to 4 and 10 are
// round, tested by distance and angle; 0 and 5 are a flat disc facing forward.
uint32_t CChara::PushFromGuard(CChara* o) {
    if (!o || !IsGuarding()) return 0;
    const CkldVector3 g = position + TurnedByYaw(barrierOffset, facing.y);
    CkldVector3 co;
    o->GetBodyCentre(&co);
    const CkldVector3 forward = YawForward(facing.y), back = -forward;
    const bool spared = o == owner.Get();
    switch (barrierType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 10: {
        const CkldVector3 v = g - co;
        const float reach = o->radius + barrierRadius + kBodyGap;
        const float dist = v.Length();
        if (!(dist < reach)) return 0;
        const float depth = reach - dist;
        const CkldVector3 n = v.Normalized();
        // The angle is 0 when o stands straight ahead of the barrier. An arc of 60 covers 60
        // degrees to each side, and 180 or more covers all round.
        if (n.AngleTo(&back) > barrierArc && barrierArc < 180) return 0;
        // A raised wall holds its ground and o takes the whole depth. Otherwise guard and attacker
        // give way by half each.
        if (barrierType == 10 && wallRaised) {
            if (!spared) MoveFighterBy(o, forward * depth);
        } else if (!spared) {
            MoveFighterBy(this, back * (depth * 0.5f));
            MoveFighterBy(o, forward * (depth * 0.5f));
        }
        return 1;
    }
    case 0:
    case 5: {
        // The segment runs from o's centre toward the guard, as long as its radius plus the gap.
        // Crossing the barrier's plane means the body has reached it.
        const CkldVector3 q = co + back * (o->radius + kBodyGap);
        CkldVector3 hit;
        if (!IntersectSegmentPlane(&co, &q, &g, &forward, &hit)) return 0;
        if ((g - hit).Length() > barrierRadius) return 0;
        // The part of the segment beyond the plane: with radius 2 and the plane 1.5 from the
        // centre, 2.1 - 1.5 = 0.6, so each moves 0.3.
        const float depth = (o->radius + kBodyGap) - (hit - co).Length();
        MoveFighterBy(this, back * (depth * 0.5f));
        MoveFighterBy(o, forward * (depth * 0.5f));
        return 1;
    }
    default:
        return 0;
    }
}
