// The network select and settings pages driven by keys on a host and a client over loopback:
// the ready words and the host's move to the settings page, the team rule, the music that
// stays each player's own, the start with its random picks, and the question box that takes
// everybody back to the room.
#include "engine/game_profile.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_setup.h"
#include "net/net_lock.h"
#include "net/net_select.h"
#include "platform/window/input_keys.h"
#include "tests/support/net_scene_fixture.h"

#include <gtest/gtest.h>

namespace {
class NetSelectTest : public NetSceneFixture {
  protected:
    ScenePeer host, client;
    void SetUp() override {
        NetSceneFixture::SetUp();
        CGameProfile* p = GetGameProfile();
        p->SelectableCharaCount = 3;
        p->SelectableStageCount = 2;
        p->BgmCount = 3;
        ASSERT_TRUE(host.Start("127.0.0.1"));
        ASSERT_TRUE(client.Start("127.0.0.2"));
        peers = {&host, &client};
        MeetInRoom(host, {&client});
        Press(host, DIK_DOWN);
        Press(host, DIK_Z);
        ASSERT_TRUE(Reach(host, NET_STATE_SELECT, 1));
        ASSERT_TRUE(Reach(client, NET_STATE_SELECT, 1));
    }
    NetPlayerRow Row(ScenePeer& p, uint8_t slot) { return p.Table().rows[slot]; }
};

TEST_F(NetSelectTest, EveryoneReadyTakesBothToTheSettingsWhereAClientsMusicStaysItsOwn) {
    // The client is ready first: the host's page stays until its own slot is ready too.
    Press(client, DIK_Z);
    ASSERT_TRUE(PassUntil(host, [&] { return Row(host, 1).ready == 1; }));
    EXPECT_EQ(host.Sub(), 1);
    // A ready slot takes its word back with button 2, and gives it again.
    Press(client, DIK_X);
    ASSERT_TRUE(PassUntil(host, [&] { return Row(host, 1).ready == 0; }));
    Press(client, DIK_Z);
    ASSERT_TRUE(PassUntil(host, [&] { return Row(host, 1).ready == 1; }));
    Press(host, DIK_Z);
    ASSERT_TRUE(Reach(host, NET_STATE_SELECT, 5));
    ASSERT_TRUE(Reach(client, NET_STATE_SELECT, 5));
    EXPECT_EQ(client.mode.menuCursor, 1u); // the client's cursor sits on the music row

    const uint8_t music = client.Table().musicPosition;
    Press(client, DIK_RIGHT);
    const uint8_t clientMusic = client.Table().musicPosition;
    EXPECT_NE(clientMusic, music);
    // The host's change of the stage items goes out as a table; the client's music stays.
    for (int i = 0; i < 4; ++i)
        Press(host, DIK_DOWN); // rows 0, 1, 2, (3 skipped with the lives rule off), 4
    EXPECT_EQ(host.mode.menuCursor, 5u);
    Press(host, DIK_LEFT);
    ASSERT_TRUE(PassUntil(host, [&] { return client.Table().timeSetting == 3; }));
    EXPECT_EQ(client.Table().musicPosition, clientMusic);
    EXPECT_EQ(host.Table().musicPosition, music);
}

TEST_F(NetSelectTest, TheHostsStartDrawsTheRandomPicksAndMovesEveryoneOn) {
    // Left on the character row turns the wheel one entry back: from entry 0 to the random one.
    Press(host, DIK_LEFT);
    ASSERT_TRUE(PassUntil(host, [&] { return host.mode.selectSpin == 0; }));
    EXPECT_EQ(Row(host, 0).listPosition, 3);
    ASSERT_TRUE(PassUntil(host, [&] { return Row(client, 0).listPosition == 3; }));
    Press(client, DIK_Z);
    ASSERT_TRUE(PassUntil(host, [&] { return Row(host, 1).ready == 1; }));
    Press(host, DIK_Z);
    ASSERT_TRUE(Reach(client, NET_STATE_SELECT, 5));
    ASSERT_TRUE(Reach(host, NET_STATE_SELECT, 5));
    {
        // The stage starts on the random entry.
        NetPlayerTable t = host.Table();
        ASSERT_EQ(t.stagePosition, t.stageCount);
    }
    Press(host, DIK_UP); // up from row 0 wraps to the start row
    EXPECT_EQ(host.mode.menuCursor, 12u);
    Press(host, DIK_Z);
    // Leaving the page ends the scene while the battle states are not run: the host's table
    // has its random picks drawn first.
    const NetPlayerTable picked = host.Table();
    EXPECT_TRUE(host.mode.randomPicked[0]);
    EXPECT_TRUE(host.mode.stageRandomPicked);
    EXPECT_LT(picked.rows[0].listPosition, 3);
    EXPECT_LT(picked.stagePosition, 2);
    EXPECT_EQ(picked.rows[1].ready, 0u);
    ASSERT_TRUE(PassUntil(client, [&] { return client.State() != NET_STATE_SELECT || client.Sub() == 6; }));
}

TEST_F(NetSelectTest, TheQuestionBoxAbandonsTheSelectForEveryone) {
    Press(host, DIK_RETURN); // button 10 opens the box
    ASSERT_TRUE(host.mode.questionBox.open);
    // The box takes no key while it opens; then decide answers yes.
    for (int i = 0; i < 12; ++i)
        Idle(host);
    Press(host, DIK_Z);
    ASSERT_TRUE(Reach(host, NET_STATE_WAITING_ROOM, 1));
    ASSERT_TRUE(Reach(client, NET_STATE_WAITING_ROOM, 1));
    EXPECT_NE(host.session.flags & NET_HOSTING, 0u); // the room takes joins again
}

TEST_F(NetSelectTest, TheTeamSkipsOverAChoiceThatWouldLeaveOneTeam) {
    // The client's slot 1 is on team 1, the host's on team 0: left would make one team.
    Press(client, DIK_DOWN); // the team row
    ASSERT_EQ(client.mode.rowCursor, 1u);
    Press(client, DIK_LEFT);
    EXPECT_EQ(Row(client, 1).team, 3);
    ASSERT_TRUE(PassUntil(host, [&] { return Row(host, 1).team == 3; }));
    Press(client, DIK_RIGHT);
    EXPECT_EQ(Row(client, 1).team, 1); // 3 wraps to 0, the host's team: one further
}

TEST(NetSelectCounts, TeamCountsCountOccupiedSlotsAndEachTeamOnce) {
    CNetBattleMode m;
    ASSERT_EQ(InitNetBattleMode(&m, nullptr), 1);
    struct Row {
        uint8_t states[4], teams[4];
        NetTeamCounts expected;
    };
    const Row rows[] = {
        {{1, 2, 0, 0}, {0, 1, 2, 3}, {2, 2, {1, 1, 0, 0}}},
        {{1, 3, 3, 0}, {2, 2, 0, 3}, {3, 2, {1, 0, 2, 0}}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, {0, 0, 0, 0}}},
    };
    for (const Row& r : rows) {
        for (int s = 0; s < 4; ++s) {
            m.table.rows[s].state = r.states[s];
            m.table.rows[s].team = r.teams[s];
        }
        const NetTeamCounts c = GetTeamCounts(&m);
        EXPECT_EQ(c.occupied, r.expected.occupied);
        EXPECT_EQ(c.teams, r.expected.teams);
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(c.perTeam[t], r.expected.perTeam[t]) << t;
    }
    ReleaseNetBattleMode(&m);
}
} // namespace
