// Shapes the movement, contact and hit code share: the stage's collision triangles walked in
// index order past a box, the capsule bodies of two fighters, and small fighter frames.
#pragma once

#include "battle/stage_file.h"
#include "engine/math/geometry.h"
#include "engine/math/vector.h"

#include <cstdint>

struct CChara;

struct CStageTriangle {
    CkldVector3 a, b, c;
};

// Calls fn (triangle) for each collision triangle of the stage that the box (min x, y, z,
// max x, y, z; read again for every triangle, so fn may move it) does not reject, in index
// order; a triangle whose indexes lie past the vertices is skipped. Stops at the first fn that
// answers true, and answers whether one did.
template <class Fn> bool WalkStageTriangles(const CStage* stage, const float* box, Fn&& fn) {
    for (uint32_t i = 0, n = stage->GetTriangleCount(); i < n; ++i) {
        CStageTriangle t;
        if (!stage->GetTriangle(i, &t.a, &t.b, &t.c)) continue;
        if (IsTriangleOutsideBox(&t.a, &t.b, &t.c, box)) continue;
        if (fn(t)) return true;
    }
    return false;
}

// unit((b - a) x (c - b)); zero for a triangle without area.
CkldVector3 TriangleNormal(const CStageTriangle& t);
// The box spanning p and q, widened by margin on every side.
void SpanBox(float* box, const CkldVector3& p, const CkldVector3& q, float margin);
bool IsFinite(const CkldVector3& v);
// A random whole offset in [-h, trunc(2h) - h): the C library generator modulo trunc(2h), or
// -h when that is 0.
float RandomAcross(float h);

// (0, 0, -1) and its like turned about y by the yaw in degrees.
CkldVector3 TurnedByYaw(const CkldVector3& v, float yaw);
CkldVector3 YawForward(float yaw);

// The sphere centres of two capsule bodies where they come nearest: each body's sphere may
// slide up or down from its body centre by its box half height less its radius.
void CapsuleSphereCentres(const CChara* a, const CChara* b, CkldVector3* ca, CkldVector3* cb);
// Moves a fighter and its body sphere (which attached effects follow) by delta.
void MoveFighterBy(CChara* f, const CkldVector3& delta);
// The skill routine id runs in the phase (state 14).
bool RunsSkillPhase(const CChara* f, uint8_t id, uint8_t phase);
// The fighter passes through the stage and other fighters: routine 82's third phase, in
// either skill state.
bool PassesThroughAll(const CChara* f);
