// Placeholders of the computer opponent: the fighter gets the battle rules and stands until
// the computer opponent replaces them. This file goes when it is empty.
#include "battle/com_chara.h"

void CComChara::InitLevel(uint32_t, uint8_t training, uint8_t damageLevel, uint8_t mpLevel, uint8_t burstLevel,
                          uint8_t rule0, uint8_t rule1, uint8_t rule2) {
    ApplyBattleRules(training, damageLevel, mpLevel, burstLevel, rule0, rule1, rule2, 0);
}
void CComChara::ChoosePersonality() {}
void CComChara::Update(CChara**, uint8_t, CStage*) {}
