/*
 * Steps the entrance screen through its fade and checks that the connection to a listener on
 * loopback starts only after the fade has ended.
 */
#include "lobby/lobby_entrance_scene.h"

#include "lobby_screen_fixture.h"
#include "lobby_test_socket.h"

#include <gtest/gtest.h>

namespace {
TEST_F(LobbyScreenFixture, TheEntranceFadesInThenConnects) {
    TestListener server;
    client.context.lobbyPort = server.port;
    auto* scene = static_cast<CLobbyEntranceScene*>(client.scenes[LOBBY_SCENE_ENTRANCE]);
    ASSERT_NE(scene, nullptr);
    scene->fade = 1.0f;
    LobbyFrameTimer.frameSeconds = 0.125f; // a quarter of the fade a frame
    for (int frame = 1; frame <= 4; frame++) {
        scene->Update(0);
        EXPECT_EQ(client.context.messageBox.number, uint32_t(LOBBY_MSG_NONE)) << "frame " << frame;
    }
    // Four frames have taken the fade from 1 down to 0 by quarters; this fifth update is the one
    // that connects.
    scene->Update(0);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(LOBBY_MSG_SERVER));
    EXPECT_EQ(client.context.messageBox.returnScene, scene);
    const int s = server.Accept();
    EXPECT_NE(s, kNoSocket) << "the connect thread reaches the server";
    SocketClose(s);
}
} // namespace
