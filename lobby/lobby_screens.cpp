/*
 * Builds the lobby's screens and popups and connects them to the client through a table of hooks.
 * Each object is stored in the client's scene slots or the context's popup slots, and the hooks
 * find it there again when called, cast it to its concrete type and forward the request. Code that
 * holds only the client can thus open a popup or enter a room without knowing the screen classes.
 * A hook whose screen is null does nothing, except that lobby chat is still logged.
 */
#include "lobby/lobby_screens.h"

#include "lobby/lobby_client.h"
#include "lobby/lobby_connect_option_scene.h"
#include "lobby/lobby_entrance_scene.h"
#include "lobby/lobby_login_scene.h"
#include "lobby/lobby_main_scene.h"
#include "lobby/lobby_room_create.h"
#include "lobby/lobby_room_information.h"
#include "lobby/lobby_room_scene.h"
#include "lobby/lobby_scene_message.h"
#include "lobby/lobby_user_information.h"

namespace {
// A screen that cannot be made stays null: the client skips it.
template <class T> T* StartScreen(CLobbyClient* client) {
    // The screen keeps both pointers without owning them, so the client, which contains the
    // context, must outlive it.
    T* screen = new T(client, &client->context);
    if (screen) screen->Init(0); // a missing scene file leaves the screen without layers
    return screen;
}

CLobbyUserInformation* UserInformation(CLobbyClient* client) {
    // The cast is unchecked: this slot must hold the type that CreateLobbyScreens puts there. A
    // null slot stays null through the cast, which the hooks rely on. The same goes for the
    // accessors below.
    return static_cast<CLobbyUserInformation*>(client->context.popups[LOBBY_POPUP_USER_INFORMATION]);
}
CLobbyRoomInformation* RoomInformation(CLobbyClient* client) {
    return static_cast<CLobbyRoomInformation*>(client->context.popups[LOBBY_POPUP_ROOM_INFORMATION]);
}
CLobbyMainScene* MainScene(CLobbyClient* client) {
    return static_cast<CLobbyMainScene*>(client->scenes[LOBBY_SCENE_MAIN]);
}
CLobbyRoomCreate* RoomCreate(CLobbyClient* client) {
    return static_cast<CLobbyRoomCreate*>(client->context.popups[LOBBY_POPUP_ROOM_CREATE]);
}
CLobbyRoomScene* Room(CLobbyClient* client) {
    return static_cast<CLobbyRoomScene*>(client->scenes[LOBBY_SCENE_ROOM]);
}
} // namespace

void CreateLobbyScreens(CLobbyClient* client) {
    tag_KLDLOBBYCONTEXT& context = client->context;
    client->scenes[LOBBY_SCENE_ENTRANCE] = StartScreen<CLobbyEntranceScene>(client);
    client->scenes[LOBBY_SCENE_OPTIONS] = StartScreen<CLobbyConnectOptionScene>(client);
    client->scenes[LOBBY_SCENE_LOGIN] = StartScreen<CLobbyLoginScene>(client);
    client->scenes[LOBBY_SCENE_MAIN] = StartScreen<CLobbyMainScene>(client);
    context.popups[LOBBY_POPUP_MESSAGE] = StartScreen<CLobbySceneMessage>(client);
    context.popups[LOBBY_POPUP_USER_INFORMATION] = StartScreen<CLobbyUserInformation>(client);
    context.popups[LOBBY_POPUP_ROOM_INFORMATION] = StartScreen<CLobbyRoomInformation>(client);
    client->scenes[LOBBY_SCENE_ROOM] = StartScreen<CLobbyRoomScene>(client);
    context.popups[LOBBY_POPUP_ROOM_CREATE] = StartScreen<CLobbyRoomCreate>(client);
    CLobbyScreenHooks& hooks = context.hooks;
    // The lambdas capture nothing and look the screen up on each call, so they follow the slot's
    // current content instead of a pointer taken at creation.
    hooks.openUserInformation = [](CLobbyClient* c, uint32_t userId, uint32_t kickAllowed) {
        if (CLobbyUserInformation* popup = UserInformation(c)) popup->OpenLobbyForm(userId, kickAllowed);
    };
    // Without a main scene the line goes directly into the client's chat log, so it is not lost.
    hooks.appendLobbyChat = [](CLobbyClient* c, const tag_KLDCHATLINE& line) {
        if (CLobbyMainScene* scene = MainScene(c))
            scene->AppendChatLine(&line);
        else
            AppendChatLine(&c->lobbyChat, line, nullptr);
    };
    hooks.openRoomInformation = [](CLobbyClient* c, uint32_t roomId) {
        if (CLobbyRoomInformation* popup = RoomInformation(c)) popup->Open(roomId);
    };
    hooks.drawLobbyLists = [](CLobbyClient* c, const CSpriteState* offset) {
        if (CLobbyMainScene* scene = MainScene(c)) scene->DrawLists(offset);
    };
    hooks.openMemberInformation = [](CLobbyClient* c, const tag_KLDPEERMEMBER& member) {
        if (CLobbyUserInformation* popup = UserInformation(c)) popup->OpenMemberForm(member);
    };
    hooks.openRoomCreate = [](CLobbyClient* c, uint32_t mode, int32_t row) {
        if (CLobbyRoomCreate* popup = RoomCreate(c)) popup->Open(mode, row);
    };
    hooks.roomCreateNotify = [](CLobbyClient* c, uint32_t kind, const uint8_t* payload) {
        // OnNotify takes a mutable pointer, hence the cast; the payload is const to the caller, so
        // the popup must only read it.
        if (CLobbyRoomCreate* popup = RoomCreate(c)) popup->OnNotify(kind, const_cast<uint8_t*>(payload));
    };
    // Changes only the kind of room and enters nothing. The guest hook below leaves this flag as
    // it is, so the kind has to be marked separately.
    hooks.markLobbyRoom = [](CLobbyClient* c) {
        if (CLobbyRoomScene* room = Room(c)) room->lobbyRoom = 1;
    };
    hooks.markDirectRoom = [](CLobbyClient* c) {
        if (CLobbyRoomScene* room = Room(c)) room->lobbyRoom = 0;
    };
    hooks.enterRoomAsGuest = [](CLobbyClient* c) {
        if (CLobbyRoomScene* room = Room(c)) room->EnterAsGuest();
    };
    hooks.enterDirectRoomAsHost = [](CLobbyClient* c, const char* name) {
        if (CLobbyRoomScene* room = Room(c)) {
            // Set before entering, so that EnterAsHost already sees a room by address. The null
            // identifier asks it to make one.
            room->lobbyRoom = 0;
            room->EnterAsHost(name, nullptr);
        }
    };
}
