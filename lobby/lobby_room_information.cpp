/*
 * Shows one room from the client's list and turns the player's keys into a line test, a join or a
 * close. Open stores only the room's id, and Update and Draw look the record up through the client
 * on each call, so a replaced or removed record takes effect on the next one. Joinable is the
 * shared gate: Update asks it before sending anything and Draw before showing the buttons, so the
 * two must keep using the same test.
 */
#include "lobby/lobby_room_information.h"

#include "lobby/lobby_client.h"
#include "lobby/lobby_input.h"
#include "ui/font_texture.h"

#include <cstdio>

CLobbyRoomInformation::CLobbyRoomInformation(const CLobbyRoomInformation& source)
    : CLobbySceneBase(source), row(source.row), open(source.open), roomId(source.roomId) {
    BindLayers();
}

void CLobbyRoomInformation::BindLayers() {
    base = BindLayer("Base");
    lineTest = BindLayer("Btest1");
    join = BindLayer("Broomin1");
    lineTestSelected = BindLayer("Btest2");
    joinSelected = BindLayer("Broomin2");
    for (uint32_t c = 0; c < kLobbyConditionCount; c++)
        conditions[c] = BindLayer(kLobbyConditionLayers[c]);
    for (uint32_t r = 0; r < kLobbyRestrictionCount; r++)
        restrictions[r] = BindLayer(kLobbyRestrictionLayers[r]);
}

uint32_t CLobbyRoomInformation::Init(uintptr_t argument) {
    if (!LoadLobbyScene(kLobbySceneFiles[9])) return 0;
    BindLayers();
    return CSceneResource::Init(argument);
}

void CLobbyRoomInformation::Open(uint32_t room) {
    // Starting on the close row means that a confirm pressed straight away sends nothing.
    row = ROOM_INFO_ROW_CLOSE;
    open = 1;
    roomId = room;
}

bool CLobbyRoomInformation::Joinable(const CLobbyRoom& room) const {
    if (!context || !context->ownUser || !client) return false;
    const tag_KLDROOMDATA& d = room.data;
    // A room whose member count equals its limit is already full, hence the strict comparison.
    return d.battle == 0 && RoomMemberCount(d.members) < d.memberLimit &&
           LobbyConditionAllows(d.condition, context->ownUser->detail.summary.rating) &&
           client->sceneIndex != LOBBY_SCENE_ROOM;
}

uint32_t CLobbyRoomInformation::Update(uintptr_t argument) {
    // A null client also gives a null room, so past this check the sends below can use client
    // without testing it.
    CLobbyRoom* room = client ? client->FindRoom(roomId) : nullptr;
    if (!room) {
        open = 0; // the room left the list
        return 1;
    }
    const uint16_t pressed = ReadLobbyInput().pressed;
    if (pressed & (LOBBY_UP | LOBBY_DOWN)) {
        // Adding the count less one steps back without a negative remainder: from row 0 of 3, (0 +
        // 2) % 3 is 2. Up wins when both keys are pressed.
        row = (pressed & LOBBY_UP) ? (row + ROOM_INFO_ROW_COUNT - 1) % ROOM_INFO_ROW_COUNT
                                   : (row + 1) % ROOM_INFO_ROW_COUNT;
        PlayMenuSound(0);
    }
    if (pressed & LOBBY_CONFIRM) {
        // No buttons are drawn for such a room, so confirm closes the popup whatever the row.
        if (!Joinable(*room)) {
            open = 0;
        } else if (row == ROOM_INFO_ROW_LINE_TEST) {
            // The popup stays open after a line test, so the player can still join from it.
            client->SendLineTestRequest(roomId);
        } else {
            if (row == ROOM_INFO_ROW_JOIN) client->SendJoinRequest(roomId);
            open = 0;
        }
        PlayMenuSound(1);
    } else if (pressed & LOBBY_CANCEL) {
        open = 0;
        PlayMenuSound(2);
    }
    return CSceneResource::Update(argument);
}

uint32_t CLobbyRoomInformation::Draw(const CSpriteState* offset) {
    if (base) base->Draw(offset);
    DrawRoom(client ? client->FindRoom(roomId) : nullptr);
    return 1;
}

void CLobbyRoomInformation::DrawRoom(const CLobbyRoom* room) {
    if (!room || !context) return;
    const tag_KLDROOMDATA& d = room->data;
    if (CFontTexture* font = context->font) {
        const float s = DrawScale();
        DrawOutlined(538, 218, 30, d.name);
        font->DrawTextWrappedOutlined(298 * s, 540 * s, 298 * s, 18, 30, SceneColour(), OutlineColour(), 18,
                                      s, 1.0f, d.comment, 17, nullptr, nullptr);
    }
    CSpriteState at{};
    at.position.x = 548;
    at.position.y = 308;
    if (d.condition < kLobbyConditionCount && conditions[d.condition]) conditions[d.condition]->Draw(&at);
    // Option 0 holds the character restriction. It is read signed, so the range test below must
    // reject negatives before the cast to an index.
    const int32_t restriction = ReadRoomOption(*room, 0);
    at.position.y = 340;
    if (restriction >= 0 && uint32_t(restriction) < kLobbyRestrictionCount && restrictions[restriction])
        restrictions[restriction]->Draw(&at);
    // Entry 0 names the host, who is also among the members from entry 1 on.
    const uint32_t members = RoomMemberCount(d.members);
    for (uint32_t i = 0; i < members; i++) {
        const CLobbyUser* user = client->FindUser(d.members.entries[i + 1].id);
        if (!user) continue; // its row stays empty
        char text[64];
        snprintf(text, sizeof text, "%s(%d)", user->detail.summary.name, int(user->detail.summary.rating));
        // Rows are 24 units apart, so the third member (i = 2) stands at 360.
        DrawOutlined(636, 312 + 24.0f * float(i), 18, text);
    }
    if (!Joinable(*room)) return;
    CSceneObject* buttons[2] = {row == ROOM_INFO_ROW_LINE_TEST ? lineTestSelected : lineTest,
                                row == ROOM_INFO_ROW_JOIN ? joinSelected : join};
    for (CSceneObject* button : buttons)
        if (button) button->Draw(nullptr);
}
