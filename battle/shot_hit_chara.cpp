// One shot against one fighter: the team rule, the guard and barrier through the attack
// resolution, the counted hit on the first hit sphere touched with its reaction, the drains,
// the markers that push fighters out and wear down, and the plain touch test.
#include "battle/shot_common.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "fighter/chara.h"

namespace {
const uint8_t LastHitReaction = 10; // the reaction of a multi-hit shot's last hit
const uint16_t MarkerBounceSound = 31;
const uint8_t StatMarkersBroken = 2;
const uint8_t BarrierCatchingShots = 8;

// A mask of 0 marks a sphere that takes part in hits. The array is read without a check, so the
// caller must know that hitSpheres is not null and that i is below hitSphereCount.
bool IsActiveSphere(const CChara* f, uint32_t i) {
    return f->hitSpheres[i].mask == 0;
}

void SpawnFighterEffect(CChara* f, uint16_t effect, const CkldVector3* at) {
    if (effect != SHOT_NO_EFFECT)
        f->SpawnEffect(at, nullptr, 1, effect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE, EFFECT_SLOT_NONE, 1);
}

// The first active hit sphere the shot sphere touches; -1 none.
int FirstSphere(CChara* f, const CkldVector3& at, float radius, const CkldVector3& step,
                CkldVector3* contact) {
    if (!f->hitSpheres || !f->hitSphereCentres) return -1;
    // The lowest touching index wins, not the nearest sphere. Both sides are swept over the frame,
    // the shot by its step and the fighter's sphere by its displacement, so a fast shot cannot
    // pass between two frames unnoticed.
    for (uint32_t i = 0; i < f->hitSphereCount; ++i)
        if (IsActiveSphere(f, i) && SpheresTouch(at, radius, step, f->hitSphereCentres[i],
                                                 f->hitSpheres[i].radius, f->displacement, contact))
            return int(i);
    return -1;
}

// A negative power becomes 0. A bare cast would turn -5 into 65531 points of damage.
uint16_t Damage(int16_t power) {
    return uint16_t(power < 0 ? 0 : power);
}

// A shot that answers false keeps its whole step after a hit. Type 124 does so once its speed is
// 0, which HitChara sets when the shot takes hold of a fighter.
bool StopsAtFighter(const CShot* s) {
    const uint8_t t = s->param.type, c = s->param.category;
    if (c == SHOT_CAT_BEAM || c == SHOT_CAT_AREA || t == 32 || t == 65 || t == 73) return false;
    return !(t == 124 && s->param.speed == 0.0f);
}
} // namespace

// The test narrows in three stages: the sphere around the whole body, then the fighter's guard,
// then the single hit spheres. Contact with the guard or with a figure also answers 1, so the
// result does not mean that damage was dealt. Destroy deletes this shot, so each path that calls
// it returns at once without reading a member.
uint32_t CShot::HitChara(CChara* f) {
    const uint8_t type = param.type;
    if (!f || param.reaction == SHOT_INERT || owner.Get() == f) return 0;
    // These kinds leave before the radius and team checks below, so neither check is applied to
    // them here.
    if (type == 131 || type == 132) return HitCharaByBlast(f);
    if (type == 67 || type == 123) return HitCharaByParticles(f);
    if (type == 74) return HitCharaByTrail(f);
    if (param.category == SHOT_CAT_MARKER) return HitCharaByMarker(f);
    if (type == 77 || param.radius <= 0.0f) return 0;
    CChara* by = owner;
    // Team mates are passed over while the owner's first rule byte is 0. A shot whose owner has
    // ended skips this rule and can hit either team.
    if (by && by->team == f->team && by->ruleBytes[0] == 0) return 0;
    const uint32_t k = ShotFighterIndex(f);
    CkldVector3 p = position;
    if (type == 64) p.y += 12.0f;
    if (type == 73) {
        if (param.lifetime >= 2.0f) return 0;
        p.y += param.radius;
    }
    const float r = param.radius + (type == 90 ? 2.0f : 0.0f);
    CkldVector3 body, contact;
    f->GetBodySphereCentre(&body);
    // The body sphere takes the fighter's height as its radius. It is a coarse bound that spares
    // distant fighters the guard and the walk over the hit spheres.
    if (!SpheresTouch(p, r, step, body, f->height, f->displacement, &contact)) return 0;
    if (type == 32) {
        // A ring: the fighter must pass through its disc.
        const CkldVector3 axis = direction.Normalized();
        // The ring's own step is taken off the fighter's motion, so the disc can be treated as
        // standing still. With the axis along z, the body at z 10, a fighter radius of 2, no
        // displacement and a ring step of 4, the segment runs from 10 to 4, and a disc at z 7 is
        // crossed.
        const CkldVector3 end = body - axis * f->radius + f->displacement - step;
        if (!SegmentCrossesDisc(body, end, position, axis, param.radius, nullptr)) return 0;
    }
    // These kinds deal no damage here. They start their follow-up once per hit interval, yet
    // report contact during the wait as well.
    if (param.category == SHOT_CAT_FIGURE || type == 82 || type == 84) {
        if (hitTimers[k] <= 0.0f) {
            hitTimers[k] = param.hitInterval;
            SpawnSubShot(f, &contact, SUB_SHOT_HIT);
        }
        return 1;
    }
    // While the timer runs the attack is still offered to the guard, but with no effect and no
    // damage.
    const bool rehit = hitTimers[k] > 0.0f;
    CkldVector3 guarded;
    if (f->ResolveAttack(&contact, &step, param.radius, param.attackLevel,
                         rehit ? SHOT_NO_EFFECT : param.hitEffect, by, type, rehit ? 0 : Damage(param.power),
                         &guarded)) {
        SpawnSubShot(f, &guarded, SUB_SHOT_GUARDED);
        // The timer is not restarted during a rehit. Otherwise a shot in constant contact would
        // keep renewing it and never strike again.
        if (!rehit) hitTimers[k] = param.hitInterval;
        if (param.vanishOnHit) {
            Destroy();
            return 1;
        }
        // A beam's step reaches from its start to its tip, so this ends the beam at the guarded
        // point.
        if (param.category == SHOT_CAT_BEAM) step = guarded - position;
        if (f->barrierType == BarrierCatchingShots && f->owner.Get() == by) {
            f->shots[0] = this;
            target = f;
            catcher = f; // its slot is cleared at the shot's end even when the target changes
        }
        return 1;
    }
    // The hit limit is checked after the guard, so a shot that has used up its hits can still be
    // guarded.
    if (hitCounts[k] >= param.maxHits || f->hitSphereCount == 0 || rehit) return 0;
    if (FirstSphere(f, p, r, step, &contact) < 0) return 0;
    // The push direction runs from the contact to the body, but for the ring from its centre.
    CkldVector3 n = type == 32 ? body - p : body - contact;
    if (type == 142 || type == 143) n.y = 0;
    n = n.Normalized();
    // The byte stays at 255, since wrapping to 0 would make the shot look as if it had never hit
    // this fighter.
    if (hitCounts[k] < 255) ++hitCounts[k];
    hitTimers[k] = param.hitInterval;
    uint8_t reaction = param.reaction;
    // With maxHits 3, hits one and two use the shot's own reaction and the third uses 10. A
    // single-hit shot keeps its own.
    if (hitCounts[k] >= param.maxHits && param.maxHits > 1) {
        reaction = LastHitReaction;
        if (type == 124) param.knock = 60.0f;
    }
    const uint8_t chosen = f->ChooseHitReaction(reaction, &n);
    const bool plain = type == 142 || type == 143;
    f->ApplyHitReaction(Damage(param.power), param.knock, &n, chosen, by,
                        plain                             ? 0
                        : param.category == SHOT_CAT_BEAM ? 1
                                                          : 0,
                        plain ? 0 : 1);
    SpawnFighterEffect(f, param.hitEffect, type == 32 ? &body : &contact);
    SpawnSubShot(f, &contact, SUB_SHOT_HIT);
    if (type == 100) {
        f->displayTime = 5.0f;
        f->target = nullptr;
    } else if (type == 124 && hitCounts[k] < param.maxHits) {
        param.speed = 0;
        param.turnRate = 0;
        target = f;
        f->displacement = CkldVector3();
    } else if (type == 126) {
        f->displacement = CkldVector3();
        f->velocity = CkldVector3();
    }
    if (param.vanishOnHit) {
        Destroy();
        return 1;
    }
    // The step now ends at the contact, so the later move does not carry the shot through the
    // fighter.
    if (StopsAtFighter(this)) step = contact - position;
    return 1;
}

uint32_t CShot::HitCharaByMarker(CChara* f) {
    CkldVector3 body, contact;
    f->GetBodySphereCentre(&body);
    if (!SpheresTouch(position, param.radius, step, body, f->height, f->displacement, &contact)) return 0;
    // The fighter is pushed out of the marker.
    const CkldVector3 d = position - body;
    const float reach = f->radius + param.radius + 0.1f;
    const float gap = d.Length();
    // Almost equal centres give no usable direction, so the fighter is moved toward the world
    // origin by the full reach.
    if (gap <= 0.1f) f->position -= f->position.Normalized() * reach;
    // With a fighter radius of 5 and a marker radius of 10 the reach is 15.1, so a gap of 12 moves
    // the fighter 3.1 away.
    if (gap < reach) f->position -= d.Normalized() * (reach - gap);
    const uint32_t k = ShotFighterIndex(f);
    // FirstSphere stands first because it also moves the contact onto the hit sphere, and the
    // bounce and follow-up below use that point even when no attack is active.
    if (FirstSphere(f, position, param.radius, step, &contact) >= 0 && f->IsAttackActive() &&
        hitTimers[k] <= 0.0f) {
        hitTimers[k] = param.hitInterval;
        // Power serves as the marker's endurance: 30 struck by an attack of 12 leaves 18, and
        // below 1 the marker breaks.
        param.power = int16_t(TruncToI16(float(param.power) - float(f->attackDamage)));
        SpawnFighterEffect(f, f->attackHitEffect, &contact);
        if (f->attackHitSound != 0xFFFF) f->PlaySound(f->attackHitSound, &contact, 0, 0);
    }
    const CkldVector3 away = (body - contact).Normalized();
    if (f->BounceOffWall(&away)) f->PlaySound(MarkerBounceSound, &contact, 0, 0);
    SpawnSubShot(f, &contact, SUB_SHOT_HIT);
    if (param.vanishOnHit || param.power < 1) {
        ++f->stats.counters[StatMarkersBroken];
        Destroy();
    }
    return 1;
}

// Guard, hit counts and timers are left alone, so a repeated call can show the hit effect again.
uint32_t CShot::HitTestChara(CChara* f, uint32_t cut) {
    if (!f) return 0;
    CkldVector3 body, contact;
    f->GetBodySphereCentre(&body);
    if (!SpheresTouch(position, param.radius, step, body, f->height, f->displacement, &contact)) return 0;
    if (FirstSphere(f, position, param.radius, step, &contact) < 0) return 0;
    SpawnFighterEffect(f, param.hitEffect, &contact);
    // FirstSphere has replaced the body contact, so the cut ends at the hit sphere.
    if (cut) step = contact - position;
    if (param.type == 124) {
        target = f;
        param.speed = 0;
        param.turnRate = 0;
    }
    if (param.vanishOnHit) Destroy();
    return 1;
}
