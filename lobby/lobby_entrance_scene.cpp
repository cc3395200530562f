/*
 * Fades the entrance picture in by drawing a black cover over it whose alpha shrinks each Update,
 * and starts the server connection only on an Update that finds the fade finished.
 */
#include "lobby/lobby_entrance_scene.h"

#include "lobby/lobby_client.h"
#include "ui/lobby_frame_timer.h"
#include "ui/texture.h"

#include <algorithm>

uint32_t CLobbyEntranceScene::Init(uintptr_t argument) {
    if (!LoadLobbyScene(kLobbySceneFiles[0])) return 0;
    background = BindLayer("bg01");
    fade = 1.0f;
    return CSceneResource::Init(argument);
}

uint32_t CLobbyEntranceScene::Update(uintptr_t argument) {
    if (fade > 0.0f) {
        fade -= 2.0f * LobbyFrameTimer.frameSeconds;
    } else if (client) {
        client->ShowMessage(LOBBY_MSG_SERVER, this);
        // Without a free worker the connection cannot start: say so rather than wait.
        if (!client->StartConnect()) client->ShowMessage(LOBBY_MSG_NETWORK_ERROR, this);
    }
    return CSceneResource::Update(argument);
}

uint32_t CLobbyEntranceScene::Draw(const CSpriteState* offset) {
    if (background) background->Draw(offset);
    // The last step can take fade below 0, and converting a negative float to unsigned is
    // undefined, hence the clamp.
    const uint32_t alpha = uint32_t(std::clamp(fade, 0.0f, 1.0f) * 255.0f);
    // Only the top byte is set: a fade of 1 gives 0xFF000000, opaque black.
    FillRect(nullptr, alpha << 24);
    return 1;
}
