// The versus pause and result menus, the after-battle state and the battle's release.
#pragma once

#include "engine/graphics/quad_geometry.h"
#include "modes/battle_menu.h"

struct CChara;

// The menu rows of the pause menu (normal or training) and of the result menu.
CMenuRows VersusMenuRows();
// The win, lose or draw banner of one view while the fighters wind down.
void VersusDrawResultBanner(const TexelRect& rect, CChara* viewer);
void VersusDrawSubMenu(const TexelRect& screen);
