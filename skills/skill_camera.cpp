/*
 * Turns fixed poses, key tracks and a time ramp into the fighter's skill camera. A pose's
 * distance, pitch and turn travel as x, y, z of a key's first vector and its look-at offset as the
 * second; SetFromSample unpacks them in that order. The time always comes from the caller.
 */
#include "skills/skill_camera.h"
#include "fighter/chara.h"

namespace {
void SetFromSample(CChara* f, const CkldVector3& a, const CkldVector3& b, float up, CChara* around) {
    // A fractional up, such as 0.5, counts as 1; just an exact 0 clears the flag.
    f->SetSkillCamera(a.x, a.y, a.z, &b, up != 0 ? 1 : 0, around);
}
} // namespace

void SetCameraPose(CChara* f, const SkillCameraPose& pose, CChara* around) {
    const CkldVector3 look = CkldVector3::Make(pose.lookX, pose.lookY, pose.lookZ);
    f->SetSkillCamera(pose.distance, pose.pitch, pose.turn, &look, 1, around);
}

CCameraKey CameraKey(float t, const SkillCameraPose& pose, float up) {
    return CCameraKey{CkldVector3::Make(pose.distance, pose.pitch, pose.turn),
                      CkldVector3::Make(pose.lookX, pose.lookY, pose.lookZ), up, t};
}

CCameraKey9 CameraKey9(float t, const SkillCameraPose& pose, float ease, float up) {
    return CCameraKey9{CkldVector3::Make(pose.distance, pose.pitch, pose.turn),
                       CkldVector3::Make(pose.lookX, pose.lookY, pose.lookZ), up, t, ease};
}

void SetCameraFromKeys(CChara* f, const CCameraKey* keys, int32_t count, float time, CChara* around) {
    if (!keys || count < 1) return;
    // Starting from the first key gives k a whole value whatever InterpolateKeys leaves unwritten.
    CCameraKey k = keys[0];
    InterpolateKeys(keys, count, time, &k);
    SetFromSample(f, k.a, k.b, k.c, around);
}

void SetCameraFromKeys9(CChara* f, const CCameraKey9* keys, int32_t count, float time, CChara* around) {
    if (!keys || count < 1) return;
    CCameraKey9 k = keys[0];
    InterpolateKeys9(keys, count, time, &k);
    SetFromSample(f, k.a, k.b, k.c, around);
}

void SetBodyCamera(CChara* f, const BodyCameraRamp& r, float t) {
    // At t equal to until the end values already apply. With kAimRamp the eye is at z -4.9 at 0.3
    // s and nears -8.8 before stepping to -9 at 0.6 s.
    const bool drawing = t < r.until;
    const CkldVector3 eye = CkldVector3::Make(0, 0, drawing ? r.z + r.zRate * t : r.zEnd);
    const float height = drawing ? r.h + r.hRate * t : r.hEnd;
    f->SetSkillCameraAtBody(&eye, r.pitch, f->facing.y + r.yawOffset, height, r.up);
}

void CameraOff(CChara* f) {
    f->skillCamera.active = 0;
}

bool LightenDone(CChara* f) {
    if (f->stageDarkness == 0) return true;
    return f->FadeOutSkillDarkness() != 0;
}
