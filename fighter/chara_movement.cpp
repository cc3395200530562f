// A fighter's gathered displacement applied once a frame: cut short against the stage's
// collision triangles and the other fighters, the pulls of live shots added, held in the
// stage box (a hard blow-away bounces off its walls); the push out of the stage's triangles,
// the path test against them and the wall bounce.
#include "battle/shot_effects.h"
#include "fighter/chara.h"
#include "fighter/chara_geometry.h"

#include <cmath>

namespace {
const uint16_t kBounceSound = 31;
// A triangle whose normal rises at least this steeply is a floor.
const float kFloorNormalY = 0.8f;
// A respawning fighter lands on a triangle whose normal rises more than this.
const float kLandingNormalY = 0.1f;
const uint8_t kContactRoleMotion = 8; // motion role that moves a touching fighter clear

// The arena box on one horizontal axis: feet within the half extent less the radius.
void HoldOnAxis(CChara* f, float* v, float half, const CkldVector3& lowWall, const CkldVector3& highWall) {
    if (*v - f->radius <= -half) {
        *v = f->radius - half;
        f->BounceOffWall(&lowWall);
    } else if (*v + f->radius >= half) {
        *v = half - f->radius;
        f->BounceOffWall(&highWall);
    }
}

bool IsContactRole(const CChara* f) {
    return f->motion == f->motionTable[kContactRoleMotion];
}

bool SkipsStage(const CChara* f) {
    if (f->actionLocks & LOCK_STAGE_COLLISION) return true;
    if (PassesThroughAll(f)) return true;
    const CChara* holder = f->owner;
    return f->state == CHARA_HELD && holder && holder->skillId == 82 && holder->skillPhase == 3;
}

// The pass-through of routine 63: in its phase 1 a fighter goes through those it has marked.
bool PassesThrough(const CChara* a, const CChara* b) {
    return RunsSkillPhase(a, 63, 1) && (a->hitMask & b->fighterBit);
}
} // namespace

void CChara::ApplyMovement(CChara** others, uint8_t count, CStage* stage) {
    if (displacement.LengthSq() > 0) {
        if (stage && stage->HasCollisionModel()) ClipMoveAgainstStage(stage);
        for (uint8_t i = 0; others && i < count; ++i)
            if (others[i] != this) ClipMoveAgainstFighter(others[i]);
    }
    ApplyShotForces(this);
    // A movement gone non-finite (a damaged stage or record) is dropped, never applied.
    if (IsFinite(displacement)) MoveFighterBy(this, displacement);
    displacement = CkldVector3();
    if (stage) {
        const CkldVector3 e = *stage->GetHalfExtents();
        HoldOnAxis(this, &position.x, e.x, CkldVector3::Make(1, 0, 0), CkldVector3::Make(-1, 0, 0));
        HoldOnAxis(this, &position.z, e.z, CkldVector3::Make(0, 0, 1), CkldVector3::Make(0, 0, -1));
        if (position.y <= -e.y) {
            position.y = -e.y;
            const CkldVector3 up = CkldVector3::Make(0, 1, 0);
            BounceOffWall(&up);
        } else if (position.y + height >= e.y) {
            position.y = e.y - height;
            const CkldVector3 down = CkldVector3::Make(0, -1, 0);
            BounceOffWall(&down);
        }
    }
    UpdatePose();
}

void CChara::ClipMoveAgainstFighter(CChara* b) {
    if (!b) return;
    if (PassesThrough(this, b) || PassesThrough(b, this)) return;
    if (PassesThroughAll(this) || PassesThroughAll(b)) return;
    CkldVector3 ca, cb;
    CapsuleSphereCentres(this, b, &ca, &cb);
    const CkldVector3 sa = ca, sb = cb;
    CkldVector3 da = displacement, db = b->displacement;
    const CkldVector3 towardB = cb - ca, towardA = ca - cb;
    const float va = da.Dot(&towardB), vb = db.Dot(&towardA), vab = da.Dot(&db);
    const float la = da.Length(), lb = db.Length();
    const CkldVector3 still;
    bool touched = false;
    if (va >= 0 && vb >= 0) {
        touched = IntersectMovingSpheres(&ca, radius, &da, &cb, b->radius, &db, nullptr, 1) != 0;
        if (touched) {
            da = ca - sa;
            db = cb - sb;
        }
    } else if (va >= 0 && vb < 0 && vab >= 0 && la > lb) {
        // This fighter catches up with the other from behind.
        cb += db;
        touched = IntersectMovingSpheres(&ca, radius, &da, &cb, b->radius, &still, nullptr, 1) != 0;
        if (touched) da = ca - sa;
    } else if (va < 0 && vb >= 0 && vab >= 0 && la < lb) {
        ca += da;
        touched = IntersectMovingSpheres(&ca, radius, &still, &cb, b->radius, &db, nullptr, 1) != 0;
        if (touched) db = cb - sb;
    }
    if (touched) {
        const float clear = radius + b->radius + 0.01f;
        if (IsContactRole(this)) {
            const CkldVector3 n = cb - ca;
            da = n - n.Normalized() * clear;
        } else if (IsContactRole(b)) {
            const CkldVector3 n = ca - cb;
            db = n - n.Normalized() * clear;
        }
    }
    displacement = da;
    b->displacement = db;
}

void CChara::ClipMoveAgainstStage(CStage* stage) {
    if (!stage || !stage->HasCollisionModel() || SkipsStage(this)) return;
    CkldVector3 c;
    GetBodyCentre(&c);
    float allowed = displacement.Length();
    const CkldVector3 end = c + displacement;
    float box[6];
    SpanBox(box, c, end, radius);
    WalkStageTriangles(stage, box, [&](const CStageTriangle& t) {
        CkldVector3 hit;
        if (IntersectSegmentTriangle(&end, &c, &t.a, &t.b, &t.c, &hit)) {
            const float reach = (hit - c).Length();
            if (reach <= allowed) allowed = reach - radius;
        }
        return false;
    });
    displacement = displacement.Normalized() * allowed;
}

uint32_t CChara::PushOutOfStage(CStage* stage) {
    if (!stage || !stage->HasCollisionModel() || SkipsStage(this)) return 0;
    uint32_t touched = 0;
    CkldVector3 c;
    GetBodyCentre(&c);
    const CkldVector3 s = shadowSize;
    float box[6];
    SpanBox(box, c - s, c + s, 0);
    WalkStageTriangles(stage, box, [&](const CStageTriangle& t) {
        CkldVector3 n = TriangleNormal(t);
        if (n.y >= kFloorNormalY) n = CkldVector3::Make(0, 1, 0);
        const CkldVector3 reach = n.Modulate(s);
        const CkldVector3 from = c + reach, to = c - reach;
        CkldVector3 hit;
        if (IntersectSegmentTriangle(&to, &from, &t.a, &t.b, &t.c, &hit)) {
            MoveFighterBy(this, hit + reach - c);
            GetBodyCentre(&c);
            SpanBox(box, c - s, c + s, 0);
            touched = 1;
            if (n.y > kLandingNormalY && state == CHARA_RESPAWN_DROP) state = CHARA_FREE;
            if (BounceOffWall(&n)) PlaySound(kBounceSound, &position, 0, 0);
        }
        return false;
    });
    return touched;
}

uint32_t CChara::IsPathBlockedByStage(const CkldVector3* d, CStage* stage) {
    if (!d || !stage || !stage->HasCollisionModel()) return 0;
    CkldVector3 c;
    GetBodyCentre(&c);
    const CkldVector3 end = c + *d;
    float box[6];
    SpanBox(box, c, end, 0);
    return WalkStageTriangles(stage, box,
                              [&](const CStageTriangle& t) {
                                  return IntersectSegmentTriangle(&end, &c, &t.a, &t.b, &t.c, nullptr) != 0;
                              })
               ? 1
               : 0;
}

uint32_t CChara::BounceOffWall(const CkldVector3* n) {
    if (!n || state != CHARA_HIT_STUN || (reactionType != 8 && reactionType != 9) || !(blowSpeed > 80))
        return 0;
    const float k = 2 * velocity.Dot(n);
    if (!(k < 0)) return 0;
    velocity = (velocity - *n * k).Normalized();
    const bool up = velocity.y > 0;
    // A hard blow turns into a fall: type 8 leaving upward falls as type 10 and downward as
    // 11; type 9 the reverse.
    const bool ten = (reactionType == 8) == up;
    reactionType = ten ? 10 : 11;
    SetMotion(motionTable[ten ? 34 : 35], 0, 1);
    state = CHARA_BLOWN_AWAY;
    stateTimer = std::fmin(blowSpeed, 120.0f);
    return 1;
}
