// Placeholders of the appearance helpers, fighter drawing, the HUD and markers, player control
// and child fighters: they draw and change nothing until the real code replaces them. This
// file goes when it is empty.
#include "fighter/player_chara.h"

// Empty bodies that give the fighter's drawing, HUD, player control and child calls something to
// link against. Parameters are unnamed because none is read. The functions with a result return 0
// or null, and no fighter field, global or memory behind an argument is touched, so these bodies
// share no state and need no order of calls.
uint32_t CChara::SetTextureVariant(uint8_t, uint32_t) {
    return 0;
}
uint32_t CChara::SetWeaponTextureVariant(uint8_t, uint8_t, uint32_t) {
    return 0;
}
uint32_t CChara::SetModelColour(float, float, float, float) {
    return 0;
}
uint32_t CChara::SetWeaponColour(uint8_t, float, float, float, float) {
    return 0;
}
uint32_t CChara::SetMaterialAlpha(float, uint8_t) {
    return 0;
}
// The byte buffer is left unwritten along with the 0 result, so a caller that reads it afterwards
// finds whatever it held before the call.
uint32_t SampleExpressionTrack(const tag_KLDEXPRESSIONITEM*, float, uint8_t*, uint32_t) {
    return 0;
}
// None of the three byte pointers is written through; values the caller put there beforehand
// survive.
uint32_t CChara::UpdateExpression(uint8_t, uint8_t, uint8_t, float, uint8_t*, uint8_t*, uint8_t*, uint32_t) {
    return 0;
}
void CChara::DrawBitsModel(const CkldMatrix*, CSkinMeshRecord*, uint32_t) {}
void CChara::DrawTrail(const CkldVector3*, const CkldVector3*, uint8_t) {}
void CChara::DrawAfterimage() {}
void CChara::DrawShadow(CStage*) {}
void DrawTeamStockIcons(const int32_t*, uint8_t, const uint8_t*, const uint8_t*) {}

void CChara::Draw(const CkldVector3*, uint32_t, uint8_t) {}
void CChara::DrawWeapon(CSkinMeshRecord*, float, uint32_t) {}
void CChara::QueueDraw(const CkldVector3*, uint8_t) {}
void CChara::QueueExtras() {}
// The argument is an integer wide enough to carry a pointer; it is not converted or dereferenced
// here.
void DrawFighterModelCallback(uintptr_t) {}
void DrawFighterExtras(uintptr_t) {}
void DrawFighterBeam(CChara*) {}
void CChara::DrawStageWallGlow(CStage*) {}

void CChara::DrawHud(CStage*, const CkldVector3*, const int32_t*, CChara**, uint8_t, float, uint32_t) {}
void CChara::DrawStatusPanel(const int32_t*, uint8_t, CChara*) {}
void DrawFighterOverlays(CChara**, uint8_t) {}
void CChara::DrawOverheadMarker() {}
void CChara::DrawChatText() {}

void CPlayerChara::Update(CPlayerInput*, CBattleCamera*, CChara**, uint8_t) {}
void CPlayerChara::ReadPlayerCommand(CPlayerInput*, CBattleCamera*, CChara**, uint8_t) {}
uint32_t CPlayerChara::HandleSkillButtons(CPlayerInput*, CBattleCamera*) {
    return 0;
}
void CPlayerChara::ReadMoveCommand(CPlayerInput*, CBattleCamera*) {}
uint32_t CPlayerChara::ReadTriggerCommands(CPlayerInput*) {
    return 0;
}
void CPlayerChara::SelectTarget(CPlayerInput*, CBattleCamera*, CChara**, uint8_t, uint32_t) {}
void CPlayerChara::ReadSkillStateCommands(CPlayerInput*, CBattleCamera*, CChara**, uint8_t) {}
void CPlayerChara::SteerPadSkill(CPlayerInput*) {}
uint32_t CPlayerChara::IsSkillButtonFree(CPlayerInput*, uint8_t) {
    return 0;
}

// No child is created and no ownership passes to the caller, which must test the result for null
// before using it.
CChara* CChara::SpawnChildChara(const CCharaRecord*, const CkldVector3*, uint8_t, uint32_t) {
    return nullptr;
}
void CChara::RemoveChildren(uint32_t, uint32_t) {}
void UpdateChildFighters(CChara*) {}
