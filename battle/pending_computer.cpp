// Placeholder of the computer opponent's update: the fighter stands until the computer
// opponent replaces it. This file goes when it is empty.
#include "battle/com_chara.h"

void CComChara::Update(CChara**, uint8_t, uint32_t) {}
