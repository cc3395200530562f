#include "lobby/lobby_scene_base.h"

#include "lobby/lobby_client.h"
#include "ui/lobby_frame_timer.h"
#include "ui/lobby_system.h"

#include <algorithm>

uint32_t LobbyWindowHeight() {
    const CSystem* system = LobbyFrameTimer.context;
    return system && system->clientHeight ? system->clientHeight : 768;
}

uint32_t CLobbySceneBase::LoadLobbyScene(const char* file) {
    if (!LoadSceneFile(file)) return 0;
    if (context) SetTexture(context->texture);
    const float scale = float(LobbyWindowHeight()) / 768.0f;
    state.scale = CkldVector2::Make(scale, scale);
    return 1;
}

float CLobbySceneBase::DrawScale() const {
    return std::min(state.scale.x, state.scale.y);
}

uint32_t CLobbySceneBase::SceneColour() const {
    return SceneColourToArgb(state.colour);
}

uint32_t CLobbySceneBase::OutlineColour() const {
    return SceneColourToArgb(CkldVector4::Make(0.0f, 0.0f, 0.0f, std::clamp(state.colour.w, 0.0f, 1.0f)));
}

void SetLayerLit(CSceneObject* layer, bool lit) {
    if (!layer) return;
    const float v = lit ? 1.0f : 128.0f / 255.0f;
    layer->block.base.colour = CkldVector4::Make(v, v, v, 1.0f);
}
