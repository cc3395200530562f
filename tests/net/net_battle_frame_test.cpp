// The network battle's own frame without a network: the client's draw gate, the intro's
// timeline on the host, the lives rule, the end of the battle, the per-pass input rows and the
// chat macro keys' rest.
#include "fighter/chara.h"
#include "modes/battle_intro.h"
#include "modes/mode_scene.h"
#include "modes/mode_services.h"
#include "net/net_battle_frame.h"
#include "net/net_battle_mode.h"
#include "net/net_lobby_link.h"
#include "net/net_battle_senders.h"
#include "net/net_lock.h"
#include "net/net_mode_handlers.h"
#include "engine/game_profile.h"
#include "engine/input/input.h"
#include "platform/window/input.h"
#include "platform/window/input_keys.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {
// Input records fed by injected keys, as the game polls them.
class InjectedInput : public ::testing::Test {
  protected:
    void SetUp() override {
        ShutdownInput();
        InputInjectEnable(true);
        InputInjectReset();
        ASSERT_EQ(InitInput(nullptr), 1);
        SetFrameTime(17);
    }
    void TearDown() override {
        InputInjectReset();
        UpdateInput();
        ShutdownInput();
        InputInjectEnable(false);
        ResetModeShellServices();
    }
};

TEST(NetDrawGate, AClientInTheBattleStatesDrawsOnlyAfterADueDrawAndANewSnapshot) {
    struct Case {
        bool host;
        uint8_t state, sub;
        uint32_t arrived, pending, due;
        uint32_t drawn, arrivedAfter, pendingAfter;
    };
    const Case cases[] = {
        {true, NET_STATE_BATTLE, 0, 0, 0, 1, 1, 0, 0},
        {true, NET_STATE_BATTLE, 0, 1, 1, 0, 0, 1, 1},
        {false, NET_STATE_SELECT, 0, 0, 0, 1, 1, 0, 0},
        {false, NET_STATE_LOADING, 0, 0, 0, 0, 0, 0, 0},
        {false, NET_STATE_FAILURE, NET_FAILURE_FULL, 0, 0, 1, 1, 0, 0},
        {false, NET_STATE_FAILURE, NET_FAILURE_LEFT, 0, 0, 1, 0, 0, 1},
        {false, NET_STATE_BATTLE, 0, 1, 1, 0, 1, 0, 0},
        {false, NET_STATE_INTRO, 0, 1, 0, 1, 0, 1, 1}, // the due draw waits for the next pass
        {false, NET_STATE_BATTLE, 0, 0, 1, 1, 0, 0, 1},
        {false, NET_STATE_AFTER_BATTLE, 0, 1, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        NetModeBench b(c.host, c.state);
        b.mode.subState = c.sub;
        b.mode.snapshotArrived = c.arrived;
        b.mode.drawPending = c.pending;
        SCOPED_TRACE(testing::Message() << "host " << c.host << " state " << int(c.state) << " arrived "
                                        << c.arrived << " pending " << c.pending << " due " << c.due);
        EXPECT_EQ(CheckHostSnapshotFrame(&b.mode, c.due), c.drawn);
        EXPECT_EQ(b.mode.snapshotArrived, c.arrivedAfter);
        EXPECT_EQ(b.mode.drawPending, c.pendingAfter);
    }
}

TEST(NetDrawGate, AClientDrawsOneFramePerSnapshotNeverMoreThanItsOwnRate) {
    NetModeBench b(false, NET_STATE_BATTLE);
    uint32_t drawn = 0;
    // Ten passes due, a snapshot every other pass: five frames.
    for (int pass = 0; pass < 10; ++pass) {
        if (pass % 2 == 0) b.mode.snapshotArrived = 1;
        drawn += CheckHostSnapshotFrame(&b.mode, 1);
    }
    EXPECT_EQ(drawn, 5u);
    // Snapshots on every pass but a draw due only every third: one frame per due draw.
    drawn = 0;
    for (int pass = 0; pass < 9; ++pass) {
        b.mode.snapshotArrived = 1;
        drawn += CheckHostSnapshotFrame(&b.mode, pass % 3 == 0 ? 1 : 0);
    }
    EXPECT_EQ(drawn, 3u);
}

// The host's intro run to the battle with no fighters, 17 ms a frame: each sub-state's first
// frame time in ms.
struct IntroRun {
    std::vector<std::pair<uint8_t, uint32_t>> subStates; // (sub-state, ms at entry)
    uint32_t battleAt = 0;
    uint32_t voice = 0;
};

IntroRun RunHostIntro(NetModeBench& b, uint32_t skipAtMs = 0) {
    IntroRun run;
    b.mode.backdropAlpha = 255;
    uint8_t last = 0xFF;
    for (uint32_t t = 0; t < 20000; t += 17) {
        const uint8_t sub = GetNetModeSubState(&b.mode);
        if (GetNetModeState(&b.mode) == NET_STATE_BATTLE) {
            run.battleAt = t;
            break;
        }
        if (sub != last) run.subStates.push_back({sub, t});
        if (sub == INTRO_FROM_BLACK) run.voice = b.mode.menuCursor;
        last = sub;
        GetPlayerInput(0)->pressed = skipAtMs && t >= skipAtMs && sub == INTRO_SWEEP ? PAD_CONFIRM : 0;
        EXPECT_EQ(NetBattleUpdateIntro(&b.mode), 0);
    }
    GetPlayerInput(0)->pressed = 0;
    return run;
}

class NetIntroTest : public InjectedInput {};

TEST_F(NetIntroTest, TheHostsIntroFollowsItsTimelineToTheBattle) {
    NetModeBench b(true, NET_STATE_INTRO);
    const IntroRun run = RunHostIntro(b);
    ASSERT_EQ(run.subStates.size(), 6u);
    for (uint8_t i = 0; i < 6; ++i)
        EXPECT_EQ(run.subStates[i].first, i);
    // 17 fade steps of 15 from 255, then the 4.5 s flight, 17 steps to black and back.
    EXPECT_EQ(run.subStates[1].second, 17u * 17u);
    const uint32_t flightEnd = run.subStates[2].second;
    EXPECT_GE(flightEnd - run.subStates[1].second, 4500u);
    EXPECT_LT(flightEnd - run.subStates[1].second, 4500u + 17u * 2);
    const uint32_t ready = run.subStates[4].second;
    EXPECT_GE(run.subStates[5].second - ready, 1960u);
    EXPECT_LT(run.subStates[5].second - ready, 1960u + 17u * 2);
    EXPECT_GE(run.battleAt - ready, 2600u);
    EXPECT_LT(run.battleAt - ready, 2600u + 17u * 2);
    EXPECT_LT(run.voice, 18u);
    EXPECT_EQ(b.mode.screenTimer, 0u);
    EXPECT_EQ(b.mode.menuCursor, 0u);
    EXPECT_EQ(GetNetModeSubState(&b.mode), 0);
}

TEST_F(NetIntroTest, AnyButtonSkipsTheCameraFlightButThePauseQuestionWaitsForTheBattle) {
    NetModeBench b(true, NET_STATE_INTRO);
    b.mode.backdropAlpha = 0;
    SetNetModeState(&b.mode, NET_STATE_INTRO, INTRO_SWEEP);
    NetBattleUpdateIntro(&b.mode);
    GetPlayerInput(0)->pressed = NET_BUTTON_PAUSE;
    NetBattleUpdateIntro(&b.mode);
    GetPlayerInput(0)->pressed = 0;
    EXPECT_EQ(GetNetModeSubState(&b.mode), INTRO_TO_BLACK);
    EXPECT_EQ(b.mode.questionBox.open, 0u);
}

TEST_F(NetIntroTest, AClientsIntroWaitsForItsHost) {
    NetModeBench b(false, NET_STATE_INTRO);
    b.mode.backdropAlpha = 255;
    for (int i = 0; i < 2000; ++i)
        NetBattleUpdateIntro(&b.mode);
    EXPECT_EQ(GetNetModeState(&b.mode), NET_STATE_INTRO);
    EXPECT_EQ(GetNetModeSubState(&b.mode), 0);
    EXPECT_EQ(b.mode.backdropAlpha, 255);
}

// A bench host with bare fighters in the occupied slots, by team.
struct LivesBench {
    NetModeBench b{true, NET_STATE_BATTLE};
    FighterPtr fighters[NET_SLOTS];
    explicit LivesBench(std::initializer_list<int> teams) {
        uint8_t i = 0;
        for (int team : teams) {
            if (team >= 0) {
                fighters[i] = NewFighter();
                fighters[i]->team = uint8_t(team);
                fighters[i]->hp = 100;
                b.mode.fighters[i] = fighters[i].get();
                b.mode.table.rows[i].state = i == 0 ? NET_ROW_OWN : NET_ROW_COMPUTER;
                b.mode.table.rows[i].team = uint8_t(team);
            }
            ++i;
        }
    }
    ~LivesBench() {
        for (CChara*& f : b.mode.fighters)
            f = nullptr;
    }
    void Down(uint8_t slot, float timer) {
        fighters[slot]->state = CHARA_DOWN;
        fighters[slot]->hp = 0;
        fighters[slot]->stateTimer = timer;
    }
};

TEST(NetLivesRule, ADownFighterCostsItsTeamALifeAndTheLastOneTakesTheTeamOut) {
    struct Case {
        const char* what;
        uint8_t rule;
        uint8_t lives;
        float downTimer;
        uint8_t livesAfter;
        bool mateDown;
    };
    const Case cases[] = {
        {"lives left: back on the field", 1, 3, 0, 2, false},
        {"the last life: the team-mate goes down", 1, 1, 0, 0, true},
        {"still falling: nothing yet", 1, 2, 0.5f, 2, false},
        {"no lives left: nothing more", 1, 0, 0, 0, false},
        {"battle by health: no rule", 0, 2, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LivesBench l({0, 0, 1});
        l.b.mode.table.livesRule = c.rule;
        memset(l.b.mode.teamLives, c.lives, sizeof l.b.mode.teamLives);
        l.Down(0, c.downTimer);
        NetApplyLivesRule(&l.b.mode, 0);
        EXPECT_EQ(l.b.mode.teamLives[0], c.livesAfter);
        EXPECT_EQ(l.b.mode.teamLives[1], c.lives);
        EXPECT_EQ(l.fighters[1]->state == CHARA_DOWN, c.mateDown);
        EXPECT_NE(l.fighters[2]->state, CHARA_DOWN);
    }
}

TEST(NetBattleEnd, TheWinnersSlotsCountTheWinUpTo99AndEveryPeerEntersTheResult) {
    struct Case {
        const char* what;
        std::initializer_list<int> teams;
        uint8_t winCount;
        uint8_t counts[NET_SLOTS];
    };
    const Case cases[] = {
        {"team 1 stands alone", {0, 1, 1, -1}, 5, {5, 6, 6, 5}},
        {"at 99 the count stays", {1, 0, 0, -1}, 99, {99, 99, 99, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LivesBench l(c.teams);
        memset(l.b.mode.winCounts, c.winCount, sizeof l.b.mode.winCounts);
        l.Down(0, 0);
        l.b.mode.battleTime = 60;
        l.b.mode.screenTimer = 1234;
        l.b.mode.questionBox.open = 1;
        EXPECT_EQ(NetBattleUpdateBattle(&l.b.mode), 0);
        EXPECT_EQ(GetNetModeState(&l.b.mode), NET_STATE_AFTER_BATTLE);
        EXPECT_EQ(GetNetModeSubState(&l.b.mode), 0);
        EXPECT_EQ(l.b.mode.screenTimer, 0u);
        EXPECT_EQ(l.b.mode.questionBox.open, 0u);
        for (uint8_t i = 0; i < NET_SLOTS; ++i)
            EXPECT_EQ(l.b.mode.winCounts[i], c.counts[i]) << "slot " << int(i);
    }
}

// A client told of the host's end in the middle of its battle: its own pass takes the end
// (with the result, however stale its view of the fighters), and a choice the host sent
// with it is never lost to the client's own end.
TEST(NetBattleEnd, AClientToldOfTheHostsEndEndsItsBattleAndKeepsTheHostsChoice) {
    struct Case {
        const char* what;
        bool ownViewOver; // the client's own copy of the fighters already shows the end
        std::string sub;  // a host sub-state message after its after-battle state, or none
        uint8_t subAfter;
        bool result; // the result entered: its timer restarted
    };
    const std::string after = std::string("\x00", 1) + char(NET_STATE_AFTER_BATTLE);
    const Case cases[] = {
        {"a stale view: the host's word ends it", false, "", 0, true},
        {"the choice right behind, the own view over", true, std::string("\x01\x03", 2), 3, false},
        {"the host's pause question: decided, no result", false, std::string("\x01\x01", 2), 1, false},
    };
    ModeShell.getDrawDue = [] { return 0u; }; // no pad message due
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LivesBench l({0, 1, -1, -1});
        l.b.mode.isHost = 0;
        l.b.mode.ownSlot = 0;
        l.b.mode.battleTime = 60;
        l.b.mode.screenTimer = 1234;
        ASSERT_EQ(l.b.Deliver(l.b.host, NET_MSG_SCENE_STATE, after), 1);
        if (!c.sub.empty()) {
            ASSERT_EQ(l.b.Deliver(l.b.host, NET_MSG_SCENE_STATE, c.sub), 1);
        }
        // Until its own pass the client is in its battle.
        EXPECT_EQ(GetNetModeState(&l.b.mode), NET_STATE_BATTLE);
        if (c.ownViewOver) l.Down(1, 0);
        EXPECT_EQ(NetBattleUpdateBattle(&l.b.mode), 0);
        EXPECT_EQ(GetNetModeState(&l.b.mode), NET_STATE_AFTER_BATTLE);
        EXPECT_EQ(GetNetModeSubState(&l.b.mode), c.subAfter);
        EXPECT_EQ(l.b.mode.screenTimer, c.result ? 0u : 1234u);
        // Once over, a repeated word from the host changes nothing.
        ASSERT_EQ(l.b.Deliver(l.b.host, NET_MSG_SCENE_STATE, after), 1);
        EXPECT_EQ(GetNetModeState(&l.b.mode), NET_STATE_AFTER_BATTLE);
        EXPECT_EQ(GetNetModeSubState(&l.b.mode), c.subAfter);
    }
    ResetModeShellServices();
}

// The host's pause question ends the battle with its end and its decision in one send. A
// client's receive thread that has applied the end but not yet the decision when the client's
// battle pass runs: that pass must not end the battle with a result (nobody won) of its own.
struct HeldAfterHostEnd {
    static std::mutex mutex;
    static std::condition_variable changed;
    static bool endApplied, released;
    static int32_t Handler(CNetPeer* sender, const uint8_t* payload, int32_t kind, int32_t size) {
        const int32_t r = OnNetworkMessage(sender, payload, kind, size);
        if (kind == NET_MSG_SCENE_STATE && size == 2 && payload[0] == 0 &&
            payload[1] == NET_STATE_AFTER_BATTLE) {
            std::unique_lock<std::mutex> lock(mutex);
            endApplied = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(10), [] { return released; });
        }
        return r;
    }
};
std::mutex HeldAfterHostEnd::mutex;
std::condition_variable HeldAfterHostEnd::changed;
bool HeldAfterHostEnd::endApplied = false, HeldAfterHostEnd::released = false;

TEST(NetBattleEnd, AClientsPassBetweenTheHostsEndAndItsDecisionShowsNoResult) {
    static std::vector<uint32_t> reported;
    reported.clear();
    HeldAfterHostEnd::endApplied = HeldAfterHostEnd::released = false;
    const uint16_t port = PickNetPort();
    ASSERT_NE(port, 0);
    NetModePeer host, client;
    client.handler = HeldAfterHostEnd::Handler;
    ASSERT_TRUE(host.Host("127.0.0.1", port, "alice"));
    ASSERT_TRUE(client.Join("127.0.0.2", "127.0.0.1", port, "bob"));
    ASSERT_TRUE(WaitFor([&] {
        host.session.FlushBroadcast();
        return client.OwnSlot() == 1;
    }));
    CNetLobbyLink lobby{};
    lobby.reportResult = [](CLobbyClient*, uint32_t result) { reported.push_back(result); };
    FighterPtr fighters[2] = {NewFighter(), NewFighter()};
    {
        NetLockHeld held(client.mode.tableLock);
        for (uint8_t i = 0; i < 2; ++i) {
            fighters[i]->team = i;
            fighters[i]->hp = 100;
            client.mode.fighters[i] = fighters[i].get();
            client.mode.table.rows[i].state = i == 1 ? NET_ROW_OWN : NET_ROW_REMOTE;
            client.mode.table.rows[i].team = i;
        }
        client.mode.battleTime = 60;
        client.mode.screenTimer = 1234;
    }
    client.mode.lobbyClient = &lobby;
    SetNetModeState(&host.mode, NET_STATE_BATTLE, 0);
    SetNetModeState(&client.mode, NET_STATE_BATTLE, 0);
    ModeShell.getDrawDue = [] { return 0u; }; // no pad message due

    // The two messages of the question's end, as the host queues them, in one send.
    SendSceneState(&host.mode, 0, NET_STATE_AFTER_BATTLE);
    SendSceneState(&host.mode, 1, 1);
    host.session.FlushBroadcast();
    {
        std::unique_lock<std::mutex> lock(HeldAfterHostEnd::mutex);
        ASSERT_TRUE(HeldAfterHostEnd::changed.wait_for(lock, std::chrono::seconds(5),
                                                       [] { return HeldAfterHostEnd::endApplied; }));
    }
    EXPECT_EQ(NetBattleUpdateBattle(&client.mode), 0);
    EXPECT_EQ(GetNetModeState(&client.mode), NET_STATE_BATTLE) << "the end taken without its decision";
    {
        std::lock_guard<std::mutex> lock(HeldAfterHostEnd::mutex);
        HeldAfterHostEnd::released = true;
        HeldAfterHostEnd::changed.notify_all();
    }
    // Once the whole send is handed over, the next pass takes the end, already decided.
    EXPECT_TRUE(WaitFor([&] {
        NetLockHeld held(client.mode.modeLock);
        return client.mode.hostBattleEnded != 0;
    }));
    EXPECT_EQ(NetBattleUpdateBattle(&client.mode), 0);
    EXPECT_EQ(GetNetModeState(&client.mode), NET_STATE_AFTER_BATTLE);
    EXPECT_EQ(GetNetModeSubState(&client.mode), 1);
    EXPECT_EQ(client.mode.screenTimer, 1234u) << "a result was shown";
    EXPECT_EQ(reported, std::vector<uint32_t>{}) << "a result was reported";
    client.mode.lobbyClient = nullptr;
    {
        NetLockHeld held(client.mode.tableLock);
        for (CChara*& f : client.mode.fighters)
            f = nullptr;
    }
    client.Stop();
    host.Stop();
    ResetModeShellServices();
}

// Three battles of two teams on the lobby's road: the own team won, lost, and a time-out
// with both teams standing, where nobody won.
void EndThreeLobbyBattles(CNetLobbyLink* lobby) {
    const struct {
        std::initializer_list<int> teams;
        uint8_t downSlot;
    } cases[] = {
        {{0, 1, -1, -1}, 1}, // the own team stands alone: won
        {{0, 1, -1, -1}, 0}, // lost
    };
    for (const auto& c : cases) {
        LivesBench l(c.teams);
        l.b.mode.lobbyClient = lobby;
        l.Down(c.downSlot, 0);
        l.b.mode.battleTime = 60;
        NetBattleUpdateBattle(&l.b.mode);
    }
    LivesBench l({0, 1, -1, -1});
    l.b.mode.lobbyClient = lobby;
    l.b.mode.battleTime = 0;
    NetBattleUpdateBattle(&l.b.mode);
}

TEST(NetBattleEnd, TheLobbyRoomsHostCountsItsOwnResultWonLostOrDraw) {
    static std::vector<uint32_t> counted;
    counted.clear();
    CNetLobbyLink lobby{};
    lobby.isRoomHost = [](CLobbyClient*) { return 1u; };
    lobby.countOwnResult = [](CLobbyClient*, uint32_t result) { counted.push_back(result); };
    EndThreeLobbyBattles(&lobby);
    EXPECT_EQ(counted, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(NetBattleEnd, TheRoomsHostAndItsGuestsEachTellTheLobbyServerTheirResult) {
    static std::vector<uint32_t> counted, reported;
    static uint32_t hosting;
    for (uint32_t host : {1u, 0u}) {
        counted.clear();
        reported.clear();
        hosting = host;
        CNetLobbyLink lobby{};
        lobby.isRoomHost = [](CLobbyClient*) { return hosting; };
        lobby.countOwnResult = [](CLobbyClient*, uint32_t result) { counted.push_back(result); };
        lobby.reportResult = [](CLobbyClient*, uint32_t result) { reported.push_back(result); };
        EndThreeLobbyBattles(&lobby);
        EXPECT_EQ(reported, (std::vector<uint32_t>{0, 1, 2})) << "host " << host;
        // A guest's own entry is the host's to count.
        EXPECT_EQ(counted, host ? reported : std::vector<uint32_t>{}) << "host " << host;
    }
}

TEST(NetBattleClock, TheTimeCountsDownToZeroButA1000SecondBattleNeverEndsByTime) {
    struct Case {
        float time;
        uint32_t frameMs;
        float after;
        uint8_t state;
    };
    const Case cases[] = {
        {60.0f, 500, 59.5f, NET_STATE_BATTLE},
        {0.2f, 500, 0.0f, NET_STATE_AFTER_BATTLE},
        {1000.0f, 500, 1000.0f, NET_STATE_BATTLE},
    };
    for (const Case& c : cases) {
        // Two teams living by their lives, no fighter to move.
        NetModeBench b(true, NET_STATE_BATTLE);
        b.mode.table.livesRule = 1;
        b.mode.table.playersPerTeam[0] = b.mode.table.playersPerTeam[1] = 1;
        b.mode.teamLives[0] = b.mode.teamLives[1] = 2;
        b.mode.battleTime = c.time;
        SetFrameTime(c.frameMs);
        NetBattleUpdateBattle(&b.mode);
        EXPECT_FLOAT_EQ(b.mode.battleTime, c.after) << c.time;
        EXPECT_EQ(GetNetModeState(&b.mode), c.state) << c.time;
    }
    SetFrameTime(17);
}

class NetInputRowsTest : public InjectedInput {};

TEST_F(NetInputRowsTest, TheOwnRowTakesThePadOnDrawnPassesAndStaleRowsLoseTheirEdges) {
    NetModeBench b(true, NET_STATE_BATTLE);
    b.mode.table.rows[0].state = NET_ROW_OWN;
    CPlayerInput& remote = b.mode.inputRows[1];
    // A message came in this frame.
    b.mode.padWords[1].held = 0x0010;
    b.mode.padWords[1].arrived = 1;
    // Row 2 took its edge at the last pass.
    b.mode.inputRows[2].pressed = 0x0020;
    b.mode.inputRows[2].pressTimers[5] = 3;
    InputInjectKey(DIK_Z, true);
    NetTakeInputRows(&b.mode, 0);
    // No draw: the pad is not read, but the timers run, row 1 takes its word and row 2's edge is
    // gone.
    EXPECT_EQ(b.mode.inputRows[0].held, 0);
    EXPECT_EQ(b.mode.inputFresh[0], 0u);
    EXPECT_EQ(remote.pressed, 0x0010);
    EXPECT_EQ(b.mode.inputFresh[1], 1u);
    EXPECT_FLOAT_EQ(remote.holdTimers[4], 0.017f);
    EXPECT_EQ(b.mode.inputRows[2].pressed, 0);
    EXPECT_FLOAT_EQ(b.mode.inputRows[2].pressTimers[5], 0);
    NetTakeInputRows(&b.mode, 1);
    EXPECT_NE(b.mode.inputRows[0].held, 0);
    EXPECT_EQ(b.mode.inputRows[0].pressed, b.mode.inputRows[0].held);
    EXPECT_EQ(b.mode.inputFresh[0], 1u);
    InputInjectKey(DIK_Z, false);
    // The timers stop at 600 s.
    remote.idleTimers[0] = 599.99f;
    NetTakeInputRows(&b.mode, 0);
    EXPECT_FLOAT_EQ(remote.idleTimers[0], 600.0f);
}

// A network row's press timer restarts at the pass after the press, as a local pad's does, also
// when every pass brings a new word (the own pad on a machine that draws every pass, a client
// that sends every frame): a second press 34 ms after the first reads 17 ms since it, which the
// fighter takes for a double tap (0.24 s at most). A button held through the question box, which
// blanks the row each pass, gives no new press after it and keeps its hold time.
TEST_F(NetInputRowsTest, ThePressTimerRestartsWhenEveryPassBringsAWordAndABoxLeavesNoPress) {
    const uint16_t z = 0x0010;
    for (uint8_t slot : {0, 1}) {
        SCOPED_TRACE(slot == 0 ? "own pad" : "client's words");
        NetModeBench b(true, NET_STATE_BATTLE);
        b.mode.table.rows[0].state = NET_ROW_OWN;
        const CPlayerInput& row = b.mode.inputRows[slot];
        // One drawn pass with Z down or up; the battle uses the row.
        auto pass = [&](bool down) {
            if (slot == 0) {
                InputInjectKey(DIK_Z, down);
            } else {
                b.mode.padWords[1].held = down ? z : 0;
                b.mode.padWords[1].arrived = 1;
            }
            NetTakeInputRows(&b.mode, 1);
            EXPECT_EQ(b.mode.inputFresh[slot], 1u);
            b.mode.inputFresh[slot] = 0;
        };
        for (int k = 0; k < 30; ++k)
            pass(false);
        pass(true);
        EXPECT_EQ(row.pressed, z);
        EXPECT_GT(row.pressTimers[4], 0.5f) << "no press for half a second";
        pass(false);
        pass(true);
        EXPECT_EQ(row.pressed, z);
        EXPECT_FLOAT_EQ(row.pressTimers[4], 0.017f);
        for (int k = 0; k < 5; ++k) {
            pass(true);
            CPlayerInput& blanked = b.mode.inputRows[slot];
            blanked.pressed = blanked.held = blanked.released = 0;
            blanked.notHeld = 0xFFFF;
        }
        pass(true);
        EXPECT_EQ(row.held, z);
        EXPECT_EQ(row.pressed, 0);
        EXPECT_FLOAT_EQ(row.holdTimers[4], 0.017f * 7);
    }
}

class NetChatMacroTest : public InjectedInput {};

TEST_F(NetChatMacroTest, HeldF1SendsMacroZeroOnceEvery1500MsAndF1WithF2SendBoth) {
    CGameProfile saved = *GetGameProfile();
    snprintf(GetGameProfile()->ChatMacros[0].text, sizeof GetGameProfile()->ChatMacros[0].text, "hello");
    snprintf(GetGameProfile()->ChatMacros[1].text, sizeof GetGameProfile()->ChatMacros[1].text, "thanks");
    NetModeBench b(true, NET_STATE_BATTLE);
    FighterPtr own = NewFighter();
    b.mode.fighters[0] = own.get();
    b.mode.table.rows[0].state = NET_ROW_OWN;
    ClearRecordedWorldCalls();
    SetFrameTime(100);
    InputInjectKey(DIK_F1, true);
    UpdateInput();
    // 3 s of frames of 100 ms: sent at 0, after 1.5 s of rest, after another.
    for (int frame = 0; frame < 31; ++frame)
        HandleChatMacroKeys(&b.mode);
    size_t shown = 0;
    for (const NetWorldCall& c : RecordedWorldCalls())
        shown += c.what.rfind("chat", 0) == 0 ? 1 : 0;
    EXPECT_EQ(shown, 2u);
    ClearRecordedWorldCalls();
    b.mode.chatMacroCooldown = 0;
    InputInjectKey(DIK_F2, true);
    UpdateInput();
    HandleChatMacroKeys(&b.mode);
    std::vector<std::string> texts;
    for (const NetWorldCall& c : RecordedWorldCalls())
        texts.push_back(c.what);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("hello"), std::string::npos);
    EXPECT_NE(texts[1].find("thanks"), std::string::npos);
    InputInjectKey(DIK_F1, false);
    InputInjectKey(DIK_F2, false);
    b.mode.fighters[0] = nullptr;
    *GetGameProfile() = saved;
    SetFrameTime(17);
}
} // namespace
