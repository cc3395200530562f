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
// Every pair of shots once, in list order, through CShot::ClashShot; destroy is 0 on a network
// client (clashing shots are only disabled). Pairs whose swept bounds do not meet, or whose
// spheres do not touch this frame, are passed over (the test would answer 0 and change nothing).
void HitShotsOnShots(uint32_t destroy);
// What ClashShot decides about two shots before any geometry, kept per shot: the owner and
// the kinds its early answers read (see ShotKeysMayClash).
enum : uint8_t {
    CLASH_KEY_TWIN = 1,   // one of the twin beams (106, 107)
    CLASH_KEY_NEVER = 2,  // clashes with nothing (no radius, inert, or a type that never does)
    CLASH_KEY_RING = 4,   // the ring (32)
    CLASH_KEY_FIGURE = 8, // the walking figure (74)
    CLASH_KEY_AREA = 16,
    CLASH_KEY_MARKER = 32,
    CLASH_KEY_FLOOR = 64, // the floor shot (20)
};
struct ShotClashKey {
    const CChara* owner;
    uint8_t kind;
};
ShotClashKey GetShotClashKey(const CShot* s);
// False when ClashShot on the two returns 0 and changes nothing whatever their places: one
// fighter's shots only when both are twin beams; never what clashes with nothing, two rings, or
// (unless one is the figure) two areas, two markers or two floor shots.
// Worked out without a branch, as the pass over the pairs asks it of many pairs at once.
inline bool ShotKeysMayClash(const ShotClashKey& a, const ShotClashKey& b) {
    const uint8_t both = a.kind & b.kind;
    const bool same = a.owner == b.owner;
    const bool others = ((a.kind | b.kind) & CLASH_KEY_NEVER) == 0 && (both & CLASH_KEY_RING) == 0 &&
                        (((a.kind ^ b.kind) & CLASH_KEY_FIGURE) != 0 ||
                         (both & (CLASH_KEY_AREA | CLASH_KEY_MARKER | CLASH_KEY_FLOOR)) == 0);
    return ((int(same) & int((both & CLASH_KEY_TWIN) != 0)) | (int(!same) & int(others))) != 0;
}
// CShot::ClashShot with both shots' clash keys given, as GetShotClashKey answers for them now.
uint32_t ClashShotsWithKeys(CShot* a, CShot* b, const ShotClashKey& ka, const ShotClashKey& kb,
                            uint32_t destroy);
// The same pass with another pair test in place of ClashShotsWithKeys (a test's recorder); the
// test returns ClashShot's result bits. The pass keeps the shots' keys and hands them on.
using ShotPairTest = uint32_t (*)(CShot* a, CShot* b, const ShotClashKey& ka, const ShotClashKey& kb,
                                  uint32_t destroy);
void HitShotPairs(uint32_t destroy, ShotPairTest test);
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
