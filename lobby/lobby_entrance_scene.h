// The lobby's first screen: the entrance picture fades in from black over half a second, then
// the "connecting" message shows and the connection to the lobby server starts on a worker
// thread. What follows depends on the connection's outcome.
#pragma once

#include "lobby/lobby_scene_base.h"

class CLobbyEntranceScene : public CLobbySceneBase {
  public:
    float fade = 0.0f; // 1 after Init, down to 0 or below
    CSceneObject* background = nullptr;

    CLobbyEntranceScene() = default;
    CLobbyEntranceScene(CLobbyClient* client, tag_KLDLOBBYCONTEXT* context)
        : CLobbySceneBase(client, context) {}
    CLobbyEntranceScene(const CLobbyEntranceScene& source) : CLobbySceneBase(source), fade(source.fade) {
        background = BindLayer("bg01");
    }

    LIBRARY_CLASS_SLOTS(CLobbyEntranceScene, "CLobbyEntranceScene", 144)

    uint32_t Init(uintptr_t argument) override;
    uint32_t Update(uintptr_t argument) override;
    uint32_t Draw(const CSpriteState* offset) override;
};
