// The lobby's message box: 28 numbered messages (waiting notices, alerts, the room password
// entry, yes/no questions and choice menus) laid out in one scene file. Whoever shows a message
// sets the context's box number and return scene (CLobbyClient::ShowMessage); the box then
// takes the frame's update and draws above every screen until the message is done.
#pragma once

#include "lobby/lobby_client.h"
#include "lobby/lobby_scene_base.h"

// The layers of one message, in the table's order.
enum : uint32_t {
    LOBBY_LAYER_MESSAGE = 0,
    LOBBY_LAYER_BASE,
    LOBBY_LAYER_DOT,                          // three
    LOBBY_LAYER_CHOICE = LOBBY_LAYER_DOT + 3, // three
    LOBBY_LAYER_YES = LOBBY_LAYER_CHOICE + 3,
    LOBBY_LAYER_NO,
    LOBBY_LAYER_COUNT
};

// The layer names of each message (null: none).
struct CLobbyMessageLayout {
    const char* names[LOBBY_LAYER_COUNT];
};
extern const CLobbyMessageLayout kLobbyMessageLayouts[LOBBY_MSG_COUNT];

// The password a room asks for: at most this many bytes, sent NUL-terminated in 9.
constexpr uint32_t kLobbyRoomPasswordBytes = 8;
constexpr uint16_t kLobbyKindRoomPassword = 1006;
// An alert ignores input this long after it is shown.
constexpr float kLobbyAlertGuardSeconds = 0.2f;

// Bars of the line-test result's rows (0 TCP time, 1 UDP time, 2 UDP sent, 3 UDP received)
// from the five result words.
uint32_t LineTestBars(const uint32_t results[5], uint32_t row);

class CLobbySceneMessage : public CLobbySceneBase {
  public:
    // Each message's bound layers; null where the table names none or the file lacks it.
    CSceneObject* layers[LOBBY_MSG_COUNT][LOBBY_LAYER_COUNT] = {};

    CLobbySceneMessage() = default;
    CLobbySceneMessage(CLobbyClient* client, tag_KLDLOBBYCONTEXT* context)
        : CLobbySceneBase(client, context) {}
    // The copy keeps no layers of the source: they belong to the source's objects.
    CLobbySceneMessage(const CLobbySceneMessage& source) : CLobbySceneBase(source) { BindLayers(); }
    ~CLobbySceneMessage() override = default;

    LIBRARY_CLASS_SLOTS(CLobbySceneMessage, "CLobbySceneMessage", 1672)

    uint32_t Init(uintptr_t argument) override;
    uint32_t Update(uintptr_t argument) override;
    uint32_t Draw(const CSpriteState* offset) override;
    uint32_t IsOpen() const override;

    // Binds every message's layers by name from the scene's objects.
    void BindLayers();

  private:
    CLobbyMessageBox* Box() const;
    void UpdateWait(uint32_t n, tag_KLDMESSAGERECORD& record);
    void UpdateAlert(uint32_t n, tag_KLDMESSAGERECORD& record, uint32_t pressed);
    void UpdatePassword(CLobbyMessageBox& box, tag_KLDMESSAGERECORD& record);
    void UpdateYesNo(CLobbyMessageBox& box, tag_KLDMESSAGERECORD& record, uint32_t pressed);
    void UpdateChoice(CLobbyMessageBox& box, tag_KLDMESSAGERECORD& record, uint32_t pressed);
    void DrawLineTest();
};
