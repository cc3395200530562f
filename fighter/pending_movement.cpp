// Placeholders of movement and collision, the battle camera and lock-on, hits and damage,
// the pose update and bits, hit stun and knock-out, and the battle scatter: each answers
// "nothing done" until its real code replaces it. This file goes when it is empty.
#include "fighter/chara.h"

// Empty bodies for movement, camera, hits and pose that leave every fighter, stage and camera
// passed to them as it was. Most functions with a result return 0, but the step, down and guard
// state updates return 1. That constant is all a caller can observe, so changing one changes the
// caller's path.
void CChara::ApplyMovement(CChara**, uint8_t, CStage*) {}
void CChara::ClipMoveAgainstFighter(CChara*) {}
void CChara::ClipMoveAgainstStage(CStage*) {}
uint32_t CChara::PushOutOfStage(CStage*) {
    return 0;
}
uint32_t CChara::IsPathBlockedByStage(const CkldVector3*, CStage*) {
    return 0;
}
uint32_t CChara::BounceOffWall(const CkldVector3*) {
    return 0;
}
uint32_t CChara::ResolveContact(CChara*) {
    return 0;
}
uint32_t CChara::PushFromGuard(CChara*) {
    return 0;
}
// Returns 1, unlike the collision functions around it; the fighter's state and timers stay as they
// are.
uint32_t UpdateStepState(CChara*) {
    return 1;
}
uint32_t CChara::DropAtRandomStagePoint(CStage*) {
    return 0;
}
uint32_t CChara::DropAtRandomCentrePoint(CStage*) {
    return 0;
}

void CChara::UpdateBattleCamera(CBattleCamera*, CStage*) {}
void CChara::SnapBattleCamera(CBattleCamera*, CStage*) {}
void CChara::SetSkillCamera(float, float, float, const CkldVector3*, uint32_t, CChara*) {}
void CChara::PlaceCamera(CBattleCamera*, float, float, float, const CkldVector3*, uint32_t, CChara*) {}
// nearTarget keeps its earlier value. While it is null, a lock-on press in SelectTarget takes the
// owner, or else the first fighter in the list.
void CChara::FindNearTarget(CChara**, uint8_t) {}
void CChara::TurnTowardTarget(float) {}
void CChara::DrawLockOnMarker(const CkldVector3*, CChara*, uint32_t) {}
void CChara::UpdateAimVector() {}
uint32_t CChara::UpdateAimBoneAngle() {
    return 0;
}
// The non-const vector is not written, so the caller's point must hold a usable value before the
// call.
void BezierPoint(const CkldVector3*, int32_t, CkldVector3*, float) {}
void CChara::GetBezierDirection(const CkldVector3*, int32_t, CkldVector3*, CkldVector3*, float) {}

uint32_t CChara::MeleeHitTest(CChara*) {
    return 0;
}
// The last vector is left unwritten as well, so the 0 result comes with no new point.
uint32_t CChara::ResolveAttack(const CkldVector3*, const CkldVector3*, float, uint8_t, uint16_t, CChara*,
                               uint8_t, uint16_t, CkldVector3*) {
    return 0;
}
uint32_t CChara::ApplyHitReaction(uint16_t, float, const CkldVector3*, uint8_t, CChara*, uint32_t, uint32_t) {
    return 0;
}
void CChara::ApplyDamage(int16_t, uint8_t, CChara*, uint32_t) {}

void CChara::UpdatePose() {}
void CChara::UpdateBits() {}

uint32_t UpdateDownState(CChara*, CBattleCamera*) {
    return 1;
}
uint32_t UpdateGuardState(CChara*, CBattleCamera*) {
    return 1;
}
void CChara::KnockDown() {}
uint32_t CChara::UpdateKnockout(uint8_t) {
    return 0;
}

void ScatterStageShots(CStage*, CChara**, uint8_t, uint8_t, uint8_t) {}
