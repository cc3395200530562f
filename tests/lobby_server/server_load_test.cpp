// A hundred players against the real server through the load tool's crowd: everyone logs in,
// nobody is dropped, and every chat line reaches every player.
#include "lobby_load.h"
#include "lobby_server_process.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

TEST(LobbyServerLoad, AHundredPlayersLogInAndHearEveryChatLine) {
    TempFolder dir;
    LobbyServerProcess server;
    ASSERT_TRUE(server.Start(dir.File("lobby.db")));
    LobbyLoadOptions o;
    o.port = server.port;
    o.players = 100;
    o.chatLines = 2;
    o.timeLimitMs = 240000;
    // The first run makes the accounts, the second logs in to them.
    for (int run = 0; run < 2; ++run) {
        LobbyLoadReport r;
        ASSERT_TRUE(RunLobbyLoad(o, &r)) << r.failure;
        EXPECT_EQ(r.loggedIn, 100u) << run;
        EXPECT_EQ(r.refused, 0u) << run;
        EXPECT_EQ(r.dropped, 0u) << run;
        EXPECT_EQ(r.unfinished, 0u) << run;
        EXPECT_EQ(r.chatExpected, 100u * 100u * 2u) << run;
        EXPECT_EQ(r.chatDelivered, r.chatExpected) << run;
        EXPECT_TRUE(LobbyLoadHeld(r)) << run;
    }
    EXPECT_EQ(server.Stop(), 0);
}
