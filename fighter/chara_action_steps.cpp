// The small steps the fighter's actions share.
#include "fighter/chara_action_steps.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"

#include <cstring>

// Small helpers that each read or change the fighter passed in, so an action can call them while
// it runs. Velocity, the hit record and MP are changed in place; the others return a value worked
// out from current fields. ScatterDirection and VoiceChance also draw on SysRand.
float BurstFactor(const CChara* f) {
    return f->burst ? 1.8f : 1.0f;
}

float MotionProgress(CChara* f) {
    const float length = f->GetMotionLength();
    // The negated test also sends a NaN length here, not into the division.
    if (!(length > 0)) return 1.0f;
    const float progress = f->motionTime / length;
    return progress < 1 ? progress : 1.0f;
}

void SlowVelocity(CChara* f, float length, float by) {
    // Length 5 less 2 leaves 3; 5 less 7 gives 0, so slowing cannot reverse the motion.
    const float slowed = length - by > 0 ? length - by : 0.0f;
    f->velocity = f->velocity.Normalized() * slowed;
}

CkldVector3 DirectionToward(const CChara* f, const CChara* other, bool flat) {
    CkldVector3 from, to;
    f->GetBodyCentre(&from);
    other->GetBodyCentre(&to);
    CkldVector3 d = to - from;
    if (flat) d.y = 0;
    return d.Normalized();
}

CkldVector3 ScatterDirection(const CkldVector3& direction) {
    const float x = float(SysRand() % 8 - 4);
    const float y = float(SysRand() % 8 - 4);
    const float z = float(SysRand() % 8 - 4);
    CkldMatrix turn;
    turn.SetRotationAngles(x, y, z);
    return direction.Transformed(turn);
}

bool VoiceChance() {
    return SysRand() % 100 < 61;
}

const CkldVector3* MuzzlePoint(CChara* f, uint8_t n) {
    // The pointer aims into the fighter's own memory and dies with the array or the record.
    return f->attachPointPositions && n < f->attachPointCount ? &f->attachPointPositions[n] : &f->position;
}

void ClearHitRecord(CChara* f, bool rehitTimers) {
    f->hitMask = 0;
    memset(f->attackHitCounts, 0, sizeof f->attackHitCounts);
    if (rehitTimers) memset(f->attackRehitTimers, 0, sizeof f->attackRehitTimers);
}

void PayMp(CChara* f, float cost) {
    f->mp -= cost;
    // Needed for gains: MP 95 with cost -10 gives 105, cut to 100.
    if (f->mp > 100) f->mp = 100;
    if (f->mp < 0) f->mp = 0;
}
