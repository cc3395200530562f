// A fighter's state and delta records: packed by the host from its fighter, applied by a
// peer to its copy. A peer's record is outside input: a damaged one is refused whole and the
// copy keeps its last good state.
#include "battle/stage_file.h"
#include "engine/graphics/resource_tables.h"
#include "fighter/chara.h"
#include "fighter/chara_motion.h"
#include "platform/formats/byte_order.h"

#include <cmath>
#include <cstring>

namespace {
// Record offsets.
enum : uint8_t {
    // Fields are packed without padding, so the floats start at odd offsets and must go through
    // the byte helpers. The last one takes bytes 21 to 24 and fills the 25-byte record exactly.
    ST_MP = 0,
    ST_SKILL_METER = 1,
    ST_ESCAPE = 2,
    ST_POSITION = 3,
    ST_PITCH = 15,
    ST_YAW = 17,
    ST_TARGETS = 19,
    ST_MOTION = 20,
    ST_MOTION_TIME = 21,
};
enum : uint8_t {
    // The three gauges take bytes 3 to 5, one each. The order matters to WatchedEqual, which
    // compares DT_BURST to DT_ALPHA as one block.
    DT_FIGHTER = 0,
    DT_HP = 1,
    DT_GAUGES = 3,
    DT_BURST_GAUGE = 6,
    DT_BURST = 7,
    DT_SKILL_SLOT = 8,
    DT_STATE = 9,
    DT_HIT_COUNT = 10,
    DT_TRAIL = 11,
    DT_AFTERIMAGE = 12,
    DT_FLAGS = 13,
    DT_ALPHA = 14,
    DT_SWING = 15,
    DT_BARRIER_HEIGHT = 17,
    DT_REACTION = 19,
    DT_DISPLAY_TIME = 20,
};
// The largest value a nibble can hold; ApplyNetState turns it into a null target because it lies
// outside both accepted ranges.
const uint8_t kNoTarget = 15;
// Melee slots run to 15 (the fixed melee attack); nothing larger is ever a slot.
const uint8_t kSlotLimit = 16;
// Exclusive: reaction types 0 to 16 are accepted.
const uint8_t kReactionLimit = 17;

void PutI16(uint8_t* p, int16_t v) {
    PutLe16(p, uint16_t(v));
}

void PutF32(uint8_t* p, float v) {
    PutLeF32(p, v);
}

int16_t GetI16(const uint8_t* p) {
    return int16_t(GetLe16(p));
}

float GetF32(const uint8_t* p) {
    return GetLeF32(p);
}

// trunc(v x scale) kept within 0..255 (the values packed this way are never negative).
uint8_t ScaledByte(float v, float scale) {
    // The negated test below also sends NaN to 0, which a plain s <= 0 would let through to the
    // cast. As an example, 0.5 at scale 255 gives 127.5 and packs as 127.
    const float s = v * scale;
    return !(s > 0) ? 0 : s >= 255 ? 255 : uint8_t(s);
}

// trunc(v x scale) within the 16-bit range.
int16_t ScaledI16(float v, float scale) {
    // At scale 10 the largest value that survives is 3276.7; anything above is held there instead
    // of wrapping to a negative number.
    const float s = v * scale;
    if (!std::isfinite(s)) return 0;
    return int16_t(s >= 32767 ? 32767 : s <= -32768 ? -32768 : int32_t(s));
}

// An angle in tenths of a degree, reduced modulo 7200 (sign of the angle) before it is
// narrowed, so angles past 3276.7 degrees pack to their true place on the circle.
int16_t AngleTenths(float degrees) {
    // 3700.5 degrees becomes 37005, and 37005 % 7200 is 1005, or 100.5 degrees, the same
    // direction. The 2.0e9 bound keeps the int32_t conversion in range, and the remainder always
    // fits 16 bits.
    const float s = degrees * 10;
    if (!std::isfinite(s) || std::fabs(s) >= 2.0e9f) return 0;
    return int16_t(int32_t(s) % 7200);
}

// 255 means exactly 1.
float UnitFromByte(uint8_t v) {
    return v == 255 ? 1.0f : float(v) / 255.0f;
}

// The two targets use different bases: target is sent as its index and nearTarget as its index
// plus 1. ApplyNetState must undo the same shift.
uint8_t NibbleOf(const CChara* f, uint8_t add) {
    if (!f) return kNoTarget;
    const uint32_t n = uint32_t(f->GetFighterIndex()) + add;
    return n < kNoTarget ? uint8_t(n) : kNoTarget;
}

// The state numbers have gaps between these ranges, and a number from a gap is refused.
bool IsKnownState(uint8_t s) {
    return s <= CHARA_MELEE || (s >= CHARA_GUARD_COUNTER && s <= CHARA_KNOCKED_OUT) ||
           (s >= CHARA_CHARGE && s <= CHARA_NORMAL_ATTACK);
}

void PackDelta(const CChara* f, uint8_t* d) {
    d[DT_FIGHTER] = f->GetFighterIndex();
    PutI16(d + DT_HP, ScaledI16(f->hp, 10));
    for (int g = 0; g < 3; ++g)
        d[DT_GAUGES + g] = ScaledByte(f->skillGauges[g] < 1 ? f->skillGauges[g] : 1, 255);
    // A full gauge is sent as exactly 255 so that ApplyNetDelta can restore exactly 100. Other
    // values lose a little: 50 packs as 127 and comes back as about 49.8.
    d[DT_BURST_GAUGE] = f->burstGauge >= 100 ? 255 : ScaledByte(f->burstGauge, 2.55f);
    d[DT_BURST] = f->burst;
    d[DT_SKILL_SLOT] = f->skillSlot;
    d[DT_STATE] = f->state;
    d[DT_HIT_COUNT] = f->hitCount;
    d[DT_TRAIL] = f->trailOn;
    d[DT_AFTERIMAGE] = f->afterimageOn;
    // Both flags share one byte, and the peer stores the result in skillStateFlag alone.
    d[DT_FLAGS] = uint8_t(f->skillStateFlag | f->skillTimedFlag);
    d[DT_ALPHA] = ScaledByte(f->alpha < 1 ? f->alpha : 1, 255);
    PutI16(d + DT_SWING, AngleTenths(f->swingValue));
    PutI16(d + DT_BARRIER_HEIGHT, ScaledI16(f->barrierOffset.y, 100));
    d[DT_REACTION] = f->reactionType;
    d[DT_DISPLAY_TIME] = ScaledByte(f->displayTime, 10);
}

// The watched values: HP, burst to the alpha byte, and the barrier angle.
bool WatchedEqual(const uint8_t* a, const uint8_t* b) {
    // Skill gauges, burst gauge, barrier height, reaction type and display time are not compared.
    // A change in them alone sends nothing; they travel with the next change of a watched value.
    return memcmp(a + DT_HP, b + DT_HP, 2) == 0 &&
           memcmp(a + DT_BURST, b + DT_BURST, DT_ALPHA - DT_BURST + 1) == 0 &&
           memcmp(a + DT_SWING, b + DT_SWING, 2) == 0;
}

// Collapses each trail's history onto its current heads, so a new swing does not draw a ribbon
// from where the last one ended.
void RestartTrails(CChara* f) {
    for (int k = 0; k < CHARA_TRAILS; ++k) {
        CCharaTrail& t = f->trails[k];
        for (uint8_t i = 0; i < f->trailDefs[k].pointCount; ++i) {
            if (t.firstEdge) t.firstEdge[i] = t.firstHead;
            if (t.secondEdge) t.secondEdge[i] = t.secondHead;
        }
    }
}
} // namespace

// The state record is filled on every call, but delta is both input and output: it holds the last
// values written and must be kept between calls. It is replaced, and 1 returned, only when a
// watched value differs.
uint32_t CChara::PackNetState(tag_KLDCHARANETSTATE* out, tag_KLDCHARANETDELTA* delta, uint8_t* view,
                              const CBattleCamera* camera, CStage* stage, uint32_t shake) {
    uint8_t* s = out->bytes;
    s[ST_MP] = ScaledByte(mp < 100 ? mp : 100, 2.55f);
    s[ST_SKILL_METER] = ScaledByte(skillMeter < 1 ? skillMeter : 1, 255);
    s[ST_ESCAPE] = ScaledByte(escapeGauge < 1 ? escapeGauge : 1, 255);
    PutF32(s + ST_POSITION, position.x);
    PutF32(s + ST_POSITION + 4, position.y);
    PutF32(s + ST_POSITION + 8, position.z);
    PutI16(s + ST_PITCH, AngleTenths(facing.x));
    PutI16(s + ST_YAW, AngleTenths(facing.y));
    // The shift binds tighter than the OR. Target index 2 and nearTarget index 0 give 2 | 1 << 4,
    // which is 18.
    s[ST_TARGETS] = uint8_t(NibbleOf(target, 0) | NibbleOf(nearTarget, 1) << 4);
    s[ST_MOTION] = motion;
    PutF32(s + ST_MOTION_TIME, motionTime);
    uint32_t written = 0;
    if (delta) {
        uint8_t fresh[CHARA_NET_DELTA_BYTES];
        PackDelta(this, fresh);
        if (!WatchedEqual(fresh, delta->bytes)) {
            memcpy(delta->bytes, fresh, sizeof fresh);
            written = 1;
        }
    }
    if (stage && view && camera) stage->ShakeEyeAndTarget(view, camera, GetActiveCamera(), shake);
    return written;
}

// Everything that can be refused is tested before the first field is written, so a return of 0
// leaves the fighter untouched. A non-null fighters array needs at least four entries, since
// indices up to 3 are read.
uint32_t CChara::ApplyNetState(const tag_KLDCHARANETSTATE* record, CChara** fighters) {
    if (!record) return 0;
    const uint8_t* s = record->bytes;
    const CkldVector3 at =
        CkldVector3::Make(GetF32(s + ST_POSITION), GetF32(s + ST_POSITION + 4), GetF32(s + ST_POSITION + 8));
    const float time = GetF32(s + ST_MOTION_TIME);
    const uint8_t m = s[ST_MOTION];
    CSkinMeshRecord* model = GetModel();
    // The position feeds the pose matrices and the motion number indexes the animation tables, so
    // neither may be taken unchecked. Without a model there is no animation count to test the
    // motion against.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) || !std::isfinite(time) ||
        time < 0 || (model && m >= model->animationSetCount))
        return 0;
    mp = float(s[ST_MP]) / 2.55f;
    skillMeter = UnitFromByte(s[ST_SKILL_METER]);
    escapeGauge = UnitFromByte(s[ST_ESCAPE]);
    position = at;
    facing.x = float(GetI16(s + ST_PITCH)) / 10.0f;
    facing.y = float(GetI16(s + ST_YAW)) / 10.0f;
    const uint8_t low = s[ST_TARGETS] & 0xF, high = s[ST_TARGETS] >> 4;
    target = fighters && low <= 3 ? fighters[low] : nullptr;
    nearTarget = fighters && high >= 1 && high <= 4 ? fighters[high - 1] : nullptr;
    // A repeated motion number is not a restart; the time set further down covers it. A new one
    // switches at once without a cross-fade, because the record's time is about to be imposed on
    // it.
    if (m != motion) {
        motionTime = 0;
        motionClock = 0;
        ResetSkinInstanceTime(skinInstance, skinId);
        motion = m;
        if (model && skinInstance >= 0) {
            if (m >= partMotionCount || !partMotionTables) {
                partMotionTime = partMotionClock = 0;
                for (int track = 2; track < partCount + 2; ++track)
                    model->EnableTrack(skinInstance, track, 0);
            } else {
                for (int i = 0; i < partCount; ++i)
                    if (partMotionTables[i])
                        model->SetTrackAnimation(skinInstance, i + 2, partMotionTables[i][m]);
            }
            model->SetInstanceAnimation(skinInstance, m);
        }
    }
    motionTime = time;
    // Rate 0 puts the body at the time just stored rather than adding to it. UpdatePose has to
    // follow, as it builds the pose from the new position, facing and animation time.
    AdvanceAnimation(0);
    UpdatePose();
    return 1;
}

// Like ApplyNetState, refuses before writing. The order inside matters too: several steps compare
// the incoming value with the old field, so state, trailOn and hitCount are overwritten only after
// those tests.
uint32_t CChara::ApplyNetDelta(const tag_KLDCHARANETDELTA* record) {
    if (!record) return 0;
    const uint8_t* d = record->bytes;
    const uint8_t newState = d[DT_STATE];
    if (!IsKnownState(newState) || d[DT_REACTION] >= kReactionLimit || d[DT_SKILL_SLOT] >= kSlotLimit)
        return 0;
    hp = float(GetI16(d + DT_HP)) / 10.0f;
    burstGauge = d[DT_BURST_GAUGE] == 255 ? 100.0f : float(d[DT_BURST_GAUGE]) / 2.55f;
    for (int g = 0; g < 3; ++g)
        skillGauges[g] = float(d[DT_GAUGES + g]) / 255.0f;
    burst = d[DT_BURST];
    skillSlot = d[DT_SKILL_SLOT];
    const bool trail = d[DT_TRAIL] != 0;
    if ((state != CHARA_MELEE && newState == CHARA_MELEE && trail) ||
        (newState == CHARA_SKILL && trail && !trailOn))
        RestartTrails(this);
    // The invincible time is not in the record, so the peer derives it from the state change.
    // Going from hit stun to blown away still counts as stunned and grants nothing; the 0.7 s
    // comes when the blown-away state ends.
    const bool leavesStun = newState != CHARA_BLOWN_AWAY && newState != CHARA_HIT_STUN;
    if (state == CHARA_BLOWN_AWAY && leavesStun) {
        invincibleTime = 0.7f;
        expression[0] = expression[2] = 0;
    } else if (state == CHARA_HIT_STUN && leavesStun) {
        invincibleTime = 0.3f;
        expression[0] = expression[2] = 0;
    } else if ((state == CHARA_MAGIC_BURST || state == CHARA_ESCAPE) && newState != state) {
        invincibleTime = 0.4f;
    }
    state = newState;
    alpha = float(d[DT_ALPHA]) / 255.0f;
    swingValue = float(GetI16(d + DT_SWING)) * 0.1f;
    barrierOffset.y = float(GetI16(d + DT_BARRIER_HEIGHT)) * 0.01f;
    // Any change restarts the display time, including a drop back to 0.
    if (d[DT_HIT_COUNT] != hitCount) hitCountTime = 1.2f;
    hitCount = d[DT_HIT_COUNT];
    trailOn = d[DT_TRAIL];
    afterimageOn = d[DT_AFTERIMAGE];
    skillStateFlag = d[DT_FLAGS];
    reactionType = d[DT_REACTION];
    displayTime = float(d[DT_DISPLAY_TIME]) * 0.1f;
    return 1;
}
