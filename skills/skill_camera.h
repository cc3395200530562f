// The skill cameras: fixed poses around a fighter, key tracks sampled at a timer, the body
// camera whose eye draws back over a skill's first moments, and the camera given back.
#pragma once

#include "battle/key_interpolation.h"

#include <cstdint>

struct CChara;

// A camera around a fighter: distance, pitch added to its pitch, turn about its up axis, the
// look-at offset turned with it; the up axis follows the fighter's facing.
struct SkillCameraPose {
    float distance, pitch, turn;
    float lookX, lookY, lookZ;
};
// The poses several characters share.
const SkillCameraPose kWindUpCamera = {9, -7, -170, -0.6f, 3.6f, -0.4f};
const SkillCameraPose kBeamCamera = {16, -20, 25, -4.4f, 4.5f, -4.5f};
const SkillCameraPose kReleaseCamera = {19, 15, 30, -5.8f, 4.5f, -7};
const SkillCameraPose kCatchOpenCamera = {9, 12, -105, 3.2f, 3.4f, 4.5f};
const SkillCameraPose kCatchHoldCamera = {9, -16, 150, 0.3f, 4, -1.2f};

// The skill camera at the pose around the fighter (or `around`).
void SetCameraPose(CChara* f, const SkillCameraPose& pose, CChara* around = nullptr);
// A key of a camera track: at time t the pose, up flag 1 unless told.
CCameraKey CameraKey(float t, const SkillCameraPose& pose, float up = 1);
CCameraKey9 CameraKey9(float t, const SkillCameraPose& pose, float ease, float up = 1);
// The track sampled at time (linear between keys; two keys of one time cut; the last key
// holds) and set as the skill camera around the fighter (or `around`).
void SetCameraFromKeys(CChara* f, const CCameraKey* keys, int32_t count, float time,
                       CChara* around = nullptr);
void SetCameraFromKeys9(CChara* f, const CCameraKey9* keys, int32_t count, float time,
                        CChara* around = nullptr);

// The body camera that draws back: below `until` seconds the eye offset is (0, 0, z + zRate t)
// and the look-at height h + hRate t, from then (0, 0, zEnd) and hEnd; absolute pitch, yaw the
// fighter's yaw plus yawOffset.
struct BodyCameraRamp {
    float z, zRate, h, hRate, until, zEnd, hEnd;
    float pitch, yawOffset;
    uint32_t up;
};
void SetBodyCamera(CChara* f, const BodyCameraRamp& ramp, float t);
// The ramps several characters share: the aim over the shoulder (turned 65 degrees, the up axis
// with the fighter) drawing back over 0.6 s, and the eye drawing back from the chest over 0.3 s
// (turned 15 degrees, the up axis upright).
const BodyCameraRamp kAimRamp = {-1, -13, 1, -1.7f, 0.6f, -9, 0, 10, 65, 1};
// The aim over the shoulder drawing back twice as fast, over 0.3 s (a shot released early).
const BodyCameraRamp kQuickAimRamp = {-1, -26, 1, -3.4f, 0.3f, -9, 0, 10, 65, 1};
const BodyCameraRamp kDrawBackRamp = {-5, -13, 0.5f, -1.7f, 0.3f, -9, 0, 10, 15, 0};

// The chase camera back (the skill camera off).
void CameraOff(CChara* f);
// One step of lightening the stage: true on the frame it is light again, and at once when it
// already was (so that a skill waiting for the light never waits for ever).
bool LightenDone(CChara* f);
