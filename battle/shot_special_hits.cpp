// The shot types whose hits work differently: the blasts that fall off with distance, the
// shots that strike with their effect's particles, and the walking figure's body.
#include "battle/shot_behaviour.h"
#include "battle/shot_common.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "engine/graphics/resource_tables.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"

#include <algorithm>

namespace {
// Played by HitCharaByTrail in addition to the shot's own hit effect.
const uint16_t FigureHitEffect = 8, FigureHitSound = 22;
// Radius of a particle's head segment and of the segments after it.
const float ParticleHeadRadius = 10.0f, ParticleTailRadius = 5.5f;

// A sphere takes part in hit tests only while its mask is 0; a single set bit takes it out.
bool IsActiveSphere(const CChara* f, uint32_t i) {
    return f->hitSpheres[i].mask == 0;
}

// The first active hit sphere of the fighter the moving sphere touches; -1 none.
int FirstSphereTouched(CChara* f, const CkldVector3& at, float radius, const CkldVector3& motion,
                       CkldVector3* contact) {
    // Missing sphere data counts as no touch, so callers need no check of their own.
    if (!f->hitSpheres || !f->hitSphereCentres) return -1;
    // The lowest index wins, not the nearest sphere. The fighter's displacement is passed too, so
    // both sides' motion counts in the test.
    for (uint32_t i = 0; i < f->hitSphereCount; ++i)
        if (IsActiveSphere(f, i) && SpheresTouch(at, radius, motion, f->hitSphereCentres[i],
                                                 f->hitSpheres[i].radius, f->displacement, contact))
            return int(i);
    return -1;
}

// The direction a hit pushes: a unit vector from the contact toward the body's centre.
CkldVector3 AwayFrom(CChara* f, const CkldVector3& contact) {
    CkldVector3 body;
    f->GetBodySphereCentre(&body);
    return (body - contact).Normalized();
}

// A counted hit: the count and the re-hit timer, the reaction chosen from the shot's own, the
// damage.
void LandHit(CShot* s, CChara* f, uint32_t k, const CkldVector3& contact, int16_t damage, float knock,
             uint8_t reaction) {
    const CkldVector3 n = AwayFrom(f, contact);
    // The count stops at 255 instead of wrapping to 0, which would make a spent shot look unused.
    if (s->hitCounts[k] < 255) ++s->hitCounts[k];
    // Starts the wait before the same fighter can be hit again; each of the three hit methods
    // tests this timer before landing a hit.
    s->hitTimers[k] = s->param.hitInterval;
    const uint8_t r = f->ChooseHitReaction(reaction, &n);
    // Negative damage becomes 0 before the cast, since -1 would turn into 65535.
    f->ApplyHitReaction(uint16_t(damage < 0 ? 0 : damage), knock, &n, r, s->owner, 0, 1);
}

void SpawnFighterEffect(CChara* f, uint16_t effect, const CkldVector3* at) {
    if (effect != SHOT_NO_EFFECT)
        f->SpawnEffect(at, nullptr, 1, effect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE, EFFECT_SLOT_NONE, 1);
}

} // namespace

CBlastHit GetBlastHit(int16_t power, float knock, float distance) {
    // Full at the centre, nothing at 40 units and beyond.
    const float falloff = std::clamp(1.0f - 0.025f * distance, 0.0f, 1.0f);
    // With power 100 and knock 40 at distance 20 the falloff is 0.5, giving damage 50, knock 20,
    // level 2 and reaction 5. At the centre the knock stays 40, which gives level 3 and reaction
    // 10.
    CBlastHit h;
    h.damage = int16_t(TruncToI16(float(power) * falloff));
    h.knock = knock * falloff;
    h.level = h.knock <= 15.0f ? 0 : h.knock <= 30.0f ? 2 : 3;
    h.reaction = h.knock <= 15.0f ? 4 : h.knock <= 30.0f ? 5 : 10;
    return h;
}

// A result of 1 doesn't prove a hit: it is also returned when the spheres miss or the fighter
// guards. The shot's own target is passed over.
uint32_t CShot::HitCharaByBlast(CChara* f) {
    if (!f || target.Get() == f || param.radius <= 0.0f) return 0;
    const uint32_t k = ShotFighterIndex(f);
    CkldVector3 body;
    f->GetBodySphereCentre(&body);
    // A coarse test against the body's centre with radius 0, made before the guard and the single
    // hit spheres are looked at.
    if (!SpheresTouch(position, param.radius, step, body, 0.0f, f->displacement, nullptr)) return 1;
    const CBlastHit blast = GetBlastHit(param.power, param.knock, (body - position).Length());
    CkldVector3 contact;
    // While the re-hit timer runs the attack is still put to the fighter, but with no damage, so a
    // guard can answer it without costing anything extra.
    const uint16_t offered = hitTimers[k] > 0.0f ? 0 : uint16_t(blast.damage);
    if (f->ResolveAttack(&position, &step, param.radius, blast.level, SHOT_NO_EFFECT, owner, param.type,
                         offered, &contact)) {
        SpawnSubShot(f, &contact, SUB_SHOT_GUARDED);
        // A timer that is still running is left alone, so repeated guarding does not prolong the
        // wait.
        if (hitTimers[k] <= 0.0f) hitTimers[k] = param.hitInterval;
        return 1;
    }
    // Placed after the guard, so a shot that has used up its hits can still be guarded.
    if (hitCounts[k] >= param.maxHits || !f->hitSphereCentres || hitTimers[k] > 0.0f) return 0;
    if (FirstSphereTouched(f, position, param.radius, step, &contact) < 0) return 1;
    LandHit(this, f, k, contact, blast.damage, blast.knock, blast.reaction);
    SpawnSubShot(f, &contact, SUB_SHOT_HIT);
    return 1;
}

// Treats each particle's path as a chain of moving spheres, one per segment, and stops at the
// first that touches the fighter. It does not compare the hit count with the maximum; the timer
// alone spaces the hits.
uint32_t CShot::HitCharaByParticles(CChara* f) {
    CEffectInstance* e = Effect(0);
    const uint32_t k = ShotFighterIndex(f);
    if (!f || !e || !e->definition || !e->emitters || hitTimers[k] > 0.0f) return 0;
    CkldMatrix turn, at;
    turn.SetRotation(&e->direction);
    at.SetTranslation(&e->position);
    // Particle points are relative to the effect, so one matrix built from its direction and
    // position serves all of them.
    const CkldMatrix world = turn * at;
    const CEffectData* d = e->definition;
    for (uint32_t m = 0; m < d->emitterCount; ++m) {
        const tag_KLDEFCEMITTER& em = d->emitters[m];
        const CEffectEmitterRuntime& rt = e->emitters[m];
        if (!(em.flags & EFC_PATH) || !em.particleFlag || !rt.particles) continue;
        const float window = em.end - em.start;
        // Rejects an empty or reversed time window, which would make the division below
        // meaningless.
        if (!(window > 0.0f)) continue;
        const float q = (e->time - em.start) / window;
        const int32_t n = em.segments;
        // The path grows with time. With 7 segments, a window from 1 to 3 and the time at 2, q is
        // 0.5 and 4 segments are live. Before the start the clamp gives 0, after the end 7.
        const int32_t live = std::clamp(TruncToI16(float(n + 1) * q), 0, n);
        for (uint32_t p = 0; p < em.particleCount; ++p) {
            const CkldVector3* points = rt.particles[p].points;
            if (!points) continue;
            for (int32_t j = 0; j < live; ++j) {
                const CkldVector3 a = points[j].Transformed(world);
                // The last live segment reads one point past its own index, so a path of n
                // segments needs n + 1 points.
                const CkldVector3 motion = points[j + 1].Transformed(world) - a;
                CkldVector3 contact;
                if (FirstSphereTouched(f, a, j == 0 ? ParticleHeadRadius : ParticleTailRadius, motion,
                                       &contact) < 0)
                    continue;
                LandHit(this, f, k, contact, param.power, param.knock, param.reaction);
                SpawnFighterEffect(f, param.hitEffect, &contact);
                SpawnSubShot(f, &contact, SUB_SHOT_HIT);
                return 1;
            }
        }
    }
    return 0;
}

// Tests the nine spheres of the walking figure, whose centres lie in this shot's trail points and
// whose radii come from the skin. SetUpWalker allocates exactly nine points, so the two numbers
// must change together.
uint32_t CShot::HitCharaByTrail(CChara* f) {
    CSkinMeshRecord* figure = GetSkin(1);
    const uint32_t k = ShotFighterIndex(f);
    if (!f || !figure || figure->hitSphereCount < 9 || !trail.points) return 0;
    if (!f->hitSphereCentres || !f->prevHitSphereCentres || !f->hitSpheres || f->hitSphereCount == 0 ||
        hitTimers[k] > 0.0f)
        return 0;
    for (uint32_t i = 0; i < f->hitSphereCount; ++i) {
        if (!IsActiveSphere(f, i)) continue;
        const CkldVector3& from = f->prevHitSphereCentres[i];
        // Each sphere is swept over its own movement since its previous centre, so a limb that
        // swings while the body stands still is tested along its path.
        const CkldVector3 moved = f->hitSphereCentres[i] - from;
        for (uint32_t j = 0; j < 9; ++j) {
            CkldVector3 contact;
            if (!SpheresTouch(trail.points[j], figure->hitSpheres[j].radius, step, from,
                              f->hitSpheres[i].radius, moved, &contact))
                continue;
            LandHit(this, f, k, contact, param.power, param.knock, param.reaction);
            SpawnFighterEffect(f, param.hitEffect, &contact);
            SpawnFighterEffect(f, FigureHitEffect, &contact);
            f->PlaySound(FigureHitSound, &contact, 0, 0);
            SpawnSubShot(f, &contact, SUB_SHOT_HIT);
            return 1;
        }
    }
    return 0;
}
