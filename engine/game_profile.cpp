// The one profile record of the run.
#include "engine/game_profile.h"

namespace {
CGameProfile gameProfile;
}

CGameProfile* GetGameProfile() {
    return &gameProfile;
}
