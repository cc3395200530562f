// A shot against the stage: the waiting shots held in front of their owners, the owner-held
// beams, the beams that burn through walls, the swept and sphere passes over the collision
// triangles that stop a shot or cut a beam at a wall, the motion of the frame, and the effects
// some types leave along their path.
#include "battle/shot_common.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
const uint16_t ScorchEffect = 306;

bool IsStageFree(uint8_t type) {
    return type == 61 || type == 65 || type == 73 || type == 77 || type == 82 || type == 84;
}

void SpanBox(const CkldVector3& a, const CkldVector3& b, float* box) {
    box[0] = std::min(a.x, b.x), box[1] = std::min(a.y, b.y), box[2] = std::min(a.z, b.z);
    box[3] = std::max(a.x, b.x), box[4] = std::max(a.y, b.y), box[5] = std::max(a.z, b.z);
}

CkldVector3 TriangleNormal(const CkldVector3& a, const CkldVector3& b, const CkldVector3& c) {
    const CkldVector3 ab = b - a, bc = c - b;
    return ab.CrossProduct(&bc).Normalized();
}

struct WallHit {
    CkldVector3 point;
    CkldVector3 normal;
};

// The collision triangles' bounds, held over a pass of every shot against one stage: per axis
// each triangle's largest and smallest corner (NaN when a corner is: no box then lies wholly
// beyond it, as with the corners themselves), and whether its indices are readable.
struct TriangleBounds {
    const CStage* stage = nullptr;
    std::vector<float> top[3], bottom[3];
    std::vector<uint8_t> readable;
};
TriangleBounds Held;

float Largest(float a, float b, float c) {
    return std::isnan(a) || std::isnan(b) || std::isnan(c) ? NAN : std::max(a, std::max(b, c));
}
float Smallest(float a, float b, float c) {
    return std::isnan(a) || std::isnan(b) || std::isnan(c) ? NAN : std::min(a, std::min(b, c));
}

// The first triangle from `from` on that is readable and not wholly outside the box (all three
// corners below its minimum or above its maximum on one axis); n when none is.
uint32_t NextNearTriangle(const CStage* stage, uint32_t from, uint32_t n, const float* box) {
    if (Held.stage != stage) {
        for (uint32_t i = from; i < n; ++i) {
            CkldVector3 a, b, c;
            if (stage->GetTriangle(i, &a, &b, &c) && !IsTriangleOutsideBox(&a, &b, &c, box)) return i;
        }
        return n;
    }
    const float *top0 = Held.top[0].data(), *top1 = Held.top[1].data(), *top2 = Held.top[2].data();
    const float *bottom0 = Held.bottom[0].data(), *bottom1 = Held.bottom[1].data(),
                *bottom2 = Held.bottom[2].data();
    const uint8_t* readable = Held.readable.data();
    for (uint32_t i = from; i < n; ++i)
        if (readable[i] & int(!(top0[i] < box[0])) & int(!(bottom0[i] > box[3])) & int(!(top1[i] < box[1])) &
            int(!(bottom1[i] > box[4])) & int(!(top2[i] < box[2])) & int(!(bottom2[i] > box[5])))
            return i;
    return n;
}

// The first triangle the segment from `from` to `to` crosses among those the box may hold.
bool FirstCrossing(CStage* stage, const CkldVector3& from, const CkldVector3& to, const float* box,
                   WallHit* hit) {
    const uint32_t n = stage->GetTriangleCount();
    for (uint32_t i = NextNearTriangle(stage, 0, n, box); i < n; i = NextNearTriangle(stage, i + 1, n, box)) {
        CkldVector3 a, b, c, at;
        stage->GetTriangle(i, &a, &b, &c);
        if (!IntersectSegmentTriangle(&to, &from, &a, &b, &c, &at)) continue;
        hit->point = at;
        hit->normal = TriangleNormal(a, b, c);
        return true;
    }
    return false;
}

// The sphere pass: from the shot a radius toward each nearby triangle, along its normal.
bool SphereTouchesWall(CShot* s, CStage* stage, WallHit* hit) {
    const float r = s->param.radius;
    const float box[6] = {s->position.x - r, s->position.y - r, s->position.z - r,
                          s->position.x + r, s->position.y + r, s->position.z + r};
    // A flat ring touches the walls only with its rim.
    CkldVector3 flat = CkldVector3::Make(1.0f, 1.0f, 1.0f);
    if (s->param.type == 32) {
        CkldVector3 turned = CkldVector3::Make(1.0f, 1.0f, 0.001f);
        if (CEffectInstance* e = s->Effect(0)) {
            CkldMatrix m;
            m.SetRotation(e->GetDirection());
            turned = turned.Transformed(m);
        }
        flat.Set(std::fabs(turned.x), std::fabs(turned.y), std::fabs(turned.z));
    }
    const uint32_t n = stage->GetTriangleCount();
    for (uint32_t i = NextNearTriangle(stage, 0, n, box); i < n; i = NextNearTriangle(stage, i + 1, n, box)) {
        CkldVector3 a, b, c, at;
        stage->GetTriangle(i, &a, &b, &c);
        const CkldVector3 normal = TriangleNormal(a, b, c);
        const CkldVector3 reach = (normal * -r).Modulate(flat);
        const CkldVector3 end = s->position + reach;
        if (!IntersectSegmentTriangle(&end, &s->position, &a, &b, &c, &at)) continue;
        hit->point = at;
        hit->normal = normal;
        return true;
    }
    return false;
}

bool Every(float* clock, float period) {
    *clock += ShotFrameSeconds();
    if (*clock < period) return false;
    *clock = 0;
    return true;
}

void SpawnAlong(CShot* s, uint16_t effect, const CkldVector3& at) {
    const CkldVector3 angles = PathAngles(s->direction);
    SpawnOnceEffect(effect, &at, &angles);
}

void SpawnHitEffect(CShot* s, const CkldVector3& at) {
    if (s->param.hitEffect != SHOT_NO_EFFECT) SpawnOnceEffect(s->param.hitEffect, &at, nullptr);
}

// The effects some types leave along their path every so often.
struct PathRule {
    uint8_t type;
    float period;
    uint16_t effect;
    uint8_t atTip; // at the beam's tip rather than at the shot
};
const PathRule PathRules[] = {
    {21, 0.25f, 42, 0},  {26, 0.2f, 43, 1},  {95, 0.2f, 43, 1},   {15, 0.2f, 83, 1},   {16, 0.2f, 83, 1},
    {56, 0.15f, 228, 1}, {96, 0.2f, 350, 1}, {106, 0.2f, 384, 1}, {109, 0.2f, 384, 1}, {105, 0.2f, 384, 1},
};
} // namespace

void HoldStageTriangleBounds(const CStage* stage) {
    DropStageTriangleBounds();
    if (!stage) return;
    const uint32_t n = stage->GetTriangleCount();
    for (int k = 0; k < 3; ++k) {
        Held.top[k].resize(n);
        Held.bottom[k].resize(n);
    }
    Held.readable.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        CkldVector3 a, b, c;
        Held.readable[i] = stage->GetTriangle(i, &a, &b, &c) ? 1 : 0;
        const float x[3][3] = {{a.x, b.x, c.x}, {a.y, b.y, c.y}, {a.z, b.z, c.z}};
        for (int k = 0; k < 3; ++k) {
            Held.top[k][i] = Largest(x[k][0], x[k][1], x[k][2]);
            Held.bottom[k][i] = Smallest(x[k][0], x[k][1], x[k][2]);
        }
    }
    Held.stage = stage;
}

void DropStageTriangleBounds() {
    Held.stage = nullptr;
}

uint32_t CShot::HitStage(CStage* stage) {
    if (param.radius <= 0.0f) {
        ApplyHoldingRules();
        return 0;
    }
    if (IsStageFree(param.type)) return 0;
    FollowOwner();
    if ((param.type == 105 && param.maxHits >= 18) || param.type == 106 || param.type == 107)
        return BurnThroughStage(stage);
    if (step.LengthSq() == 0.0f) return 0;
    const bool beam = param.category == SHOT_CAT_BEAM, area = param.category == SHOT_CAT_AREA;
    const bool tested = stage && stage->HasCollisionModel() && param.reaction != SHOT_INERT &&
                        param.category != SHOT_CAT_MARKER && !area;
    WallHit hit;
    bool met = false;
    if (tested) {
        float box[6];
        const CkldVector3 end = position + step;
        SpanBox(position, end, box);
        met = FirstCrossing(stage, position, end, box, &hit) || SphereTouchesWall(this, stage, &hit);
    }
    if (met) {
        const CkldVector3 off = hit.point + hit.normal * param.radius;
        if (beam)
            step = off - position;
        else
            position = off;
        SpawnSubShot(nullptr, &hit.point, SUB_SHOT_STAGE);
        if (stageTimer <= 0.0f) {
            stageTimer = param.hitInterval;
            SpawnHitEffect(this, beam ? position + step : position);
        }
        if (param.vanishOnHit) Destroy();
        return 1;
    }
    if (!beam && !area) position += step;
    return EmitPathEffects(stage);
}

uint32_t CShot::BurnThroughStage(CStage* stage) {
    if (step.LengthSq() == 0.0f || !stage || !stage->HasCollisionModel()) return 0;
    const CkldVector3 end = position + step;
    float box[6];
    SpanBox(position, end, box);
    bool scorched = false;
    const uint32_t n = stage->GetTriangleCount();
    for (uint32_t i = NextNearTriangle(stage, 0, n, box); i < n && stageTimer <= 0.0f;
         i = NextNearTriangle(stage, i + 1, n, box)) {
        CkldVector3 a, b, c, at;
        stage->GetTriangle(i, &a, &b, &c);
        if (!IntersectSegmentTriangle(&end, &position, &a, &b, &c, &at)) continue;
        SpawnHitEffect(this, at);
        const CkldVector3 angles = FollowAngles(TriangleNormal(a, b, c));
        SpawnOnceEffect(ScorchEffect, &at, &angles);
        scorched = true;
    }
    EmitPathEffects(stage);
    if (!scorched) return 0;
    stageTimer = param.type == 105 ? 0.08f : 1.0f;
    return 1;
}

uint32_t CShot::EmitPathEffects(CStage* stage) {
    const uint8_t type = param.type;
    const CkldVector3 tip = position + step;
    const CkldVector3* half = stage ? stage->GetHalfExtents() : nullptr;
    switch (type) {
    case 19:
        if (Every(&trail.interval, 0.04f)) {
            SpawnOnceEffect(210, &position, nullptr);
            if (++alpha >= 9) {
                SpawnAlong(this, 41, tip);
                alpha = 0;
            }
        }
        return 0;
    case 20:
        if (!half || position.y > -half->y) return 0;
        SpawnHitEffect(this, position);
        {
            const CkldVector3 at = position;
            SpawnSubShot(nullptr, &at, SUB_SHOT_STAGE);
        }
        Destroy();
        return 1;
    case 32:
        if (!half || (std::fabs(position.x) < half->x && std::fabs(position.y) < half->y &&
                      std::fabs(position.z) < half->z))
            return 0;
        SpawnHitEffect(this, position);
        Destroy();
        return 1;
    case 55:
        if (Every(&trail.interval, 0.08f)) SpawnOnceEffect(209, &position, nullptr);
        return 0;
    case 72:
        if (param.lifetime >= 0.4f && Every(&trail.interval, 0.04f)) SpawnAlong(this, 270, tip);
        return 0;
    case 124:
        if (Every(&trail.interval, 0.08f)) SpawnOnceEffect(443, &position, nullptr);
        return 0;
    default:
        break;
    }
    if (type == 105 && param.maxHits < 12) return 0;
    for (const PathRule& r : PathRules)
        if (r.type == type && Every(&trail.interval, r.period))
            SpawnAlong(this, r.effect, r.atTip ? tip : position);
    if (type == 16 && half && tip.y <= -half->y) {
        SpawnSubShot(nullptr, &tip, SUB_SHOT_STAGE);
        Destroy();
        return 1;
    }
    return 0;
}
