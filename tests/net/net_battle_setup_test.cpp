// The player table's starting values, the lobby's room start, the two battle-end checks and
// the return to the room.
#include "engine/config.h"
#include "engine/game_profile.h"
#include "fighter/chara.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_setup.h"
#include "net/net_lobby_link.h"
#include "net/net_session.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Everything checked after ResetPlayerTable was first given a value of its own, in the profile,
// the settings or the mode, so a field the reset skipped would show up.
TEST(NetBattleSetup, ResetPlayerTableStartsFromTheProfileTheSettingsAndTheDefaultRules) {
    CGameProfile* p = GetGameProfile();
    // The profile and the configuration are reached through shared pointers, so both are copied
    // here and written back at the end. The checks are all EXPECT, not ASSERT, so a failure still
    // reaches the restoring lines.
    const CGameProfile saved = *p;
    const tag_KLDCONFIG savedConfig = *GetConfig();
    p->SelectableCharaCount = 3;
    p->SelectableCharaList[0] = 4;
    // Index 2 is the last entry that a count of 3 covers, so the row check below also shows that
    // the list is copied up to its end.
    p->SelectableCharaList[2] = 9;
    p->SelectableStageCount = 6;
    p->SelectableStageList[5] = 12;
    p->BgmCount = 7;
    GetConfig()->ScreenShake = 1;
    // 0x105 has bit 8 set above the value 5. The rows are expected to hold 5, so the high bit must
    // not reach cameraBits.
    GetConfig()->CameraFlags = 0x105;
    GetConfig()->TeleportMethod = 1;
    CNetBattleMode m;
    // These fields get values other than zero so that the zeros checked below can only come from
    // the reset.
    m.isHost = 1;
    m.ownSlot = 2;
    m.chatCount = 5;
    m.winCounts[1] = 3;
    m.table.rows[2].state = NET_ROW_REMOTE;
    ResetPlayerTable(&m);
    EXPECT_EQ(m.isHost, 0);
    EXPECT_EQ(m.ownSlot, 0);
    EXPECT_EQ(m.chatCount, 0);
    EXPECT_EQ(m.winCounts[1], 0);
    const NetPlayerTable& t = m.table;
    // Each row starts on the team with its own slot's number, so no two slots begin as allies.
    for (uint8_t slot = 0; slot < NET_SLOTS; ++slot) {
        EXPECT_EQ(t.rows[slot].team, slot);
        EXPECT_EQ(t.rows[slot].damageLevel, 5);
        EXPECT_EQ(t.rows[slot].state, NET_ROW_EMPTY);
        EXPECT_EQ(t.rows[slot].characterCount, 3);
        EXPECT_EQ(t.rows[slot].characters[2], 9);
        EXPECT_EQ(t.rows[slot].screenShake, 1u);
        EXPECT_EQ(t.rows[slot].cameraBits, 5);
        EXPECT_EQ(t.rows[slot].teleportInput, 1);
    }
    EXPECT_EQ(t.stageCount, 6);
    // The six stages have positions 0 to 5. Position 6, equal to the count, is one past the last
    // and stands for the random choice; the music position 7 follows from BgmCount in the same
    // way.
    EXPECT_EQ(t.stagePosition, 6) << "a random stage";
    EXPECT_EQ(t.stages[5], 12);
    EXPECT_EQ(t.musicPosition, 7) << "random music";
    const uint8_t rules[] = {t.burstLevel, t.magicLevel, t.timeSetting, t.computerLevel, t.lives,
                             t.stageItems, t.ruleByte1,  t.ruleByte2,   t.livesRule};
    // The values stand in the order of the array above: for example timeSetting is 4, lives is 3
    // and livesRule is 0. Both arrays hold single bytes, so memcmp compares them without padding.
    const uint8_t expected[] = {1, 1, 4, 2, 3, 0, 1, 1, 0};
    EXPECT_EQ(memcmp(rules, expected, sizeof rules), 0);
    // What the reset gives travels: the table is one a peer takes.
    uint8_t bytes[NET_TABLE_SIZE];
    EncodeNetPlayerTable(t, bytes);
    NetPlayerTable back;
    // Only the decoder's acceptance is checked here; the decoded fields are not compared.
    EXPECT_TRUE(DecodeNetPlayerTable(bytes, sizeof bytes, &back));
    *p = saved;
    *GetConfig() = savedConfig;
}

// The second argument of OnLobbyRoomEntered tells a host (1) from a guest (0). The guest call
// comes first: it must leave row 3 alone, and that same row then shows that the host call starts a
// new table.
TEST(NetBattleSetup, TheLobbysRoomStartGivesItsHostATableOfItsOwn) {
    CNetLobbyLink lobby{};
    // This name is what the host's row 0 must carry after the room start.
    lobby.ownUserName = [](CLobbyClient*) { return "roomhost"; };
    GameNetMode.lobbyClient = &lobby;
    GameNetMode.table.rows[3].state = NET_ROW_REMOTE;
    EXPECT_EQ(OnLobbyRoomEntered(0, 0), 0u);
    EXPECT_EQ(GameNetMode.isHost, 0);
    EXPECT_EQ(GameNetMode.table.rows[3].state, NET_ROW_REMOTE) << "a guest keeps its table";
    EXPECT_EQ(OnLobbyRoomEntered(0, 1), 0u);
    EXPECT_EQ(GameNetMode.isHost, 1);
    EXPECT_EQ(GameNetMode.ownSlot, 0);
    EXPECT_EQ(GameNetMode.table.playerCount, 1);
    EXPECT_EQ(GameNetMode.table.rows[0].state, NET_ROW_OWN);
    EXPECT_STREQ(GameNetMode.table.rows[0].name, "roomhost");
    EXPECT_EQ(GameNetMode.table.rows[3].state, NET_ROW_EMPTY);
    // The host's own row shows the address its session gives for this machine.
    CNetSession* savedSession = GameNetMode.session;
    CNetSession session;
    snprintf(session.localAddress, sizeof session.localAddress, "10.1.2.3");
    GameNetMode.session = &session;
    // A second host start builds the row again, now with a session present, and the text address
    // must arrive as four bytes in reading order.
    EXPECT_EQ(OnLobbyRoomEntered(0, 1), 0u);
    const uint8_t address[4] = {10, 1, 2, 3};
    EXPECT_EQ(memcmp(GameNetMode.table.rows[0].address, address, 4), 0);
    // The session and the lobby link are locals of this test while GameNetMode outlives it, so
    // both pointers are put back before they go out of scope.
    GameNetMode.session = savedSession;
    GameNetMode.lobbyClient = nullptr;
    GameNetMode.isHost = 0;
}

// Four fighters in slots 0-3 on teams 0, 1, 2, 3 unless a row says otherwise.
class NetBattleEndTest : public ::testing::Test {
  protected:
    CNetBattleMode m;
    // Owns the fighters. The mode's array holds plain pointers into these, so they must stay alive
    // while the checks run.
    std::vector<FighterPtr> fighters;
    void SetUp() override {
        for (uint8_t i = 0; i < NET_SLOTS; ++i) {
            fighters.push_back(NewFighter());
            fighters[i]->team = i;
            fighters[i]->hp = 100;
            m.fighters[i] = fighters[i].get();
            // An occupied row is needed as well as a fighter, because the health check leaves out
            // a fighter whose row is empty.
            m.table.rows[i].state = NET_ROW_REMOTE;
        }
        // Time above zero keeps the time limit from ending the battle in tests that do not set it.
        m.battleTime = 100;
    }
};

TEST_F(NetBattleEndTest, ByHealthTheTeamsWithAFighterStandingPlayOn) {
    struct Row {
        const char* name;
        std::vector<uint8_t> teams;
        std::vector<float> hp;
        std::vector<uint8_t> down; // slots in the down state
        uint8_t emptyRow;          // a slot whose row is empty, 4 none
        float time;
        uint32_t over;
        uint8_t winner;
    };
    // In the empty-row case teams are 0, 1, 1, 1 and health is 9, 0, 0, 9. Fighter 3 would keep
    // team 1 in the battle, but its row is empty, so only team 0 stands and wins. Time running out
    // with two teams standing ends the battle without a winner, and so does nobody standing.
    const Row rows[] = {
        {"four teams fight", {0, 1, 2, 3}, {9, 9, 9, 9}, {}, 4, 100, 0, NET_NO_WINNER},
        {"one team left", {0, 0, 1, 1}, {9, 9, 0, 0}, {}, 4, 100, 1, 0},
        {"a downed fighter is out", {0, 0, 1, 1}, {9, 9, 9, 9}, {2, 3}, 4, 100, 1, 0},
        {"an empty row does not count", {0, 1, 1, 1}, {9, 0, 0, 9}, {}, 3, 100, 1, 0},
        {"time up with two teams", {0, 1, 0, 1}, {9, 9, 9, 9}, {}, 4, 0, 1, NET_NO_WINNER},
        {"nobody standing", {0, 1, 2, 3}, {0, 0, 0, 0}, {}, 4, 100, 1, NET_NO_WINNER},
    };
    for (const Row& r : rows) {
        for (uint8_t i = 0; i < NET_SLOTS; ++i) {
            fighters[i]->team = r.teams[i];
            fighters[i]->hp = r.hp[i];
            // The fighters are reused from case to case, so the down state set for slots 2 and 3
            // in the third case has to be cleared before the next one.
            fighters[i]->state = 0;
            // The slots run from 0 to 3, so an emptyRow of 4 matches none and leaves every row
            // occupied.
            m.table.rows[i].state = i == r.emptyRow ? NET_ROW_EMPTY : NET_ROW_REMOTE;
        }
        for (uint8_t d : r.down)
            fighters[d]->state = CHARA_DOWN;
        m.battleTime = r.time;
        EXPECT_EQ(IsNetBattleOver(&m), r.over) << r.name;
        EXPECT_EQ(GetNetWinningTeam(&m), r.winner) << r.name;
    }
}

TEST_F(NetBattleEndTest, ByLivesTheMostLivesLeftWinAndATieAtTheTopWinsNothing) {
    struct Row {
        uint8_t lives[4];
        uint8_t players[4];
        uint32_t over;
        uint8_t winner;
    };
    // The winner is the current leader and can be known before the battle is over: lives 3, 5, 6
    // give team 2 while over is still 0. A tie counts only at the top, so 5, 5, 6 also gives team
    // 2 but 6, 5, 6 gives nobody. In the fifth case team 1 has 9 lives but no players and team 2
    // has a player but no lives, which leaves team 0 alone.
    const Row rows[] = {
        {{3, 5, 5, 0}, {1, 1, 1, 0}, 0, NET_NO_WINNER},
        {{3, 5, 6, 0}, {1, 1, 1, 0}, 0, 2},
        {{6, 5, 6, 0}, {1, 1, 1, 0}, 0, NET_NO_WINNER},
        {{5, 5, 6, 0}, {1, 1, 1, 0}, 0, 2},
        {{3, 9, 0, 0}, {1, 0, 1, 0}, 1, 0}, // a team without players left is out
        {{0, 0, 0, 0}, {1, 1, 1, 1}, 1, NET_NO_WINNER},
    };
    // Switches both checks from health to lives. The fighters keep the full health and the time
    // from SetUp, so the results below come from the lives and player counts.
    m.table.livesRule = 1;
    for (const Row& r : rows) {
        memcpy(m.teamLives, r.lives, 4);
        memcpy(m.table.playersPerTeam, r.players, 4);
        EXPECT_EQ(IsNetBattleOver(&m), r.over) << int(r.lives[0]) << int(r.lives[1]) << int(r.lives[2]);
        EXPECT_EQ(GetNetWinningTeam(&m), r.winner) << int(r.lives[0]) << int(r.lives[1]) << int(r.lives[2]);
    }
}

TEST(NetReturnToRoom, ADirectHostListensAgainAndWaitsInTheRoom) {
    const uint16_t port = PickNetPort();
    NetModePeer host;
    ASSERT_TRUE(host.Host("127.0.0.1", port, "alice"));
    // Hosting is stopped first, so the join below can succeed only if the return starts listening
    // again.
    host.session.StopHosting();
    // The substate is 3 so that the 0 expected afterwards shows it was reset along with the state.
    SetNetModeState(&host.mode, NET_STATE_AFTER_BATTLE, 3);
    NetReturnToRoom(&host.mode);
    EXPECT_EQ(GetNetModeState(&host.mode), NET_STATE_WAITING_ROOM);
    EXPECT_EQ(GetNetModeSubState(&host.mode), 0);
    NetModePeer client;
    EXPECT_TRUE(client.Join("127.0.0.2", "127.0.0.1", port, "bob"));
    // The slot number reaches the client through messages after the join, so it is waited for. The
    // host holds slot 0 and the first to join gets 1.
    EXPECT_TRUE(WaitFor([&] { return client.OwnSlot() == 1; }));
}

TEST(NetReturnToRoom, ALobbyRoomGoesBackToTheLobbyAndItsHostReopensTheRoom) {
    // The callbacks are lambdas without captures, so the call log and the host flag they use have
    // to be static.
    static std::vector<std::string> calls;
    static uint32_t roomHost;
    CNetLobbyLink lobby{};
    lobby.lock = [](CLobbyClient*) { calls.push_back("lock"); };
    lobby.unlock = [](CLobbyClient*) { calls.push_back("unlock"); };
    lobby.setRoomGameFlag = [](CLobbyClient*, uint32_t v) {
        calls.push_back("game flag " + std::to_string(v));
    };
    lobby.isRoomHost = [](CLobbyClient*) { return roomHost; };
    lobby.sendRoomWaiting = [](CLobbyClient*) { calls.push_back("room waiting"); };
    lobby.sendMemberList = [](CLobbyClient*) { calls.push_back("member list"); };
    for (uint32_t host : {0u, 1u}) {
        // The log is static and shared by both passes; without this the host's pass would also
        // show the guest's calls.
        calls.clear();
        roomHost = host;
        CNetBattleMode m;
        InitNetBattleMode(&m, nullptr);
        m.lobbyClient = &lobby;
        SetNetModeState(&m, NET_STATE_AFTER_BATTLE, 5);
        NetReturnToRoom(&m);
        EXPECT_EQ(GetNetModeState(&m), NET_STATE_LOBBY);
        EXPECT_EQ(GetNetModeSubState(&m), 0);
        // The order matters as well as the set of calls: everything sent to the lobby lies between
        // lock and unlock, and the game flag is cleared before the host announces the waiting room
        // and the member list. A guest only clears the flag.
        const std::vector<std::string> expected =
            host ? std::vector<std::string>{"lock", "game flag 0", "room waiting", "member list", "unlock"}
                 : std::vector<std::string>{"lock", "game flag 0", "unlock"};
        EXPECT_EQ(calls, expected);
        ReleaseNetBattleMode(&m);
    }
}

TEST(NetReturnToRoom, ARefusalThatCameFirstStays) {
    CNetBattleMode m;
    InitNetBattleMode(&m, nullptr);
    // In the failure state the substate carries the reason, so the return must leave both alone or
    // the player would lose the message.
    SetNetModeState(&m, NET_STATE_FAILURE, NET_FAILURE_FULL);
    NetReturnToRoom(&m);
    EXPECT_EQ(GetNetModeState(&m), NET_STATE_FAILURE);
    EXPECT_EQ(GetNetModeSubState(&m), NET_FAILURE_FULL);
    ReleaseNetBattleMode(&m);
}
} // namespace
