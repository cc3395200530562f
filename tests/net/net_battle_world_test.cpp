// The network battle's frame with sample fighters on a sample stage: the host moves a remote
// player's fighter by the input row its messages fill and packs what it sees for the
// snapshots; a client moves no fighter by itself and ends the beams held on a fighter at it.
#include "battle/com_chara.h"
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "modes/mode_scene.h"
#include "modes/mode_services.h"
#include "net/net_after_battle.h"
#include "net/net_battle.h"
#include "net/net_battle_frame.h"
#include "net/net_battle_mode.h"
#include "net/net_lock.h"
#include "net/net_snapshots.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
class NetBattleWorldTest : public BattleFixture {
  protected:
    void SetUp() override {
        BattleFixture::SetUp();
        ASSERT_TRUE(UseStage(0));
        NetStage = stage;
    }
    void TearDown() override {
        NetStage = nullptr;
        ResetModeShellServices();
        BattleFixture::TearDown();
    }
    // Two players of teams 0 and 1: this peer's own in slot 0, a remote one in slot 1.
    void Seat(CNetBattleMode* m) {
        for (uint8_t i = 0; i < 2; ++i) {
            m->fighters[i] = AddFighter(i, i, i);
            ASSERT_NE(m->fighters[i], nullptr);
            m->table.rows[i].state = i == 0 ? NET_ROW_OWN : NET_ROW_REMOTE;
            m->table.rows[i].team = i;
            m->table.playersPerTeam[i] = 1;
            NetCameras[i] = cameras[i];
            // The rows as the battle's load leaves them: nothing held, no direction.
            m->inputRows[i].notHeld = 0xFFFF;
            m->inputRows[i].direction = -1.0f;
        }
        m->table.playerCount = 2;
        m->table.teamsInPlay = 2;
        m->battleTime = 60;
    }
    // A third fighter of its own team in slot 2, so that the battle goes on with one out.
    void SeatThird(CNetBattleMode* m, CChara* f, uint8_t rowState) {
        m->fighters[2] = f;
        m->table.rows[2].state = rowState;
        m->table.rows[2].team = 2;
        m->table.playersPerTeam[2] = 1;
        m->table.teamsInPlay = 3;
        NetCameras[2] = cameras[2];
        m->inputRows[2].notHeld = 0xFFFF;
        m->inputRows[2].direction = -1.0f;
    }
    static void Unseat(CNetBattleMode* m) {
        NetLockHeld held(m->tableLock);
        for (CChara*& f : m->fighters)
            f = nullptr;
    }
    void Walk(CNetBattleMode* m, uint32_t frames) {
        for (uint32_t n = 0; n < frames; ++n) {
            {
                NetLockHeld held(m->inputLock);
                CPlayerInput& row = m->inputRows[1];
                row.held = PAD_UP;
                row.notHeld = uint16_t(~PAD_UP);
                row.direction = 0;
                m->inputFresh[1] = 1;
            }
            SetFrameTime(17);
            ASSERT_EQ(NetBattleUpdateBattle(m), 0);
        }
    }
};

TEST_F(NetBattleWorldTest, TheHostMovesTheRemotePlayerByItsInputRowAndPacksItsSnapshot) {
    NetModeBench b(true, NET_STATE_BATTLE);
    Seat(&b.mode);
    const CkldVector3 ownStart = b.mode.fighters[0]->position, remoteStart = b.mode.fighters[1]->position;
    Walk(&b.mode, 60);
    EXPECT_GT((b.mode.fighters[1]->position - remoteStart).Length(), 1.0f)
        << (b.mode.fighters[1]->position - remoteStart).Length();
    EXPECT_LT((b.mode.fighters[0]->position - ownStart).Length(), 0.5f);
    EXPECT_EQ(b.mode.inputFresh[1], 0u);
    EXPECT_EQ(Violations(b.mode.fighters[0]), "");
    EXPECT_EQ(Violations(b.mode.fighters[1]), "");
    {
        NetLockHeld held(b.mode.tableLock);
        SendHostSnapshots(&b.mode);
    }
    EXPECT_EQ(b.mode.snapshot.frame, 1u);
    // The remote slot's view follows its chase camera: its eye is where that camera is.
    const NetSlotRecord& view = b.mode.viewRecords[1];
    const CkldVector3 eye = CkldVector3::Make(view.eye[0], view.eye[1], view.eye[2]);
    EXPECT_LT((eye - NetCameras[1].eye).Length(), 1.0f);
    EXPECT_NE(view.look[0] | view.look[1] | view.look[2], 0);
    Unseat(&b.mode);
}

TEST_F(NetBattleWorldTest, AClientMovesNoFighterByItself) {
    ModeShell.getDrawDue = [] { return 0u; }; // no pad message due
    NetModeBench b(false, NET_STATE_BATTLE);
    Seat(&b.mode);
    b.mode.ownSlot = 1;
    b.mode.table.rows[0].state = NET_ROW_REMOTE;
    b.mode.table.rows[1].state = NET_ROW_OWN;
    const CkldVector3 start = b.mode.fighters[1]->position;
    Walk(&b.mode, 60);
    EXPECT_LT((b.mode.fighters[1]->position - start).Length(), 0.01f);
    EXPECT_LT(b.mode.battleTime, 60.0f);
    Unseat(&b.mode);
}
TEST_F(NetBattleWorldTest, AClientEndsABeamHeldOnAFighterWhereItTouchesIt) {
    ModeShell.getDrawDue = [] { return 0u; };
    NetModeBench b(false, NET_STATE_BATTLE);
    Seat(&b.mode);
    b.mode.ownSlot = 1;
    b.mode.table.rows[0].state = NET_ROW_REMOTE;
    b.mode.table.rows[1].state = NET_ROW_OWN;
    Walk(&b.mode, 1); // the fighters posed
    CChara* target = b.mode.fighters[1];
    CkldVector3 body;
    target->GetBodySphereCentre(&body);
    // A held beam 400 long through the fighter from 100 before it; a plain beam beside it.
    const CkldVector3 from = body - CkldVector3::Make(0, 0, 100), through = CkldVector3::Make(0, 0, 400);
    CShot* held = CreateShot(&from, &through, 0, 94, b.mode.fighters[0], target, 0xFFFF);
    CShot* plain = CreateShot(&from, &through, 0, 5, b.mode.fighters[0], target, 0xFFFF);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(plain, nullptr);
    held->step = plain->step = through;
    Walk(&b.mode, 1);
    EXPECT_LT(held->step.Length(), 100.0f) << "the held beam went through the fighter";
    EXPECT_GT(held->step.Length(), 50.0f);
    EXPECT_GT(plain->step.Length(), 300.0f) << "a beam held on nobody was cut";
    ClearShots();
    Unseat(&b.mode);
}
TEST_F(NetBattleWorldTest, TheHostStepsTheSlotADownedRemotePlayerWatchesByItsFreshButtons) {
    NetModeBench b(true, NET_STATE_BATTLE);
    Seat(&b.mode);
    // A third player, so that the battle goes on with the remote one out.
    SeatThird(&b.mode, AddFighter(2, 2, 2), NET_ROW_REMOTE);
    ASSERT_NE(b.mode.fighters[2], nullptr);
    b.mode.fighters[1]->hp = 0;
    auto press = [&](uint16_t buttons, bool fresh) {
        {
            NetLockHeld held(b.mode.inputLock);
            b.mode.inputRows[1].pressed = buttons;
            b.mode.inputFresh[1] = fresh ? 1 : 0;
        }
        SetFrameTime(17);
        ASSERT_EQ(NetBattleUpdateBattle(&b.mode), 0);
        ASSERT_EQ(GetNetModeState(&b.mode), NET_STATE_BATTLE);
    };
    press(PAD_BUTTON8, true);
    EXPECT_EQ(b.mode.watchSlots[1], 2);
    press(PAD_BUTTON8, false); // a row that did not come again is not taken twice
    EXPECT_EQ(b.mode.watchSlots[1], 2);
    press(PAD_BUTTON7, true);
    EXPECT_EQ(b.mode.watchSlots[1], 1);
    EXPECT_EQ(b.mode.inputFresh[1], 0u);
    Unseat(&b.mode);
}
// A downed player who watches a computer's fighter is sent that slot's camera: the host keeps
// it following the fighter in the battle and after it, as the humans' cameras.
TEST_F(NetBattleWorldTest, TheHostsComputerSlotsCamerasFollowTheirFighters) {
    NetModeBench b(true, NET_STATE_BATTLE);
    Seat(&b.mode);
    SeatThird(&b.mode, AddComputer(2, 2, 2, 1), NET_ROW_COMPUTER);
    ASSERT_NE(b.mode.fighters[2], nullptr);
    for (uint8_t state : {NET_STATE_BATTLE, NET_STATE_AFTER_BATTLE}) {
        SCOPED_TRACE(int(state));
        SetNetModeState(&b.mode, state, 0);
        // Camera 2 left far behind its fighter.
        NetCameras[2].eye = NetCameras[2].goalEye =
            b.mode.fighters[2]->position + CkldVector3::Make(0, 0, 5000);
        const float before = (NetCameras[2].eye - b.mode.fighters[2]->position).Length();
        for (int n = 0; n < 10; ++n) {
            SetFrameTime(17);
            if (state == NET_STATE_BATTLE)
                ASSERT_EQ(NetBattleUpdateBattle(&b.mode), 0);
            else
                NetBattleUpdateAfterBattle(&b.mode);
        }
        EXPECT_LT((NetCameras[2].eye - b.mode.fighters[2]->position).Length(), before - 100.0f);
    }
    Unseat(&b.mode);
}

// A slot emptied during the battle (its player left) keeps its fighter on a client, standing
// as the host last showed it: it neither animates nor fills its gauges.
TEST_F(NetBattleWorldTest, AClientAnimatesOnlyTheFightersOfOccupiedSlots) {
    ModeShell.getDrawDue = [] { return 0u; };
    NetModeBench b(false, NET_STATE_BATTLE);
    Seat(&b.mode);
    SeatThird(&b.mode, AddFighter(2, 2, 2), NET_ROW_EMPTY); // its player left
    ASSERT_NE(b.mode.fighters[2], nullptr);
    b.mode.ownSlot = 1;
    b.mode.table.rows[0].state = NET_ROW_REMOTE;
    b.mode.table.rows[1].state = NET_ROW_OWN;
    CChara* gone = b.mode.fighters[2];
    CChara* stays = b.mode.fighters[1];
    for (CChara* f : {gone, stays})
        f->mp = 10;
    const float goneTime = gone->motionTime, staysTime = stays->motionTime;
    for (int n = 0; n < 20; ++n) {
        SetFrameTime(17);
        ASSERT_EQ(NetBattleUpdateBattle(&b.mode), 0);
    }
    EXPECT_EQ(gone->motionTime, goneTime);
    EXPECT_EQ(gone->mp, 10.0f);
    EXPECT_NE(stays->motionTime, staysTime);
    EXPECT_GT(stays->mp, 10.0f);
    Unseat(&b.mode);
}
} // namespace
