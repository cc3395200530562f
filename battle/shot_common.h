// What the shot modules share: the angles of a flight direction, steering, turning by a
// fighter's facing, one-shot effects, and the frame time.
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

struct CChara;
struct CShot;
struct CEffectInstance;
struct CStage;

// Degrees per radian as the shot code converts.
constexpr float kShotRadToDeg = 180.0f / 3.1415927f;

// Yaw of a direction: atan2(x, z) in degrees.
float ShotYaw(const CkldVector3& v);
// Pitch against |x| + |z| (the short form the shots use), and against the true horizontal length.
float ShotPitch(const CkldVector3& v);
float ShotTruePitch(const CkldVector3& v);
// (pitch, yaw + 180, 0): an effect facing along the direction.
CkldVector3 FollowAngles(const CkldVector3& v);
// (-pitch, yaw, 0): a trail point's orientation.
CkldVector3 TrailAngles(const CkldVector3& v);
// (-pitch, yaw, 0) with the true pitch: a path effect along the direction.
CkldVector3 PathAngles(const CkldVector3& v);
// v turned by a facing's pitch, then its yaw.
CkldVector3 TurnedByFacing(const CkldVector3& v, const CkldVector3& facing);
// The unit vector from a point to a fighter's body-sphere centre.
CkldVector3 UnitToBody(const CkldVector3& from, CChara* fighter);
// Turns the direction toward the desired vector by at most `degrees`; it becomes the desired
// vector when the remaining angle is smaller. A desired vector opposite the direction turns it
// about an axis across it, so it never becomes NaN.
void SteerToward(CkldVector3* direction, const CkldVector3& desired, float degrees);
// A one-shot effect released when finished; angles may be null.
void SpawnOnceEffect(uint16_t effect, const CkldVector3* at, const CkldVector3* angles);
// A float truncated toward zero, held to the 16-bit range (and 0 for NaN).
int32_t TruncToI16(float v);
float ShotFrameSeconds();
// The fighter's index 0..31 of its one-hot bit.
uint32_t ShotFighterIndex(CChara* fighter);
// The stage's collision triangles' bounds held over one pass of every shot against it (its
// triangles do not change meanwhile): each shot's walls test then passes far triangles over
// without reading their corners. The same triangles are met in the same order either way.
void HoldStageTriangleBounds(const CStage* stage);
void DropStageTriangleBounds();
