// The flight of a fighter's bits: launched out to their stations or posts, hovering beside the
// fighter, firing at the target, clinging to it, and flying home to dock.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/chara_pose.h"

#include <cmath>

namespace {
const float kRampRate = 1.6f;      // the speed rises to full over 1 / 1.6 s in a type
const float kSentReturn = 15;      // a sent-out or stationed bit returns after this long
const float kShortStation = 10;    // a type-4 bit returns sooner
const float kMuzzleAhead = 5;      // a bit's muzzle lies this far along its forward
const float kClingMuzzleBelow = 4; // a clinging bit's muzzle lies this far below it
const uint16_t kBitShotSound = 24;

enum : uint8_t {
    BIT_DOCKED = 0,
    BIT_RETURNING = 1,
    BIT_RETURNING_STRAIGHT = 2,
    BIT_STATIONED_SHORT = 4,
    BIT_STATIONED_AIM = 6,
    BIT_STATIONED = 8,
    BIT_SENT_OUT = 9,
    BIT_POST = 10,
    BIT_POWER = 11,
    BIT_CLINGING = 12,
    BIT_CLINGING_STILL = 13,
};

// (pitch, yaw + 180, 0) of the direction, turned by the bit's angle offset.
CkldVector3 AnglesFacing(const CkldVector3& d, const tag_KLDBITDEF& def) {
    // The half turn is there because the model's forward is (0, 0, -1).
    return CkldVector3::Make(PitchOf(d), YawOf(d) + 180, 0) + def.bitAngleOffset;
}

// The bit's model forward (or another vector of its frame) for its angles.
CkldVector3 InBitFrame(const CkldVector3& v, const CCharaBit& b, const tag_KLDBITDEF& def) {
    // The stored direction already contains the angle offset, which must come off before the
    // model's forward is turned.
    const CkldVector3 angles = b.direction - def.bitAngleOffset;
    CkldMatrix m;
    m.SetRotation(&angles);
    return v.Transformed(m);
}

// SetBitState zeroes the timer, so the flight home ramps up from rest again, and the target is
// dropped. Passing the bit's own value on keeps its message to the peers going out.
void ReturnHome(CChara* f, uint8_t i) {
    CCharaBit& b = f->bits[i];
    const CkldVector3 from = b.position, to = b.returnPoint;
    f->SetBitState(&from, &to, nullptr, BIT_RETURNING, i, b.value);
}

// With no place given, a bit coming home stays where it is, since its type is not yet docked.
// Docking also clears the fighter's power level and power time.
void Dock(CChara* f, uint8_t i) {
    f->SetBitState(nullptr, nullptr, nullptr, BIT_DOCKED, i, f->bits[i].value);
}

// Types 1 and 2 fly home; 3, 5, 7 and 9 fly out and become the next type on arrival.
bool IsFlight(uint8_t type) {
    return type == 1 || type == 2 || type == 3 || type == 5 || type == 7 || type == 9;
}

bool IsStation(uint8_t type) {
    return type == 4 || type == 6 || type == 8 || type == 11;
}

void Fly(CChara* f, uint8_t i, const CkldVector3* body, float dt) {
    CCharaBit& b = f->bits[i];
    const tag_KLDBITDEF& def = f->bitDefs[i];
    CkldVector3 dest;
    if (b.type == BIT_RETURNING || b.type == BIT_RETURNING_STRAIGHT) {
        // DrawBitsModel rewrites the return point from the bone, so the bit follows a moving
        // fighter home.
        dest = b.returnPoint;
    } else if (b.type == BIT_SENT_OUT) {
        if (b.timer >= kSentReturn) return ReturnHome(f, i);
        dest = b.homeOffset;
    } else {
        if (!body) return;
        dest = b.homeOffset + *body;
    }
    const CkldVector3 offset = dest - b.position;
    // At 0.25 s the factor is 0.4; from 0.625 s on it is 1.
    const float k = std::fmin(b.timer * kRampRate, 1.0f);
    const float step = dt * def.bitSpeed * k;
    // Arrival is tested before moving, so a step that would reach or pass the destination never
    // overshoots it.
    if (step >= offset.Length()) {
        if (b.type == BIT_RETURNING || b.type == BIT_RETURNING_STRAIGHT) return Dock(f, i);
        const CkldVector3 at = b.position, home = b.homeOffset;
        // 3 becomes 4, 5 becomes 6, 7 becomes 8 and 9 becomes 10. The timer restarts, so the stay
        // is counted from arrival.
        f->SetBitState(&at, &home, b.target, uint8_t(b.type + 1), i, b.value);
        return;
    }
    const CkldVector3 forward = InBitFrame(CkldVector3::Make(0, 0, -1), b, def);
    const CkldVector3 n = offset.Normalized();
    // The allowed turn grows with flight time, doubling after one second, which tightens the curve
    // of a bit that keeps missing its destination.
    const float maxTurn = def.bitTurnRate * (b.timer + 1) * dt;
    CkldVector3 dir = n;
    if (!(n.AngleTo(&forward) < maxTurn)) {
        // The forward turned toward the destination by at most maxTurn.
        const CkldVector3 axis = n.CrossProduct(&forward);
        CkldMatrix turn;
        turn.SetRotationAxis(maxTurn, &axis);
        dir = forward.Transformed(turn);
    }
    // Only these two types travel along their nose; the others move straight at the destination
    // while the nose merely turns toward it.
    const bool curving = b.type == BIT_RETURNING || b.type == BIT_SENT_OUT;
    b.position += (curving ? dir : n) * (def.bitSpeed * dt * k);
    b.muzzle = b.position + dir * kMuzzleAhead;
    b.direction = AnglesFacing(dir, def);
}

void Station(CChara* f, uint8_t i, const CkldVector3& body) {
    CCharaBit& b = f->bits[i];
    const tag_KLDBITDEF& def = f->bitDefs[i];
    CkldMatrix turn;
    turn.SetRotationXY(&f->facing);
    // The offset turns with the fighter's facing, so the bit keeps its side as the fighter turns.
    b.position = b.homeOffset.Transformed(turn) + body;
    b.muzzle = b.position + InBitFrame(CkldVector3::Make(0, 0, -1), b, def) * kMuzzleAhead;
    b.direction = f->facing + def.bitAngleOffset;
    if (b.type != BIT_STATIONED) b.direction += def.bitAimOffset;
    if (b.type == BIT_POWER) {
        // A power bit outlasts its power time until the fighter is idle, but a knockdown docks it
        // at once. It skips the flight home and the stay limits below.
        if ((f->powerTime <= 0 && f->IsIdle()) || f->state == CHARA_DOWN) Dock(f, i);
        return;
    }
    // A knockdown or being blown away recalls only the short-stay type; types 6 and 8 wait out
    // their 15 s.
    const bool shortStay =
        b.type == BIT_STATIONED_SHORT &&
        (b.timer >= kShortStation || f->state == CHARA_DOWN || f->state == CHARA_BLOWN_AWAY);
    if (shortStay || b.timer >= kSentReturn) ReturnHome(f, i);
}

// Holds a fixed world position, aims at the target until the fire time, fires one shot and goes
// home. Without a target it leaves at the fire time without firing.
void Post(CChara* f, uint8_t i) {
    CCharaBit& b = f->bits[i];
    const tag_KLDBITDEF& def = f->bitDefs[i];
    b.position = b.homeOffset;
    CChara* t = b.target;
    if (!t) {
        if (b.timer >= def.bitFireTime) ReturnHome(f, i);
        return;
    }
    CkldVector3 aim;
    t->GetBodySphereCentre(&aim);
    const CkldVector3 d = (aim - b.position).Normalized();
    b.direction = AnglesFacing(d, def);
    // A bit with value 0 keeps aiming past its fire time and neither fires nor leaves from here.
    if (b.timer < def.bitFireTime || b.value == 0) return;
    b.muzzle = b.position + d * kMuzzleAhead;
    const CkldVector3 muzzle = b.muzzle;
    f->PlaySound(kBitShotSound, &muzzle, 0, 0);
    CreateShot(&muzzle, &d, 0.0f, def.bitShotType, f, t, 0xFFFF);
    ReturnHome(f, i);
}

void Cling(CChara* f, uint8_t i) {
    CCharaBit& b = f->bits[i];
    const tag_KLDBITDEF& def = f->bitDefs[i];
    CChara* t = b.target;
    if (!t) return;
    // Type 12 follows the target's centre at an unturned offset and faces it; type 13 keeps its
    // last place and angles, and only its muzzle is worked out again.
    if (b.type == BIT_CLINGING) {
        CkldVector3 centre;
        t->GetBodySphereCentre(&centre);
        b.position = centre + b.homeOffset;
        b.direction = AnglesFacing((centre - b.position).Normalized(), def);
    }
    b.muzzle = b.position + InBitFrame(CkldVector3::Make(0, -kClingMuzzleBelow, 0), b, def);
}
} // namespace

void CChara::UpdateBits() {
    if (!bits || !bitDefs) return;
    const float dt = GetFrameSeconds();
    // Sphere 1 serves as the body, so at least two spheres are needed.
    const CkldVector3* body = hitSphereCentres && hitSphereCount > 1 ? &hitSphereCentres[1] : nullptr;
    for (uint8_t i = 0; i < bitCount; ++i) {
        CCharaBit& b = bits[i];
        if (b.type == BIT_DOCKED) continue;
        // Advanced before the handlers run, so the speed ramp is already above zero in a flight's
        // first frame.
        b.timer += dt;
        if (IsFlight(b.type))
            Fly(this, i, body, dt);
        else if (IsStation(b.type)) {
            // Without a body sphere a stationed bit freezes: its time limits are not checked
            // either, though its timer runs on.
            if (body) Station(this, i, *body);
        } else if (b.type == BIT_POST)
            Post(this, i);
        else if (b.type == BIT_CLINGING || b.type == BIT_CLINGING_STILL)
            Cling(this, i);
    }
}
