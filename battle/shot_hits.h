// The passes that test every live shot against a fighter, the stage and each other, and the
// computer opponent's sensing of shots. Every walk reads the next shot before it works on the
// current one, since the work may destroy it.
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

struct CChara;
struct CShot;
struct CStage;

// 1 when any shot's test against the fighter counted (nothing while it cannot be hit).
uint32_t HitShotsOnChara(CChara* fighter);
// Tests and then moves every shot against the stage.
void HitShotsOnStage(CStage* stage);
// Every pair of shots once; destroy is 0 on a network client (clashing shots are only disabled).
void HitShotsOnShots(uint32_t destroy);
// The held beams aimed at the fighter touch it (a network client's test); 1 when any did.
uint32_t HitTestBeamsOnChara(CChara* fighter);
// 1 when the fighter moving by `motion` touches any marker shot.
uint32_t HitTestMarkerShots(CChara* fighter, const CkldVector3* motion);
// The first shot aimed at the fighter within its radius plus the margin and moving toward it.
CShot* FindIncomingShot(CChara* fighter, float margin);
// A fighter that shots leave alone now: running skill 82 in its third phase, or held by one.
uint32_t IsExemptFromShots(CChara* fighter);

// 1 when two spheres moving over the frame touch; contact may be null. Nothing is moved.
uint32_t SpheresTouch(const CkldVector3& a, float ra, const CkldVector3& stepA, const CkldVector3& b,
                      float rb, const CkldVector3& stepB, CkldVector3* contact);
// 1 when the segment crosses the disc of the given radius around the centre, normal `normal`;
// the crossing into `at` (may be null).
uint32_t SegmentCrossesDisc(const CkldVector3& from, const CkldVector3& to, const CkldVector3& centre,
                            const CkldVector3& normal, float radius, CkldVector3* at);
