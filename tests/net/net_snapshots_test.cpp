// The host's snapshots: the schedule of streams, datagrams and gaps, the kind that carries
// the clock, and on loopback a host with two clients: each gets the view made for it, a
// client whose record lost its ready state loses its slot that frame, and a client whose host
// left gives up at once.
#include "engine/input/input.h"
#include "fighter/chara.h"
#include "modes/mode_scene.h"
#include "modes/mode_services.h"
#include "net/net_battle_frame.h"
#include "net/net_battle_mode.h"
#include "net/net_lock.h"
#include "net/net_scene.h"
#include "net/net_snapshots.h"
#include "platform/window/input.h"
#include "platform/sys/sys.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
TEST(NetSnapshotSchedule, EveryThirtiethFrameGoesByStreamEveryEighthOtherwiseNot) {
    // A multiple of 30 wins over a multiple of 8: 120 and 240 are both and go by stream, while 248
    // is only a multiple of 8 and is not sent.
    const struct {
        uint32_t frame;
        NetSnapshotRoute route;
    } cases[] = {
        {1, NET_ROUTE_DATAGRAM}, {7, NET_ROUTE_DATAGRAM}, {8, NET_ROUTE_NONE},     {16, NET_ROUTE_NONE},
        {30, NET_ROUTE_STREAM},  {60, NET_ROUTE_STREAM},  {120, NET_ROUTE_STREAM}, {121, NET_ROUTE_DATAGRAM},
        {240, NET_ROUTE_STREAM}, {248, NET_ROUTE_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetSnapshotRouteOf(c.frame), c.route) << c.frame;
    // The schedule repeats after 120 frames, the least common multiple of 8 and 30. Of these, 4
    // are multiples of 30; 15 are multiples of 8, but 120 already went by stream, which leaves 14;
    // the other 102 are datagrams.
    uint32_t counts[3] = {};
    for (uint32_t frame = 1; frame <= 120; ++frame)
        ++counts[NetSnapshotRouteOf(frame)];
    EXPECT_EQ(counts[NET_ROUTE_STREAM], 4u);
    EXPECT_EQ(counts[NET_ROUTE_NONE], 14u);
    EXPECT_EQ(counts[NET_ROUTE_DATAGRAM], 102u);
}

TEST(NetSnapshotKind, TheIntroAndResultCarryTheClockAndTheBattleEveryTenSeconds) {
    // The time is cut to whole seconds and compared with the last one sent: 51.0 after 60 is 9
    // down and goes without the clock, 50.9 counts as 50 and is 10 down. The intro and the result
    // take the clock whatever the difference. In the last row 980 is 19 below 999 and still goes
    // without it, so the rule of ten does not hold for times that large.
    const struct {
        uint8_t state;
        float time;
        int16_t sent;
        uint16_t kind;
        int16_t sentAfter;
    } cases[] = {
        {NET_STATE_INTRO, 1000.0f, 0, NET_MSG_SNAPSHOT_CLOCK, 1000},
        {NET_STATE_AFTER_BATTLE, 12.7f, 40, NET_MSG_SNAPSHOT_CLOCK, 12},
        {NET_STATE_BATTLE, 51.0f, 60, NET_MSG_SNAPSHOT, 60},
        {NET_STATE_BATTLE, 50.9f, 60, NET_MSG_SNAPSHOT_CLOCK, 50},
        {NET_STATE_BATTLE, 50.0f, 60, NET_MSG_SNAPSHOT_CLOCK, 50},
        {NET_STATE_BATTLE, 49.5f, 60, NET_MSG_SNAPSHOT_CLOCK, 49},
        {NET_STATE_BATTLE, 0.0f, 9, NET_MSG_SNAPSHOT, 9},
        {NET_STATE_BATTLE, 1000.0f, 1000, NET_MSG_SNAPSHOT, 1000},
        {NET_STATE_BATTLE, 980.0f, 999, NET_MSG_SNAPSHOT, 999},
    };
    for (const auto& c : cases) {
        // The function writes the second it sent through this pointer, and only when it picks the
        // kind with the clock; the copy keeps the table constant.
        int16_t sent = c.sent;
        EXPECT_EQ(ChooseSnapshotKind(c.state, c.time, &sent), c.kind) << int(c.state) << " " << c.time;
        EXPECT_EQ(sent, c.sentAfter) << int(c.state) << " " << c.time;
    }
}

TEST(NetSnapshotView, AnOutPlayerSeesTheSlotItWatchesWhileThatSlotIsOccupied) {
    NetModeBench b(true, NET_STATE_BATTLE);
    FighterPtr standing = NewFighter(), down = NewFighter();
    // Hit points decide who is out: above 0 a player sees its own view, at 0 the watched slot's.
    standing->hp = 50;
    down->hp = 0;
    // Row 3 stays empty, for the case that watches an unoccupied slot.
    for (uint8_t i = 0; i < 3; ++i)
        b.mode.table.rows[i].state = i == 0 ? NET_ROW_OWN : NET_ROW_REMOTE;
    b.mode.fighters[1] = standing.get();
    b.mode.fighters[2] = down.get();
    // Both an empty slot and an index past the table, such as 9, fall back to the player's own
    // slot, so the index has to be checked before a row is read.
    const struct {
        uint8_t slot, watch, view;
    } cases[] = {
        {1, 2, 1}, // standing: its own view
        {2, 1, 1}, // out: the watched slot's
        {2, 3, 2}, // the watched slot is empty
        {2, 9, 2}, // no such slot
    };
    for (const auto& c : cases) {
        b.mode.watchSlots[c.slot] = c.watch;
        EXPECT_EQ(NetViewSlotFor(&b.mode, c.slot), c.view) << int(c.slot) << " watching " << int(c.watch);
    }
    // The mode only borrows the fighters. They are declared after the bench and so destroyed
    // before it; clearing the pointers keeps it from holding freed ones.
    b.mode.fighters[1] = b.mode.fighters[2] = nullptr;
}

// Buttons 8 and 7 step an out player's watched slot forward and back over the occupied slots
// that have a fighter, its own among them; a standing player's stays.
TEST(NetSnapshotView, AnOutPlayersButtonsStepTheSlotItWatches) {
    NetModeBench b(true, NET_STATE_BATTLE);
    FighterPtr standing = NewFighter(), down = NewFighter(), other = NewFighter();
    standing->hp = 50;
    down->hp = 0;
    other->hp = 50;
    // Slots 0 and 3 occupied with fighters, slot 1 empty, slot 2 the downed player.
    b.mode.table.rows[0].state = NET_ROW_OWN;
    b.mode.table.rows[2].state = b.mode.table.rows[3].state = NET_ROW_REMOTE;
    b.mode.fighters[0] = standing.get();
    b.mode.fighters[2] = down.get();
    b.mode.fighters[3] = other.get();
    // The slots that can be watched are 0, 2 and 3. Forward from 3 wraps to 0, and from 0 passes
    // the empty slot 1 to reach 2; back from 2 passes 1 to reach 0, and from 0 wraps to 3. The bad
    // index 9 acts like the player's own slot 2, so one step forward gives 3.
    const struct {
        uint8_t slot, watch;
        uint16_t pressed;
        uint8_t after;
    } cases[] = {
        {2, 2, PAD_BUTTON8, 3}, {2, 3, PAD_BUTTON8, 0}, {2, 0, PAD_BUTTON8, 2}, // on, wrapping
        {2, 2, PAD_BUTTON7, 0}, {2, 0, PAD_BUTTON7, 3},                         // back
        {2, 9, PAD_BUTTON8, 3},                                                 // from a bad index
        {2, 3, PAD_CONFIRM, 3},                                                 // other buttons
        {0, 0, PAD_BUTTON8, 0},                                                 // standing
    };
    for (const auto& c : cases) {
        b.mode.watchSlots[c.slot] = c.watch;
        NetStepWatchedSlot(&b.mode, c.slot, c.pressed);
        EXPECT_EQ(b.mode.watchSlots[c.slot], c.after) << int(c.slot) << " from " << int(c.watch);
    }
    b.mode.fighters[0] = b.mode.fighters[2] = b.mode.fighters[3] = nullptr;
}

class NetSnapshotLoopback : public ::testing::Test {
  protected:
    uint16_t port = 0;
    NetModePeer host;
    std::unique_ptr<NetModePeer> clients[2];

    void SetUp() override {
        ASSERT_TRUE(HostWithTwoClients(host, clients, &port, NET_STATE_BATTLE));
        NetLockHeld held(host.mode.tableLock);
        // Equal times mean that no clock is due until the battle time has fallen by ten whole
        // seconds.
        host.mode.battleTime = 60;
        host.mode.sentTime = 60;
        // Each slot's view gets its own number, 10 plus the slot, so a received value tells whose
        // view it was: 11 is slot 1.
        for (uint8_t i = 0; i < NET_SLOTS; ++i)
            host.mode.viewRecords[i].eye[0] = float(10 + i);
    }
    void TearDown() override {
        for (auto& c : clients)
            if (c) c->Stop();
        host.Stop();
    }
    void Send(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The lock is taken anew for each frame, which lets other threads at the table between
            // two sends.
            NetLockHeld held(host.mode.tableLock);
            SendHostSnapshots(&host.mode);
        }
    }
    NetSnapshot Last(NetModePeer& p) {
        // The snapshot is copied out under the lock, because arriving frames replace it while the
        // test runs.
        NetLockHeld held(p.mode.tableLock);
        return p.mode.snapshot;
    }
};

TEST_F(NetSnapshotLoopback, EachClientGetsItsOwnViewAndTheLastFrameOnTheSchedule) {
    // Watching slot 1 makes client 2's expected value 11; its own view would have given 12.
    host.mode.watchSlots[2] = 1; // client 2 has no fighter here: it counts as out
    // Frames 1 to 7 and 9 are datagrams and frame 8 is not sent, so frame 9 is the last to arrive.
    Send(9);
    for (int n = 0; n < 2; ++n) {
        NetModePeer& c = *clients[n];
        ASSERT_TRUE(WaitFor([&] { return Last(c).frame == 9; })) << n;
        EXPECT_EQ(c.mode.snapshotArrived, 1u);
    }
    EXPECT_FLOAT_EQ(Last(*clients[0]).view.eye[0], 11.0f);
    EXPECT_FLOAT_EQ(Last(*clients[1]).view.eye[0], 11.0f);
    EXPECT_FLOAT_EQ(clients[0]->mode.viewRecords[1].eye[0], 11.0f);
    // The battle's clock: only kind 8 while the time has not fallen by 10.
    EXPECT_FALSE(Last(*clients[0]).hasClock);
    {
        // The block ends this lock before Send takes the same one.
        NetLockHeld held(host.mode.tableLock);
        host.mode.battleTime = 49.5f;
        host.mode.screenTimer = 0x12345;
    }
    Send(1);
    ASSERT_TRUE(WaitFor([&] { return Last(*clients[0]).frame == 10; }));
    EXPECT_TRUE(Last(*clients[0]).hasClock);
    // 49.5 is cut to 49, which is 11 below the 60 last sent, so the clock goes along, in whole
    // seconds. The screen timer keeps only its low 16 bits on the way: 0x12345 arrives as 0x2345.
    EXPECT_FLOAT_EQ(clients[0]->mode.battleTime, 49.0f);
    EXPECT_EQ(clients[0]->mode.screenTimer, 0x2345u);
}

TEST_F(NetSnapshotLoopback, AClientWhoseRecordIsNotReadyLosesItsSlotTheSameFrame) {
    {
        NetLockHeld held(host.session.peerLock);
        // slotPeerIndex leads from a table slot to its peer record. Only the ready flag is cleared
        // and the connection stays open, so it is the flag alone that costs the slot.
        CNetPeer* gone = host.session.peers.FindByIndex(host.mode.slotPeerIndex[2]);
        ASSERT_NE(gone, nullptr);
        gone->SetReady(0);
    }
    Send(1);
    const NetPlayerTable t = host.Table();
    EXPECT_EQ(t.rows[2].state, NET_ROW_EMPTY);
    EXPECT_EQ(t.rows[1].state, NET_ROW_REMOTE);
    EXPECT_EQ(t.playerCount, 2);
    ASSERT_TRUE(WaitFor([&] { return Last(*clients[0]).frame == 1; }));
    // That nothing arrives can only be watched for a while. Client 1 already has the frame by now,
    // and client 2 must stay at frame 0, the value before any snapshot.
    EXPECT_TRUE(HoldsFor([&] { return Last(*clients[1]).frame == 0u; }, 50));
}

TEST_F(NetSnapshotLoopback, TheClientsFollowTheHostsIntroIntoTheBattle) {
    ShutdownInput();
    // Injection is switched on before input starts again, and off at the end, because this state
    // belongs to the process and would reach later tests.
    InputInjectEnable(true);
    InputInjectReset();
    ASSERT_EQ(InitInput(nullptr), 1);
    SetFrameTime(17);
    for (NetModePeer* p : {&host, clients[0].get(), clients[1].get()})
        SetNetModeState(&p->mode, NET_STATE_INTRO, 0);
    host.mode.backdropAlpha = 255;
    // Only the host's intro is stepped; the clients change state through what they receive. The
    // limit of 2000 frames turns an intro that never ends into a failed check below and not a
    // hang.
    for (int frame = 0; frame < 2000 && GetNetModeState(&host.mode) == NET_STATE_INTRO; ++frame) {
        NetBattleUpdateIntro(&host.mode);
        // Broadcast messages wait in the session's buffer, so without this flush the clients would
        // not hear of the new states.
        host.session.FlushBroadcast();
        if (frame == 100) {
            // Half-way through the camera flight everyone is in the same sub-state.
            ASSERT_TRUE(WaitFor([&] { return GetNetModeSubState(&clients[1]->mode) == 1; }));
        }
    }
    ASSERT_EQ(GetNetModeState(&host.mode), NET_STATE_BATTLE);
    for (auto& c : clients)
        EXPECT_TRUE(WaitFor([&] { return GetNetModeState(&c->mode) == NET_STATE_BATTLE; }));
    ShutdownInput();
    InputInjectEnable(false);
}

TEST_F(NetSnapshotLoopback, AClientWhoseHostLeftGivesUpWithinASecond) {
    ShutdownInput();
    InputInjectEnable(true);
    InputInjectReset();
    ASSERT_EQ(InitInput(nullptr), 1);
    SetFrameTime(17);
    host.session.Shutdown();
    const uint32_t start = SysGetMilliseconds();
    bool ended = false;
    // Either sign of giving up ends the loop: the pass returns -1 or the mode enters the failure
    // state. The unsigned subtraction stays right even if the millisecond counter wraps.
    while (!ended && SysGetMilliseconds() - start < 1000) {
        ended = RunNetScenePass(&clients[0]->mode) == -1 ||
                GetNetModeState(&clients[0]->mode) == NET_STATE_FAILURE;
        SysSleep(17);
    }
    EXPECT_TRUE(ended);
    ShutdownInput();
    InputInjectEnable(false);
    ResetModeShellServices();
}
} // namespace
