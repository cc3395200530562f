// The one profile record of the run.
#include "shell/game_profile.h"

namespace {
CGameProfile gameProfile;
}

CGameProfile* GetGameProfile() {
    return &gameProfile;
}
