// The popup that shows one player's record: a user of the lobby server's list (the lobby form,
// from which a room's host may remove the user from the room) or a member of a direct-address
// room (the member form).
#pragma once

#include "lobby/lobby_records.h"
#include "lobby/lobby_scene_base.h"

constexpr uint16_t kLobbyKindKickUser = 1014;
constexpr uint32_t kLobbyMsgUserKick = 20;

// The percentage of results of the first kind, truncated; 0 without results.
int32_t LobbyWinRate(const uint32_t counters[3]);

class CLobbyUserInformation : public CLobbySceneBase {
  public:
    uint32_t kickSelected = 0;
    uint32_t active = 0;
    uint32_t userId = 0;
    tag_KLDPEERMEMBER member{};
    uint32_t form = 0; // 1 the lobby form, 0 the member form
    uint32_t kickAllowed = 0;
    CSceneObject* base = nullptr;
    CSceneObject* kick = nullptr; // the removal button

    CLobbyUserInformation() = default;
    CLobbyUserInformation(CLobbyClient* client, tag_KLDLOBBYCONTEXT* context)
        : CLobbySceneBase(client, context) {}
    // The copy's layers are its own objects'.
    CLobbyUserInformation(const CLobbyUserInformation& source);

    LIBRARY_CLASS_SLOTS(CLobbyUserInformation, "CLobbyUserInformation", 204)

    uint32_t Init(uintptr_t argument) override;
    uint32_t Update(uintptr_t argument) override;
    uint32_t OnNotify(uint32_t code, void* value) override;
    uint32_t Draw(const CSpriteState* offset) override;
    uint32_t IsOpen() const override { return active; }

    void OpenLobbyForm(uint32_t user, uint32_t allowKick);
    void OpenMemberForm(const tag_KLDPEERMEMBER& shown);
    void BindLayers();

  private:
    bool ShowsSelf() const;
    // The shown user is the own room's host or one of its members.
    bool InOwnRoom() const;
    void DrawNumber(float y, const char* text);
    void DrawCounters(const uint32_t counters[3], const char* first, const char* last);
};
