// After a fighter has moved: its model posed at its place, and everything that hangs on the
// pose brought up to date (hit-sphere centres with last frame's, attachment points, trail
// heads, the weapon, the aim rotation effects follow, the barrier, the trail and afterimage
// histories), then the bits' flight.
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "engine/model/skin_mesh_record.h"
#include "fighter/chara.h"
#include "fighter/chara_pose.h"

#include <cmath>

namespace {
const float kRadToDeg = 180.0f / 3.1415927f;
const float kTrailSample = 0.02f;
const float kAfterimageSample = 0.03f;
const float kAfterimageFresh = 0.06f; // the first frame after it is switched on samples at once
const uint8_t kWeaponHoldRole = 93;
// Burst forms whose blade reaches farther while the burst's sphere (bit value 4) is live.
const float kBurstReachFirst = 50, kBurstReachSecond = 145;

// Clears the translation row, so that directions put through the result are turned but not moved.
CkldMatrix RotationOf(const CkldMatrix& m) {
    CkldMatrix r = m;
    r.m[12] = r.m[13] = r.m[14] = 0;
    r.m[15] = 1;
    return r;
}

// R_off x C of a bone: the point transform of its own frame.
CkldMatrix BoneFrame(const CSkinBone* bone) {
    // A bone that lacks either matrix counts as identity for it, so the product is always defined.
    CkldMatrix offset, combined;
    offset.SetIdentity();
    combined.SetIdentity();
    if (bone->offsetMatrix) offset = RotationOf(*bone->offsetMatrix);
    if (bone->combinedMatrix) combined = *bone->combinedMatrix;
    return offset * combined;
}

// The point at offset in the bone's frame, turned first by the weapon's attach angles when the
// bone is the hand that holds it.
CkldVector3 OnBone(const CkldVector3& offset, const CSkinBone* bone, const CSkinBone* hand,
                   const CkldMatrix& attach) {
    // Vectors multiply from the left, so attach * frame applies the attach angles first. Without a
    // weapon hand is null and matches no bone passed here.
    const CkldMatrix frame = BoneFrame(bone);
    return offset.Transformed(bone == hand ? attach * frame : frame);
}

bool HasTrailPoints(const CCharaTrail& t) {
    return t.firstEdge && t.secondEdge;
}

// Works from the end so that each point is read before it is overwritten: with 3 points, 2 takes 1
// and then 1 takes 0. Point 0 keeps its old value until the caller writes it, and a count of 0
// does nothing.
void ShiftHistory(CkldVector3* points, uint8_t count) {
    for (int k = int(count) - 1; k >= 1; --k)
        points[k] = points[k - 1];
}

// The order is fixed: set the aim bone, pose the model, then read bone matrices for the spheres,
// attachment points, trails and weapon. Anything read before UpdateInstancePose would come from an
// earlier pose. The caller guarantees a model, an instance and both sphere arrays.
void PoseModel(CChara* f, CSkinMeshRecord* model) {
    CkldMatrix world, move;
    world.SetRotationXY(&f->facing);
    move.SetTranslation(&f->position);
    world = world * move;
    // Keeps the fighter's own frame for attachment points that have no bone, whatever the pose
    // call does with world.
    const CkldMatrix frame0 = world;

    CSkinBone* aim = f->aimBoneName[0] ? model->FindBone(f->aimBoneName) : nullptr;
    if (aim && f->aimBoneAngle != 0) {
        // The vertical axis is carried into the bone's frame and scaled by the angle. With an
        // unrotated offset matrix, 30 degrees becomes (0, 30, 0).
        const CkldVector3 axis = CkldVector3::Make(0, 1, 0).Transformed(
            aim->offsetMatrix ? RotationOf(*aim->offsetMatrix) : CkldMatrix());
        const CkldVector3 angles = axis.Normalized() * f->aimBoneAngle;
        aim->adjustment.SetRotation(&angles);
    }
    model->UpdateInstancePose(&world, f->skinInstance);
    if (aim) {
        CkldMatrix full = aim->combinedMatrix ? *aim->combinedMatrix : CkldMatrix();
        if (aim->offsetMatrix) full = *aim->offsetMatrix * full;
        const CkldVector3 v = CkldVector3::Make(0, 0, 1).Transformed(RotationOf(full));
        f->effectRotation.Set(-PitchOf(v), YawOf(v), 0);
        // The bone belongs to the model record, not to this instance, so an adjustment left in
        // place would also turn the next pose made from that record.
        aim->adjustment.SetIdentity();
    }

    CkldMatrix attach;
    attach.SetIdentity();
    const CSkinBone* hand = nullptr;
    const tag_KLDWEAPON* weapon = f->weapons && f->weapon < f->weaponCount ? &f->weapons[f->weapon] : nullptr;
    if (weapon) {
        attach.SetRotation(&weapon->attachAngles);
        hand = model->GetBone(weapon->handBone);
    }

    const CSkinHitSphere* spheres = model->GetHitSpheres();
    for (uint8_t i = 0; i < f->hitSphereCount; ++i) {
        // Saved before the new centre is written, giving last frame's place. A sphere without a
        // matrix keeps its centre, so both values agree and it shows no movement.
        f->prevHitSphereCentres[i] = f->hitSphereCentres[i];
        if (i < model->hitSphereCount && spheres[i].combinedMatrix)
            f->hitSphereCentres[i] = f->hitSpheres[i].centreOffset.Transformed(*spheres[i].combinedMatrix);
    }

    for (uint8_t j = 0; f->attachPoints && f->attachPointPositions && j < f->attachPointCount; ++j) {
        const tag_KLDATTACHPOINT& p = f->attachPoints[j];
        const CSkinBone* bone = model->GetBone(p.bone);
        f->attachPointPositions[j] =
            bone ? OnBone(p.offset, bone, hand, attach) : p.offset.Transformed(frame0);
    }

    const bool longBlade = (f->formId == 16 || f->formId == 1) && f->burst && (f->activeHitMask & 4);
    for (int k = 0; k < CHARA_TRAILS; ++k) {
        const tag_KLDTRAILDEF& def = f->trailDefs[k];
        CCharaTrail& trail = f->trails[k];
        // If the bone is missing, the head keeps its previous position. The offset is copied
        // before the longer reach is applied, so the shared trail definition stays unchanged.
        if (const CSkinBone* bone = model->GetBone(def.firstBone)) {
            CkldVector3 off = def.firstOffset;
            if (longBlade) off.z -= kBurstReachFirst;
            trail.firstHead = OnBone(off, bone, hand, attach);
        }
        if (const CSkinBone* bone = model->GetBone(def.secondBone)) {
            CkldVector3 off = def.secondOffset;
            if (longBlade) off.z -= kBurstReachSecond;
            trail.secondHead = OnBone(off, bone, hand, attach);
        }
    }

    if (!weapon || !hand) return;
    CkldMatrix grip;
    grip.SetRotation(&weapon->gripAngles);
    // The position and rotation below are derived from this matrix, so it has to be set first.
    f->weaponMatrix = grip * BoneFrame(hand);
    f->weaponPosition = weapon->gripOffset.Transformed(f->weaponMatrix);
    const CkldVector3 v = CkldVector3::Make(0, 0, -1).Transformed(RotationOf(f->weaponMatrix));
    const float yaw = YawOf(v);
    // A weapon axis lying level has pitch 0 and gives 90; one pointing straight up gives 0.
    f->weaponRotation.Set(90 - PitchOf(v), yaw, 0);
    if (f->formId == 12) {
        const bool holding = f->motion == f->motionTable[kWeaponHoldRole];
        f->weaponRotation.Set(0, f->weaponRotation.y + (holding ? -90.0f : 90.0f), 0);
    } else if (f->formId == 21 || f->formId == 14) {
        // The pitch is taken against |x| + |z| rather than the horizontal length PitchOf uses.
        // Along one axis they agree; for (0.5, 0.7, 0.5) this gives about 35 degrees and PitchOf
        // about 45.
        const float pitch = std::atan2(v.y, std::fabs(v.x) + std::fabs(v.z)) * kRadToDeg;
        f->weaponRotation.Set(pitch, yaw + 180, 0);
    }
}

// History moves on at most once per 0.02 s, while point 0 follows the head every frame, so the
// ribbon stays attached to the blade between samples. The timer restarts from 0 and drops the
// excess: at 60 frames per second a sample falls on every second frame.
void UpdateTrails(CChara* f) {
    if (!f->IsTrailShown()) return;
    f->trailTimer += GetFrameSeconds();
    if (f->trailTimer >= kTrailSample) {
        for (int k = 0; k < CHARA_TRAILS; ++k) {
            CCharaTrail& t = f->trails[k];
            if (!HasTrailPoints(t)) continue;
            ShiftHistory(t.firstEdge, f->trailDefs[k].pointCount);
            ShiftHistory(t.secondEdge, f->trailDefs[k].pointCount);
        }
        f->trailTimer = 0;
    }
    for (int k = 0; k < CHARA_TRAILS; ++k) {
        CCharaTrail& t = f->trails[k];
        // With a point count of 0 even index 0 is not available, so the write below must be
        // skipped.
        if (f->trailDefs[k].pointCount == 0 || !HasTrailPoints(t)) continue;
        t.firstEdge[0] = t.firstHead;
        t.secondEdge[0] = t.secondHead;
    }
}

// Switches the effect off by itself outside the three listed states. The count grows by one per
// sample up to the array size, so it tells how many points hold real history.
void UpdateAfterimage(CChara* f) {
    const uint8_t s = f->state;
    if (f->afterimageOn && s != CHARA_SKILL && s != CHARA_PROTECTED_SKILL && s != CHARA_HELD)
        f->afterimageOn = 0;
    if (f->afterimageOn) {
        f->afterimageTimer += GetFrameSeconds();
        if (f->afterimageTimer >= kAfterimageSample) {
            if (f->afterimagePoints) ShiftHistory(f->afterimagePoints, CHARA_AFTERIMAGE_POINTS);
            f->afterimageTimer = 0;
            if (f->afterimageCount < CHARA_AFTERIMAGE_POINTS) ++f->afterimageCount;
        }
    } else {
        f->afterimageTimer = kAfterimageFresh;
        f->afterimageCount = 1;
    }
    // Written even while the effect is off, so the first shift after it starts copies a current
    // place rather than an old one. The count test guards the read of sphere 1.
    if (f->afterimagePoints && f->hitSphereCentres && f->hitSphereCount > 1)
        f->afterimagePoints[0] = f->hitSphereCentres[1];
}
} // namespace

// Degrees around the vertical: 0 toward +z and 90 toward +x.
float YawOf(const CkldVector3& d) {
    return std::atan2(d.x, d.z) * kRadToDeg;
}

// Degrees above the horizontal, from -90 to 90, positive upward.
float PitchOf(const CkldVector3& d) {
    return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadToDeg;
}

// PoseModel runs first because the trail and afterimage updates read the heads and sphere centres
// it writes. Without a model or instance those stay as they were, but the barrier, histories and
// bits are still updated.
void CChara::UpdatePose() {
    CSkinMeshRecord* model = GetModel();
    if (hitSphereCentres && prevHitSphereCentres && model && skinInstance >= 0) PoseModel(this, model);
    const float h = state == CHARA_HELD ? guardOffset.y : barrierOffset.y;
    CkldMatrix turn;
    turn.SetRotationXY(&facing);
    // The height is turned by the facing before the position is added, so a pitched fighter's
    // barrier centre leans with the body instead of staying straight above the feet.
    barrierPosition = CkldVector3::Make(0, h, 0).Transformed(turn) + position;
    barrierRotation = facing;
    barrierRotation.x -= swingValue;
    UpdateTrails(this);
    UpdateAfterimage(this);
    UpdateBits();
}
