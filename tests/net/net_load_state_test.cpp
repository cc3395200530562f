// The network battle's load on the sample data: every peer builds the fighters its rows name,
// whatever its own profile allows.
#include "engine/game_profile.h"
#include "fighter/chara.h"
#include "modes/mode_services.h"
#include "net/net_battle.h"
#include "net/net_battle_mode.h"
#include "net/net_lock.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>

namespace {
class NetLoadTest : public BattleFixture {};

// A row of the table with one character in its list.
void SeatRow(NetPlayerTable& t, uint8_t slot, uint8_t state, uint8_t character, uint8_t colour) {
    NetPlayerRow& row = t.rows[slot];
    row.state = state;
    row.characterCount = 1;
    row.characters[0] = character;
    row.listPosition = 0;
    row.colour = colour;
    row.team = slot;
    row.damageLevel = 5;
}

// A colour-4 choice was allowed by the chooser's profile: a peer whose own profile has not
// cleared every mission builds the same alternate form from the row.
TEST_F(NetLoadTest, ARowsColourFourLoadsTheAlternateFormUnderEveryProfile) {
    CGameProfile* p = GetGameProfile();
    const uint8_t cleared = p->ClearedMissionCount, missions = p->MissionCount;
    p->MissionCount = 3;
    for (bool allCleared : {true, false}) {
        SCOPED_TRACE(allCleared ? "every mission cleared here" : "missions left here");
        p->ClearedMissionCount = allCleared ? p->MissionCount : uint8_t(p->MissionCount - 1);
        // A host alone with its computers: nobody to wait for at the meeting point.
        NetModeBench b(true, NET_STATE_LOADING);
        NetPlayerTable& t = b.mode.table;
        SeatRow(t, 0, NET_ROW_OWN, 5, 4);
        SeatRow(t, 1, NET_ROW_COMPUTER, 7, 4);
        SeatRow(t, 2, NET_ROW_COMPUTER, 5, 3);
        t.stageCount = 1;
        t.stages[0] = 0;
        t.stagePosition = 0;
        t.lives = 1;
        ASSERT_EQ(NetBattleUpdateLoad(&b.mode), 0);
        ASSERT_EQ(GetNetModeState(&b.mode), NET_STATE_INTRO);
        const uint8_t loaded[3] = {18, 19, 5};
        for (uint8_t i = 0; i < 3; ++i) {
            ASSERT_NE(b.mode.fighters[i], nullptr) << int(i);
            EXPECT_EQ(b.mode.fighters[i]->GetFormId(), loaded[i]) << "slot " << int(i);
        }
        NetBattleReleaseBattle(&b.mode);
    }
    p->ClearedMissionCount = cleared;
    p->MissionCount = missions;
}

// A client whose loaded report cannot go out (its session takes no message) ends the scene
// rather than wait for a start signal that cannot come.
TEST_F(NetLoadTest, AClientThatCannotReportItsLoadEndsTheScene) {
    static int ended;
    ended = 0;
    ModeShell.endLoadingScreen = [] {
        ++ended;
        return 2u;
    };
    NetModeBench b(false, NET_STATE_LOADING);
    b.mode.ownSlot = 1;
    SeatRow(b.mode.table, 0, NET_ROW_REMOTE, 5, 0);
    SeatRow(b.mode.table, 1, NET_ROW_OWN, 7, 0);
    b.mode.table.stageCount = 1;
    b.mode.table.stages[0] = 0;
    EXPECT_EQ(NetBattleUpdateLoad(&b.mode), -1);
    EXPECT_EQ(ended, 1) << "the loading screen ended";
    NetBattleReleaseBattle(&b.mode);
    ResetModeShellServices();
}
} // namespace
