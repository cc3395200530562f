// The game's lobby client driven as a player.
#include "lobby_game_player.h"

#include "lobby_test_socket.h"
#include "net/net_lock.h"
#include "platform/sys/sys.h"

#include <cstring>

// Plays the game's lobby client from a test: a request goes out, then the client's scene and
// message box are polled until they show an outcome. WaitForLobby is the shared poll: up to 1000
// times it tests done() under the lock, then sleeps 10 ms with the lock released so that the
// client can go on. Connect has to succeed before LogIn can.
bool WaitForLobby(CLobbyClient& c, const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        {
            NetLockHeld held(c.lock);
            if (done()) return true;
        }
        SysSleep(10);
    }
    return false;
}

LobbyGamePlayer::LobbyGamePlayer(uint16_t serverPort) {
    {
        // The listener is gone when this block ends, so Setup gets only the number of a port that
        // was just free.
        TestListener gone;
        gamePort = gone.port;
    }
    client.Setup("QZV", "QZV", nullptr, nullptr, "127.0.0.1", serverPort, gamePort);
}

bool LobbyGamePlayer::Connect() {
    if (client.StartConnect() != 1) return false;
    WaitForLobby(client, [&] {
        return client.sceneIndex == LOBBY_SCENE_LOGIN ||
               client.context.messageBox.number == LOBBY_MSG_SERVER_ERROR;
    });
    // The wait also ends on a server error or on its time limit, so the scene decides.
    NetLockHeld held(client.lock);
    return client.sceneIndex == LOBBY_SCENE_LOGIN;
}

bool LobbyGamePlayer::LogIn(const char* name, const char* password) {
    {
        NetLockHeld held(client.lock);
        // A refusal left from an earlier try would otherwise end the wait below before the new
        // answer came.
        client.context.messageBox.number = LOBBY_MSG_NONE;
        tag_KLDLOGINRECORD& login = client.context.ownUser->login;
        memset(login.name, 0, sizeof login.name);
        memset(login.password, 0, sizeof login.password);
        strncpy(login.name, name, sizeof login.name - 1);
        strncpy(login.password, password, sizeof login.password - 1);
    }
    client.SendFrame(1001, &client.context.ownUser->login, sizeof(tag_KLDLOGINRECORD));
    WaitForLobby(client, [&] {
        return client.sceneIndex == LOBBY_SCENE_MAIN ||
               client.context.messageBox.number == LOBBY_MSG_LOGIN_REFUSED ||
               client.context.messageBox.number == LOBBY_MSG_SERVER_ERROR;
    });
    NetLockHeld held(client.lock);
    return client.sceneIndex == LOBBY_SCENE_MAIN;
}

uint32_t LobbyGamePlayer::Id() {
    NetLockHeld held(client.lock);
    return client.context.ownUser->detail.summary.id;
}

void LobbyGamePlayer::ClearMessage() {
    NetLockHeld held(client.lock);
    client.context.messageBox.number = LOBBY_MSG_NONE;
}

bool LobbyGamePlayer::Shows(uint32_t message) {
    return WaitForLobby(client, [&] { return client.context.messageBox.number == message; });
}
