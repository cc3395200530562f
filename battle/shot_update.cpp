// One frame of a shot: its re-hit timers, then the behaviour of its category (the trail
// shots, the beams and the shots seen through their effects here; the area bursts and the
// summoned figures in their own files). The update writes the frame's motion in `step`; the
// stage pass moves the shot.
#include "battle/shot_common.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"

#include <cmath>
#include <initializer_list>

namespace {
bool IsOneOf(uint8_t type, std::initializer_list<uint8_t> types) {
    for (uint8_t t : types)
        if (t == type) return true;
    return false;
}

void QuakeBattleStage(float amount) {
    if (CStage* stage = GetBattleStage()) stage->StartQuake(amount);
}

// The trail moves back one entry: the oldest point is dropped.
void ShiftTrail(ShotTrail* t) {
    if (!t->points || !t->angles) return;
    // Runs from the far end down to entry 1, so no entry is overwritten before it has been copied
    // on. Entry 0 keeps its old value until the caller writes a new head; a count of 0 or 1 moves
    // nothing.
    for (uint32_t i = t->count; i-- > 1;) {
        t->points[i] = t->points[i - 1];
        t->angles[i] = t->angles[i - 1];
    }
}

void SpawnHitEffectOnce(CShot* s) {
    if (s->param.hitEffect != SHOT_NO_EFFECT) SpawnOnceEffect(s->param.hitEffect, &s->position, nullptr);
}

// A looping effect into a slot that stays where it is spawned.
void SpawnFixedLoop(CShot* s, uint32_t slot, uint16_t effect) {
    // The slot holds one handle, so the old effect goes first; storing the new handle over it
    // would lose it.
    s->ReleaseEffect(slot);
    if (CEffectInstance* e = SpawnEffect(&s->position, nullptr, 0, effect)) {
        e->SetLoop(1);
        s->effects[slot] = GetEffectHandle(e);
    }
}

void SpawnFollowingLoop(CShot* s, uint32_t slot, uint16_t effect) {
    SpawnFixedLoop(s, slot, effect);
    if (CEffectInstance* e = s->Effect(slot)) e->SetFollowPosition(&s->position);
}

void FaceEffectAlong(CShot* s, uint32_t slot) {
    if (CEffectInstance* e = s->Effect(slot)) {
        const CkldVector3 angles = FollowAngles(s->direction);
        e->SetDirection(&angles);
    }
}

// A triangle wave between -0.25 and 0.25 over a clock of period 1.
float Weave(float c) {
    // 0 gives -0.25, 0.5 gives 0.25, 0.75 gives 0 and the wrap back to 0 meets -0.25 again, so
    // there is no jump.
    return c <= 0.5f ? c - 0.25f : 0.75f - c;
}

float AdvanceClock(float* clock, float by) {
    *clock += by;
    // One subtraction is enough as long as a step stays below 1: 0.98 + 0.03 wraps to 0.01.
    if (*clock >= 1.0f) *clock -= 1.0f;
    return *clock;
}

// The turn of a trail shot this frame (degrees per second).
float TrailTurnRate(const CShot* s) {
    const float rate = s->param.turnRate, life = s->param.lifetime;
    // Between 5 and 3 seconds left the rate dips and recovers: three times the rate at 5, twice at
    // 4.5, the plain rate at 4, three times again at 3.
    if (s->param.type == 3 && std::fabs(life - 4.0f) <= 1.0f)
        return rate * (1.0f + 2.0f * std::fabs(life - 4.0f));
    if (s->param.type == 9 && life >= 3.7f) return 0.0f;
    return rate;
}

float TrailSpeed(const CShot* s) {
    const float speed = s->param.speed, life = s->param.lifetime;
    if (s->param.type != 9) return speed;
    // Type 9 creeps at quarter speed without turning, stands from 3.7 to 3.1 seconds left while it
    // already turns toward its target, then flies at full speed.
    if (life > 3.7f) return speed * 0.25f;
    return life >= 3.1f ? 0.0f : speed;
}

// The triple bursts' turns near the end of their flight, after the steering.
void TurnTripleBurst(CShot* s) {
    const uint8_t type = s->param.type;
    const float life = s->param.lifetime;
    CChara* owner = s->owner;
    const bool turning = type == 115 || type == 116;
    // alpha serves as the stage counter here: 0 before the first turn, 1 after it, 2 after the
    // second. Each branch raises it, so a turn happens once although its time test stays true on
    // later frames. The caller has already checked that there is a target.
    if (s->param.category == SHOT_CAT_TRAIL_MESH && s->alpha == 0 && life <= 1.9f) {
        s->direction = UnitToBody(s->position, s->target);
        s->alpha = 1;
    } else if (s->alpha == 0 && life <= 0.9f && owner && turning) {
        const CkldVector3 turned = TurnedByFacing(CkldVector3::Make(0.0f, 0.0f, -1.0f), *owner->GetFacing());
        // The change of direction is kept for the second turn, before direction is overwritten. It
        // sits at index count, past the entries ShiftTrail moves, so points needs count + 1
        // entries.
        if (s->trail.points) s->trail.points[s->trail.count] = s->direction - turned;
        s->alpha = 1;
        s->direction = turned;
        ShiftTrail(&s->trail);
        s->trail.timer = 0;
        SpawnFixedLoop(s, 1, 414);
    } else if (s->alpha == 0 && life <= 0.9f && owner && type == 114) {
        s->alpha = 1;
    } else if (s->alpha < 2 && life <= 0.1f && owner && turning) {
        if (s->trail.points) {
            CkldMatrix m;
            m.SetRotationX(180.0f);
            // Half a turn about X negates y and z, so a kept change of (0.2, 0.5, -0.1) adds (0.2,
            // -0.5, 0.1): the shot swings to the other side of the line it took at the first turn.
            s->direction += s->trail.points[s->trail.count].Transformed(m);
        }
        ++s->alpha;
        ShiftTrail(&s->trail);
        s->trail.timer = 0;
        SpawnFixedLoop(s, 2, 414);
    } else if (s->alpha < 2 && life <= 0.1f && owner && type == 114) {
        ++s->alpha;
    } else if (type == 114) {
        // Type 114 shakes the stage on each frame it is steered, except the two on which its
        // counter advances.
        QuakeBattleStage(0.1f);
    }
}

// The turn-and-dash shots: once near their time they pick their line, then keep to it.
void AimTurnAndDash(CShot* s, CkldVector3* d) {
    CChara* owner = s->owner;
    CChara* target = s->target;
    CkldVector3* path = s->trail.points;
    if (!path) return;
    if (s->alpha == 0) {
        const float turnAt = s->param.type == 112 ? 2.0f : 2.35f;
        if (!owner || s->param.lifetime > turnAt) return;
        CkldVector3 from, to;
        owner->GetBodySphereCentre(&from);
        target->GetBodySphereCentre(&to);
        // Both lines start at the owner: a toward the stored point path[2], b toward the target.
        // The target's line wins when it is within 45 degrees of the stored one; otherwise the
        // shot dashes along the stored line.
        const CkldVector3 a = (path[2] - from).Normalized(), b = (to - from).Normalized();
        s->direction = a.AngleTo(&b) <= 45.0f ? b : a;
        FaceEffectAlong(s, 0);
        const float strength = s->trail.taper;
        s->param.turnRate = 120.0f;
        s->alpha = 1;
        s->param.power = int16_t(TruncToI16(float(s->param.power) * 5.0f));
        // trail.taper is the strength here. With speed 10, strength 0 gives 25 and 0.6 seconds
        // more to live; strength 1 gives 75 and no extra time.
        s->param.speed = (s->param.speed + strength * 20.0f) * 2.5f;
        s->param.lifetime += 0.6f - 0.6f * strength;
        // From here on path[0] is an offset added to the target's centre, no longer a point of the
        // path; the frames after this one read it that way.
        path[0] = s->position - path[1];
        return;
    }
    CkldVector3 centre;
    target->GetBodySphereCentre(&centre);
    // While the offset point lies ahead the shot steers to it. Once it is behind, the dot product
    // turns negative and the shot keeps its direction instead of circling back.
    const CkldVector3 v = centre + path[0] - s->position;
    *d = v.Dot(&s->direction) >= 0.0f ? v.Normalized() : s->direction.Normalized();
}

float EffectShotSpeed(const CShot* s, float elapsed) {
    const float speed = s->param.speed, x = 3.0f * elapsed;
    const uint8_t type = s->param.type;
    if (type == 112 || type == 113 || x > 1.0f || type == 25) return speed;
    // These types start at one and a half times their speed and settle to it within a third of a
    // second; the remaining ones start from rest. At 0.1 seconds x is 0.3, giving 1.35 times the
    // speed against 0.3 times.
    if (IsOneOf(type, {80, 83, 85, 97, 99, 101})) return speed * (1.0f + 0.5f * (1.0f - x));
    return speed * x;
}

// The seeker of skill 91: it is renewed when its first effect ends and ends only when its
// lifetime is set to 0 by other code.
void UpdateSeeker(CShot* s) {
    if (CEffectInstance* e = s->Effect(0)) {
        if (e->IsFinished()) SpawnFollowingLoop(s, 0, 319);
        if (CChara* target = s->target) {
            s->direction = UnitToBody(s->position, target);
            FaceEffectAlong(s, 0);
        }
        // The effects in slots 1 and 2 are placed 10 units behind the head by hand each frame.
        const CkldVector3 behind = s->position - s->direction * 10.0f;
        for (uint32_t i = 1; i < 3; ++i)
            if (CEffectInstance* tail = s->Effect(i)) tail->SetPosition(&behind);
    }
    if (s->param.lifetime > 0.0f) return;
    s->ReleaseEffect(0);
    const CkldVector3 angles = FollowAngles(s->direction);
    SpawnOnceEffect(320, &s->position, &angles);
    s->Destroy();
}
} // namespace

void CShot::UpdateShot() {
    const float dt = ShotFrameSeconds();
    // A slot's timer stops once its count reaches maxHits, so a time still left there no longer
    // runs out.
    for (uint32_t i = 0; i < SHOT_FIGHTER_SLOTS; ++i)
        if (hitTimers[i] > 0.0f && hitCounts[i] < param.maxHits) hitTimers[i] -= dt;
    if (stageTimer > 0.0f && stageCount < param.maxHits) stageTimer -= dt;
    switch (param.category) {
    case SHOT_CAT_MESH:
    case SHOT_CAT_EFFECT:
        return UpdateEffectShot();
    case SHOT_CAT_BILLBOARD:
    case SHOT_CAT_SPINNER:
    case SHOT_CAT_TRAIL_MESH:
        return UpdateTrailShot();
    case SHOT_CAT_BEAM:
        return UpdateBeamShot();
    case SHOT_CAT_SHIELD:
        param.lifetime -= dt;
        if (param.lifetime <= 0.0f) Destroy();
        return;
    // The clock stops at the end, but the shot is not destroyed here.
    case SHOT_CAT_MARKER:
        if (param.lifetime > 0.0f) param.lifetime -= dt;
        return;
    case SHOT_CAT_FIGURE:
        return UpdateFigureShot();
    case SHOT_CAT_WALKER:
        return UpdateWalkerShot();
    case SHOT_CAT_SUMMON:
    case SHOT_CAT_SUMMON_RUN:
        return UpdateSummonShot();
    default:
        return UpdateAreaShot();
    }
}

void CShot::UpdateTrailShot() {
    const float dt = ShotFrameSeconds();
    const uint8_t type = param.type;
    if (param.lifetime <= 0.0f) {
        // The sub shot is made before Destroy, since it reads this shot's type, power and owner.
        // With no fighter passed, the shots that 115 and 116 leave have no target.
        if (IsOneOf(type, {10, 89, 114, 115, 116})) {
            const CkldVector3 at = position;
            SpawnSubShot(nullptr, &at, SUB_SHOT_ENDED);
        } else if (param.category == SHOT_CAT_SPINNER) {
            SpawnHitEffectOnce(this);
        }
        Destroy();
        return;
    }
    param.lifetime -= dt;
    trail.timer += dt;
    // Older points are spaced by the interval, while the head is rewritten below on each frame and
    // so stays on the shot between shifts.
    if (trail.timer >= trail.interval) {
        ShiftTrail(&trail);
        if (type == 114 && trail.points && trail.angles)
            SpawnOnceEffect(43, &trail.points[0], &trail.angles[0]);
        trail.timer = 0;
    }
    if (trail.points && trail.angles && trail.count) {
        trail.points[0] = position;
        trail.angles[0] = TrailAngles(direction);
    }
    // Without a target the shot flies straight and skips the burst turns. The turns come after the
    // steering so that they replace its result.
    if (CChara* aim = target) {
        SteerToward(&direction, UnitToBody(position, aim), TrailTurnRate(this) * dt);
        TurnTripleBurst(this);
    }
    step = direction * (TrailSpeed(this) * dt);
}

void CShot::UpdateBeamShot() {
    const float dt = ShotFrameSeconds();
    param.lifetime -= dt;
    // These types leave their follow-up at the beam's tip and go at once, without the fade below.
    if (param.lifetime <= 0.0f && IsOneOf(param.type, {5, 16, 26, 56, 90, 126})) {
        const CkldVector3 tip = position + step;
        SpawnSubShot(nullptr, &tip, SUB_SHOT_ENDED);
        Destroy();
        return;
    }
    // The beam grows to its full length; after its time it fades by losing radius.
    trail.timer += dt;
    // The length of direction is the full length, and step is the beam's present extent rather
    // than a movement. At speed 600, a step of 30 becomes 40 after a sixtieth of a second.
    const float full = direction.Length();
    const float length = step.Length() + param.speed * dt;
    step = length >= full ? direction : direction.Normalized() * length;
    if (param.lifetime > 0.0f) return;
    param.radius -= 10.0f * dt;
    if (param.radius <= 0.0f) Destroy();
}

void CShot::UpdateEffectShot() {
    const float dt = ShotFrameSeconds();
    const uint8_t type = param.type;
    if (type == 91) return UpdateSeeker(this);
    param.lifetime -= dt;
    if (param.lifetime <= 0.0f) {
        const CkldVector3 at = position;
        if (type == 20 || type == 54 || type == 71) SpawnSubShot(nullptr, &at, SUB_SHOT_ENDED);
        if (type == 20 || type == 32 || type == 112 || type == 113) SpawnHitEffectOnce(this);
        Destroy();
        return;
    }
    // Age, counted from the lifetime in the type's table; EffectShotSpeed uses it for the first
    // third of a second.
    const float elapsed = GetShotParam(type)->lifetime - param.lifetime;
    CChara* aim = target;
    if (!aim && type == 14) return; // waits to be launched
    if (aim) {
        CkldVector3 d = UnitToBody(position, aim);
        // The aim itself sways up and down with a period of one second, by up to 0.25 for type 55
        // and 0.125 for type 19.
        if (type == 19 || type == 55) {
            const float w = Weave(AdvanceClock(&trail.timer, dt));
            CkldVector3 offset = CkldVector3::Make(0.0f, w, 0.0f);
            if (CEffectInstance* e = Effect(0)) offset = TurnedByFacing(offset, *e->GetDirection());
            d += type == 19 ? offset * 0.5f : offset;
        } else if (type == 124) {
            // The aim swings up to 22.5 degrees to either side, with a period of about three
            // seconds.
            const float w = Weave(AdvanceClock(&trail.timer, dt * 0.33f));
            CkldMatrix m;
            m.SetRotationY(90.0f * w);
            d.Transform(m);
        } else if (type == 112 || type == 113) {
            // May also raise turnRate, so it must run before the steering below reads it.
            AimTurnAndDash(this, &d);
        }
        SteerToward(&direction, d, param.turnRate * dt);
    }
    if (type == 20) {
        if (CEffectInstance* e = Effect(0))
            if (e->IsFinished()) SpawnFollowingLoop(this, 0, 113);
    } else if (type == 32) {
        // Grows over the third-last second: 20 at 3 seconds left, 190 at 2.5, and 360 from 2 on.
        param.radius = param.lifetime > 2.0f ? (3.0f - param.lifetime) * 340.0f + 20.0f : 360.0f;
    } else if (type == 65 && param.lifetime <= 1.5f) {
        // For its last 1.5 seconds the shot flies on with no radius and without its second effect.
        ReleaseEffect(1);
        param.radius = 0;
    }
    if (!IsOneOf(type, {11, 12, 13, 14, 20, 65, 124})) FaceEffectAlong(this, 0);
    step = direction * (EffectShotSpeed(this, elapsed) * dt);
}
