// Placeholders of the shot interface the fighters call: no shot is created, no type reaches,
// reflects or pushes, nothing is marked, until the real code replaces them. This file goes
// when it is empty.
#include "battle/shot_effects.h"
#include "battle/shot_list.h"

void CShot::Kill() {
    param.lifetime = 0;
}
uint32_t CShot::Launch() {
    return 0;
}
CShot* CreateShot(const CkldVector3*, const CkldVector3*, float, uint8_t, CChara*, CChara*, uint16_t) {
    return nullptr;
}
CShot* FindShotBySerial(uint16_t) {
    return nullptr;
}
void UpdateShots() {}

float GetShotReach(uint8_t) {
    return 0.0f;
}
uint32_t IsShotReflectable(uint8_t) {
    return 0;
}
void ApplyShotForces(CChara*) {}
void DrawThreatMarks(const CkldVector3*, const int32_t*, CChara*, CChara**, uint8_t, uint16_t) {}
void DrawMarkerShotIndicators(CChara*, const float*, float) {}
