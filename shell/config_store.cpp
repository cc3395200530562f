// The live and pending settings blocks.
#include "shell/config.h"

namespace {
tag_KLDCONFIG liveConfig;
tag_KLDCONFIG pendingConfig;
} // namespace

tag_KLDCONFIG* GetConfig() {
    return &liveConfig;
}
tag_KLDCONFIG* GetPendingConfig() {
    return &pendingConfig;
}

#include "shell/game_profile.h"

namespace {
CGameProfile gameProfile;
}

CGameProfile* GetGameProfile() {
    return &gameProfile;
}
