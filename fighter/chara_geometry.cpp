/*
 * Supplies the vector, box and body calculations that movement, contact and hit code share. The
 * functions keep no state between calls, apart from the random generator; most only compute, while
 * MoveFighterBy changes the fighter it is given. Directions come from turning a vector about y,
 * with yaw 0 facing -z.
 */
#include "fighter/chara_geometry.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"

#include <cmath>

CkldVector3 TriangleNormal(const CStageTriangle& t) {
    const CkldVector3 ab = t.b - t.a, bc = t.c - t.b;
    return ab.CrossProduct(&bc).Normalized();
}

void SpanBox(float* box, const CkldVector3& p, const CkldVector3& q, float margin) {
    box[0] = std::fmin(p.x, q.x) - margin;
    box[1] = std::fmin(p.y, q.y) - margin;
    box[2] = std::fmin(p.z, q.z) - margin;
    box[3] = std::fmax(p.x, q.x) + margin;
    box[4] = std::fmax(p.y, q.y) + margin;
    box[5] = std::fmax(p.z, q.z) + margin;
}

bool IsFinite(const CkldVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float RandomAcross(float h) {
    // For h = 2.5 the span is 5 and the results run from -2.5 to 1.5 in whole steps.
    const int span = int(2 * h);
    return float(span > 0 ? SysRand() % span : 0) - h;
}

CkldVector3 TurnedByYaw(const CkldVector3& v, float yaw) {
    CkldMatrix turn;
    turn.SetRotationY(yaw);
    return v.Transformed(turn);
}

CkldVector3 YawForward(float yaw) {
    return TurnedByYaw(CkldVector3::Make(0, 0, -1), yaw);
}

void CapsuleSphereCentres(const CChara* a, const CChara* b, CkldVector3* ca, CkldVector3* cb) {
    a->GetBodyCentre(ca);
    b->GetBodyCentre(cb);
    const float slideA = a->shadowSize.y - a->radius, slideB = b->shadowSize.y - b->radius;
    const float dy = ca->y - cb->y;
    // Within the combined slide both spheres can share a height, leaving only horizontal distance.
    // Otherwise each slides fully toward the other: slides 2 and 1 reduce a height difference of 5
    // to 2.
    if (slideA + slideB >= std::fabs(dy)) {
        ca->y = cb->y;
    } else if (dy >= 0) {
        ca->y -= slideA;
        cb->y += slideB;
    } else {
        ca->y += slideA;
        cb->y -= slideB;
    }
}

void MoveFighterBy(CChara* f, const CkldVector3& delta) {
    f->position += delta;
    if (f->hitSphereCentres && f->hitSphereCount > 1) f->hitSphereCentres[1] += delta;
}

bool RunsSkillPhase(const CChara* f, uint8_t id, uint8_t phase) {
    return f->state == CHARA_SKILL && f->skillId == id && f->skillPhase == phase;
}

bool PassesThroughAll(const CChara* f) {
    return (f->state == CHARA_SKILL || f->state == CHARA_PROTECTED_SKILL) && f->skillId == 82 &&
           f->skillPhase == 3;
}
