// The passes over the shot list against fighters, the stage and each other; the pulls and
// solid blocking of shots on a moving fighter; marker contact and the computer opponent's
// sensing; the beams' cut-back and the owner-held beams.
#include "battle/shot_hits.h"
#include "battle/shot_common.h"
#include "battle/shot_effects.h"
#include "battle/shot_list.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"

#include <algorithm>

namespace {
const uint8_t ShieldingSkill = 82, ShieldingPhase = 3;

// Both skill states count, and the skill and phase must match as well.
bool RunsShieldingSkill(const CChara* f) {
    return (f->state == CHARA_SKILL || f->state == CHARA_PROTECTED_SKILL) && f->skillId == ShieldingSkill &&
           f->skillPhase == ShieldingPhase;
}

// The walk starts after the head sentinel and ends at the tail, whose next is null. The following
// shot is saved before the work runs, so the work may destroy the shot it is given but must not
// destroy the one after it.
template <typename Work> void EachShot(Work work) {
    CShot* head = GetShotListHead();
    if (!head) return;
    for (CShot* s = head->next; s && s->next;) {
        CShot* next = s->next;
        work(s);
        s = next;
    }
}

bool IsOwnerHeldBeam(uint8_t type) {
    return type == 4 || type == 15 || type == 41 || type == 105;
}

bool IsActiveSphere(const CChara* f, uint32_t i) {
    return f->hitSpheres[i].mask == 0;
}
} // namespace

uint32_t SpheresTouch(const CkldVector3& a, float ra, const CkldVector3& stepA, const CkldVector3& b,
                      float rb, const CkldVector3& stepB, CkldVector3* contact) {
    // The intersection takes its centres through pointers that it may write to, so copies keep the
    // caller's points unchanged.
    CkldVector3 pa = a, pb = b;
    return IntersectMovingSpheres(&pa, ra, &stepA, &pb, rb, &stepB, contact, 0) ? 1 : 0;
}

uint32_t SegmentCrossesDisc(const CkldVector3& from, const CkldVector3& to, const CkldVector3& centre,
                            const CkldVector3& normal, float radius, CkldVector3* at) {
    CkldVector3 hit;
    if (!IntersectSegmentPlane(&to, &from, &centre, &normal, &hit)) return 0;
    // The rim itself does not count: with radius 5, a crossing exactly 5 from the centre answers
    // 0. On failure the caller's point is left unwritten.
    if (!((hit - centre).Length() < radius)) return 0;
    if (at) *at = hit;
    return 1;
}

uint32_t IsExemptFromShots(CChara* f) {
    if (!f) return 0;
    if (RunsShieldingSkill(f)) return 1;
    if (f->state != CHARA_HELD) return 0;
    // A held fighter shares the exemption of its holder, reached through the owner link. If that
    // fighter has ended the link is null and the exemption is gone.
    CChara* holder = f->owner;
    return holder && RunsShieldingSkill(holder) ? 1 : 0;
}

uint32_t HitShotsOnChara(CChara* fighter) {
    if (!fighter || !fighter->IsHittable() || IsExemptFromShots(fighter)) return 0;
    uint32_t any = 0;
    // The walk goes on after a hit, so several shots can strike the fighter in one pass.
    EachShot([&](CShot* s) { any |= s->HitChara(fighter) ? 1u : 0u; });
    return any;
}

void HitShotsOnStage(CStage* stage) {
    // The triangle bounds are held for the whole walk and must be dropped after the last shot.
    HoldStageTriangleBounds(stage);
    EachShot([&](CShot* s) { s->HitStage(stage); });
    DropStageTriangleBounds();
}

uint32_t HitTestBeamsOnChara(CChara* fighter) {
    uint32_t any = 0;
    EachShot([&](CShot* s) {
        const uint8_t t = s->param.type;
        const bool held = t == 94 || t == 95 || t == 96 || t == 108 || t == 109;
        // The cut is requested, so a beam that touches is shortened to its contact. Hittability
        // and the shot exemption are not looked at here.
        if (held && fighter && s->target.Get() == fighter) any |= s->HitTestChara(fighter, 1);
    });
    return any;
}

void ApplyShotForces(CChara* fighter) {
    if (!fighter || !fighter->IsHittable() || IsExemptFromShots(fighter)) return;
    // The shots change the fighter's displacement one after another, so a later shot tests the
    // motion that the earlier ones left. The order of the list therefore matters.
    EachShot([&](CShot* s) { s->BlockChara(fighter); });
}

uint32_t HitTestMarkerShots(CChara* fighter, const CkldVector3* motion) {
    if (!fighter || !motion || IsExemptFromShots(fighter)) return 0;
    CShot* head = GetShotListHead();
    if (!head) return 0;
    // The marker test changes nothing, so this walk needs no saved next and can stop at the first
    // touch.
    for (CShot* s = head->next; s && s->next; s = s->next)
        if (s->HitTestMarker(fighter, motion)) return 1;
    return 0;
}

CShot* FindIncomingShot(CChara* fighter, float margin) {
    CShot* head = GetShotListHead();
    if (!head || !fighter) return nullptr;
    CkldVector3 body;
    fighter->GetBodyCentre(&body);
    for (CShot* s = head->next; s && s->next; s = s->next) {
        if (s->target.Get() != fighter) continue;
        const CkldVector3 d = body - s->position;
        // With radius 3 and margin 20, a shot 23 away counts and one 24 away does not. The
        // positive dot product means the step closes in, so a shot standing still is not reported.
        // The answer is the first match in list order, not the nearest.
        if (d.Length() <= s->param.radius + margin && s->step.Dot(&d) > 0.0f) return s;
    }
    return nullptr;
}

// Neither the distance nor the shot's target matters, only whether its step leads toward the body.
// A step of zero or one exactly sideways answers 0.
uint32_t CShot::IsHeadingAt(CChara* fighter) {
    if (!fighter || param.reaction == SHOT_INERT || owner.Get() == fighter) return 0;
    CkldVector3 body;
    fighter->GetBodyCentre(&body);
    const CkldVector3 d = body - position;
    return step.Dot(&d) > 0.0f ? 1 : 0;
}

// The caller's motion stands in for the fighter's displacement, so a move can be tried before it
// is made. The body uses the fighter's radius here, not the height that the hit tests use.
uint32_t CShot::HitTestMarker(CChara* fighter, const CkldVector3* motion) {
    if (param.category != SHOT_CAT_MARKER || !fighter || !motion) return 0;
    CkldVector3 body;
    fighter->GetBodySphereCentre(&body);
    return SpheresTouch(position, param.radius, step, body, fighter->radius, *motion, nullptr);
}

// Pulls change the displacement first, and the blocking below then limits the changed motion. The
// fighter must not be null, which ApplyShotForces has checked.
void CShot::BlockChara(CChara* fighter) {
    const uint8_t type = param.type;
    if (param.reaction == SHOT_INERT || owner.Get() == fighter || param.radius <= 0.0f ||
        param.category == SHOT_CAT_MARKER)
        return;
    if ((type == 131 || type == 132) && target.Get() == fighter) return;
    if (type == 61 || type == 65 || type == 67 || type == 74 || type == 82 || type == 123) return;
    // Once its hits on this fighter are used up, a shot no longer blocks the way.
    if (hitCounts[ShotFighterIndex(fighter)] >= param.maxHits) return;
    const float dt = ShotFrameSeconds();
    CkldVector3 p = position;
    CkldVector3 body;
    fighter->GetBodySphereCentre(&body);
    // This is a reference, so each change goes straight into the fighter's displacement.
    CkldVector3& moving = fighter->displacement;
    // A fighter that cannot be pushed escapes the pulls but can still be blocked below.
    if (fighter->IsPushable()) {
        if (type == 64 && param.lifetime >= 0.8f) {
            p.y += 12.0f;
            const CkldVector3 d = p - body;
            // The pull grows as the fighter comes nearer: at distance 100 and a dt of 0.02 it adds
            // 200 * 0.02 = 4 units. The raised p stays in use for the blocking test.
            const float s = 300.0f - d.Length();
            if (s >= 0.0f) moving += d.Normalized() * (s * dt);
        } else if (type == 84) {
            const CkldVector3 d = p - body;
            const float s = 500.0f - d.Length();
            // Within 500 units the pull replaces blocking, so the fighter can be drawn into the
            // shot. Farther out the code goes on to the blocking test.
            if (s >= 0.0f) {
                moving += d.Normalized() * (s * 0.5f * dt);
                return;
            }
        } else if (type == 77) {
            const CkldVector3 d = p - fighter->position;
            const float s = 1000.0f - d.Length();
            // The dot product limits the pull to fighters in front of the shot or level with it.
            // At distance 900 the strength of 100 is raised to 250, and at distance 200 the 800 is
            // cut to 500.
            if (s >= 0.0f && d.Dot(&direction) <= 0.0f) {
                // Toward the shot, but never nearer than its body radius and 10 units.
                float k = std::clamp(s, 250.0f, 500.0f) * dt;
                // A fighter already inside that limit gets a negative k, which moves it outward.
                k = std::min(k, d.Length() - fighter->radius - 10.0f);
                moving += d.Normalized() * k;
                return;
            }
        }
    }
    if (type == 73) {
        // The lifetime limit and the raised centre match those in HitChara, so the shot blocks
        // where it can hit.
        if (param.lifetime >= 2.0f) return;
        p.y += param.radius;
    }
    if (!SpheresTouch(p, param.radius, step, body, fighter->height, moving, nullptr)) return;
    if (type == 32 && !SegmentCrossesDisc(body, body + moving, p, direction, param.radius, nullptr)) return;
    if (!fighter->hitSpheres || !fighter->hitSphereCentres) return;
    for (uint32_t i = 0; i < fighter->hitSphereCount; ++i) {
        if (!IsActiveSphere(fighter, i)) continue;
        CkldVector3 shot = p, sphere = fighter->hitSphereCentres[i];
        // The last argument of 1 differs from the plain touch test: the sphere copy is read back
        // afterwards as the place it may reach.
        if (IntersectMovingSpheres(&shot, param.radius, &step, &sphere, fighter->hitSpheres[i].radius,
                                   &moving, nullptr, 1)) {
            // The whole fighter takes the motion allowed to this one sphere. If a sphere at x 0
            // was to move 10 and is stopped at 6, the displacement becomes 6. The first touching
            // sphere decides.
            moving = sphere - fighter->hitSphereCentres[i];
            return;
        }
    }
}

uint32_t CShot::HitTestShot(CShot* other, CkldVector3* contact) {
    CkldVector3 at;
    if (!other ||
        !SpheresTouch(position, param.radius, step, other->position, other->param.radius, other->step, &at))
        return 0;
    if (param.category == SHOT_CAT_BEAM && other->param.category == SHOT_CAT_BEAM) {
        const bool mine = param.attackLevel == SHOT_LEVEL_BEAM_WINS;
        const bool theirs = other->param.attackLevel == SHOT_LEVEL_BEAM_WINS;
        if (mine && !theirs) {
            // The losing beam is cut to the winner's tip. If this beam starts at 0 with step 30
            // and the other starts at 100, the other's step becomes -70.
            other->step = position + step - other->position;
        } else if (theirs && !mine) {
            step = other->position + other->step - position;
        } else {
            // With equal standing both beams end at the touching point.
            step = at - position;
            other->step = at - other->position;
        }
    }
    if (contact) *contact = at;
    return 1;
}

// A result of 1 says that the shot is a beam held by a living owner, even when it has no angle
// array and nothing was moved.
uint32_t CShot::FollowOwner() {
    CChara* o = owner;
    if (!o || !IsOwnerHeldBeam(param.type)) return 0;
    if (!trail.angles) return 1;
    if (o->attachPointPositions && o->attachPointCount > 0) position = o->attachPointPositions[0];
    const CkldVector3& facing = *o->GetFacing();
    if (param.type == 41) position += TurnedByFacing(CkldVector3::Make(0.0f, 0.0f, -8.0f), facing);
    // The first angle entry keeps the facing last applied. Turning by the difference alone
    // preserves the beam's aim relative to its owner, and storing the new facing afterwards
    // prevents the same turn from being added again next time.
    if (facing.NotEqual(trail.angles[0])) {
        const CkldVector3 turn = facing - trail.angles[0];
        CkldMatrix m;
        m.SetRotation(&turn);
        direction.Transform(m);
        // The step holds the beam's length and direction, so it has to turn along with the aim.
        step.Transform(m);
        trail.angles[0] = facing;
    }
    return 1;
}
