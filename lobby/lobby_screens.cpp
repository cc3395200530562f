#include "lobby/lobby_screens.h"

#include "lobby/lobby_client.h"
#include "lobby/lobby_scene_message.h"

namespace {
// A screen that cannot be made stays null: the client skips it.
template <class T> T* StartScreen(CLobbyClient* client) {
    T* screen = new T(client, &client->context);
    if (screen) screen->Init(0); // a missing scene file leaves the screen without layers
    return screen;
}
} // namespace

void CreateLobbyScreens(CLobbyClient* client) {
    tag_KLDLOBBYCONTEXT& context = client->context;
    context.popups[LOBBY_POPUP_MESSAGE] = StartScreen<CLobbySceneMessage>(client);
}
