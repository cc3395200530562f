// A screen fixture whose client is connected to a loopback peer: what the screens send is
// read back there, frame by frame.
#pragma once

#include "lobby_screen_fixture.h"
#include "lobby_test_frames.h"
#include "lobby_test_socket.h"

class LobbyConnectedFixture : public LobbyScreenFixture {
  protected:
    TestListener server;
    int far = kNoSocket;

    void TearDown() override {
        if (far != kNoSocket) SocketClose(far);
        far = kNoSocket;
        LobbyScreenFixture::TearDown();
    }
    // From here on the client's frames arrive at far.
    void Connect() {
        int near;
        ASSERT_TRUE(server.ConnectPair(&near, &far));
        client.socket = near;
    }
    bool NothingSent() { return SocketWaitReadable(far, 50) != 1; }
    // The next frame the client sent is this one (under the key before the hello).
    void ExpectSent(uint16_t kind, const std::vector<uint8_t>& payload, const char* what) {
        const auto expected = TestClientFrame(kind, payload, kLobbyInitialKey);
        EXPECT_EQ(ReadExactly(far, expected.size()), expected) << what;
    }
};
