// After a network battle, a host and two clients on loopback: the host's menu rows and where
// they take everybody, the menu's timeline with its yes/no box, the random picks drawn again
// or restored, the question box's way out that skips the menu, and who may leave by Escape.
#include "engine/game_profile.h"
#include "fighter/chara.h"
#include "modes/mode_scene.h"
#include "modes/mode_services.h"
#include "net/net_after_battle.h"
#include "net/net_battle_frame.h"
#include "net/net_battle_mode.h"
#include "net/net_lock.h"
#include "net/net_scene.h"
#include "net/net_session.h"
#include "platform/window/input_keys.h"
#include "platform/sys/sys.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_scene_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
class NetAfterBattleTest : public NetSceneFixture {
  protected:
    void SetUp() override {
        NetSceneFixture::SetUp();
        CGameProfile* p = GetGameProfile();
        p->SelectableCharaCount = 3;
        p->SelectableStageCount = 2;
    }

    // A host and two clients meet in the room, then the battle is over for all of them.
    void StartAfterBattle(ScenePeer& host, ScenePeer& a, ScenePeer& b) {
        ASSERT_TRUE(host.Start("127.0.0.1"));
        ASSERT_TRUE(a.Start("127.0.0.2"));
        ASSERT_TRUE(b.Start("127.0.0.3"));
        peers = {&host, &a, &b};
        MeetInRoom(host, {&a, &b});
        for (ScenePeer* p : peers) {
            SetNetModeState(&p->mode, NET_STATE_AFTER_BATTLE, 0);
            p->mode.backdropAlpha = 0; // the battle's screen is lit
            p->mode.screenTimer = 0;
        }
    }

    // The host's own passes until it leaves the state or ends its scene (the last result).
    int32_t RunHostOut(ScenePeer& host) {
        int32_t result = 0;
        for (int i = 0; i < 60 && result == 0 && host.State() == NET_STATE_AFTER_BATTLE; ++i)
            result = RunNetScenePass(&host.mode);
        return result;
    }

    // Passes until the host's screen timer is past t.
    void RunPast(ScenePeer& host, uint32_t t) {
        ASSERT_TRUE(PassUntil(
            host, [&] { return host.mode.screenTimer > t; }, 600))
            << host.mode.screenTimer;
    }

    // The host opens the menu, takes the row and answers the box.
    void Choose(ScenePeer& host, uint32_t row, bool yes) {
        RunPast(host, NET_AFTER_MENU_OPEN_MS);
        for (uint32_t i = 0; i < row; ++i)
            Press(host, DIK_DOWN);
        ASSERT_EQ(host.mode.menuCursor, row);
        Press(host, DIK_Z);
        RunPast(host, NET_AFTER_BOX_OPEN_MS);
        ASSERT_EQ(host.mode.rowCursor, 1u); // the box opens on yes
        if (!yes) Press(host, DIK_DOWN);
        Press(host, DIK_Z);
    }

    // Passes of the given peers only until cond holds.
    bool PassOnly(std::vector<ScenePeer*> only, const std::function<bool()>& cond) {
        const std::vector<ScenePeer*> all = peers;
        peers = only;
        const bool ok = PassUntil(*only[0], cond);
        peers = all;
        return ok;
    }
};

TEST_F(NetAfterBattleTest, EachRowTakesTheHostAndItsClientsWhereTheActionTableSays) {
    struct Row {
        const char* name;
        uint32_t menuRow;
        uint8_t state; // where everybody goes; the host's scene ends for leaving
        bool hostEnds;
    };
    const Row rows[] = {
        {"the same battle again", 0, NET_STATE_LOADING, false},
        {"back to the waiting room", 1, NET_STATE_WAITING_ROOM, false},
        {"the character select", 2, NET_STATE_SELECT, false},
        {"leave the network scene", 3, NET_STATE_FAILURE, true},
    };
    for (const Row& r : rows) {
        ScenePeer host, a, b;
        StartAfterBattle(host, a, b);
        ASSERT_FALSE(HasFatalFailure()) << r.name;
        Choose(host, r.menuRow, true);
        ASSERT_FALSE(HasFatalFailure()) << r.name;
        EXPECT_EQ(RunHostOut(host), r.hostEnds ? -1 : 0) << r.name;
        EXPECT_EQ(host.mode.backdropAlpha, r.hostEnds ? 255 : 0) << r.name; // black, or released
        if (r.hostEnds) {
            // Nothing is sent: the clients see the host go and show their failure screen.
            EXPECT_EQ(a.State(), NET_STATE_AFTER_BATTLE) << r.name;
            host.session.Shutdown();
        } else {
            EXPECT_EQ(host.State(), r.state) << r.name;
            EXPECT_EQ(host.Sub(), 0) << r.name;
        }
        for (ScenePeer* c : {&a, &b})
            EXPECT_TRUE(PassOnly({c}, [&] { return c->State() == r.state; })) << r.name << " " << c->State();
        if (r.state == NET_STATE_WAITING_ROOM) {
            EXPECT_NE(host.session.flags & NET_HOSTING, 0u) << r.name;
        }
    }
}

TEST_F(NetAfterBattleTest, TheMenuWaitsForItsTimeTakesOneChoiceAndNoOpensItAgain) {
    ScenePeer host, a, b;
    StartAfterBattle(host, a, b);
    // Until the menu has opened, keys do nothing.
    RunPast(host, NET_AFTER_MENU_MS + 60);
    Press(host, DIK_DOWN);
    Press(host, DIK_Z);
    EXPECT_EQ(host.mode.menuCursor, 0u);
    EXPECT_EQ(host.mode.keyLatch, 0u);
    // Open: the cursor stays within the four rows.
    RunPast(host, NET_AFTER_MENU_OPEN_MS);
    Press(host, DIK_UP);
    EXPECT_EQ(host.mode.menuCursor, 0u);
    for (int i = 0; i < 5; ++i)
        Press(host, DIK_DOWN);
    EXPECT_EQ(host.mode.menuCursor, 3u);
    Press(host, DIK_UP);
    Press(host, DIK_Z);
    EXPECT_EQ(host.mode.keyLatch, 1u);
    // While the menu closes it takes no key.
    Press(host, DIK_UP);
    EXPECT_EQ(host.mode.menuCursor, 2u);
    RunPast(host, NET_AFTER_BOX_OPEN_MS);
    EXPECT_EQ(host.mode.keyLatch, 0u);
    // Button 2 answers no: back to the menu's opening, the row kept, nobody moved on.
    Press(host, DIK_X);
    ASSERT_TRUE(PassUntil(host, [&] { return host.mode.screenTimer < NET_AFTER_BOX_MS; }));
    EXPECT_EQ(host.mode.menuCursor, 2u);
    EXPECT_EQ(host.mode.rowCursor, 0u);
    EXPECT_EQ(host.Sub(), 0);
    for (ScenePeer* p : peers)
        EXPECT_EQ(p->State(), NET_STATE_AFTER_BATTLE);
    // Down then up in the box, and yes: the host's screen fades to black first.
    RunPast(host, NET_AFTER_MENU_OPEN_MS);
    Press(host, DIK_Z);
    RunPast(host, NET_AFTER_BOX_OPEN_MS);
    Press(host, DIK_DOWN);
    EXPECT_EQ(host.mode.rowCursor, 2u);
    Press(host, DIK_UP);
    Press(host, DIK_Z);
    ASSERT_TRUE(PassOnly({&host}, [&] { return host.Sub() == 1; }));
    uint8_t peak = host.mode.backdropAlpha;
    ASSERT_TRUE(PassOnly({&host}, [&] {
        if (host.State() != NET_STATE_AFTER_BATTLE) return true;
        EXPECT_GE(host.mode.backdropAlpha, peak);
        peak = host.mode.backdropAlpha;
        return false;
    }));
    EXPECT_EQ(peak, 255 - MODE_FADE_STEP); // the step to black leaves the state
    EXPECT_EQ(host.State(), NET_STATE_SELECT);
}

// A frame long enough (a busy machine's) to carry the screen timer past the menu's opening,
// from before the menu or inside its opening, leaves the menu open on its rows: it does not
// skip to the yes/no box of a row nobody chose.
TEST_F(NetAfterBattleTest, AFrameLongerThanTheMenusOpeningLeavesItOnItsRows) {
    ScenePeer host, a, b;
    StartAfterBattle(host, a, b);
    for (uint32_t before : {uint32_t(NET_AFTER_MENU_MS - 10), uint32_t(NET_AFTER_MENU_MS + 10)}) {
        SCOPED_TRACE(before);
        host.mode.screenTimer = before;
        SetFrameTime(400);
        RunNetScenePass(&host.mode);
        SetFrameTime(17);
        EXPECT_GT(host.mode.screenTimer, uint32_t(NET_AFTER_MENU_MS));
        EXPECT_LT(host.mode.screenTimer, uint32_t(NET_AFTER_BOX_MS)) << "the menu's rows were skipped";
        EXPECT_EQ(host.mode.keyLatch, 0u);
    }
    RunPast(host, NET_AFTER_MENU_OPEN_MS);
    Press(host, DIK_Z);
    EXPECT_EQ(host.mode.keyLatch, 1u) << "the menu took its row";
}

TEST_F(NetAfterBattleTest, RandomPicksAreDrawnAgainForTheSameBattleAndRestoredOtherwise) {
    struct Row {
        const char* name;
        uint32_t menuRow;
        bool redrawn;
    };
    const Row rows[] = {
        {"the same battle again", 0, true},
        {"back to the waiting room", 1, false},
        {"the character select", 2, false},
    };
    for (const Row& r : rows) {
        ScenePeer host, a, b;
        StartAfterBattle(host, a, b);
        ASSERT_FALSE(HasFatalFailure()) << r.name;
        {
            // Slot 1's character and the stage were drawn; slot 2's list is empty (drawn too).
            NetLockHeld held(host.mode.tableLock);
            NetPlayerTable& t = host.mode.table;
            t.rows[1].characterCount = 3;
            t.rows[1].listPosition = 1;
            t.rows[2].characterCount = 0;
            t.rows[2].listPosition = 0;
            t.stageCount = 2;
            t.stagePosition = 1;
            host.mode.randomPicked[1] = host.mode.randomPicked[2] = 1;
            host.mode.stageRandomPicked = 1;
            t.rows[1].ready = t.rows[2].ready = 1;
        }
        Choose(host, r.menuRow, true);
        ASSERT_FALSE(HasFatalFailure()) << r.name;
        EXPECT_EQ(RunHostOut(host), 0) << r.name;
        const NetPlayerTable t = host.Table();
        if (r.redrawn) {
            EXPECT_LT(t.rows[1].listPosition, 3) << r.name;
            EXPECT_EQ(t.rows[2].listPosition, 0) << r.name;
            EXPECT_LT(t.stagePosition, 2) << r.name;
            EXPECT_EQ(host.mode.randomPicked[1], 1u) << r.name;
            EXPECT_EQ(host.mode.stageRandomPicked, 1u) << r.name;
        } else {
            EXPECT_EQ(t.rows[1].listPosition, 3) << r.name; // the random entry again
            EXPECT_EQ(t.rows[2].listPosition, 0) << r.name;
            EXPECT_EQ(t.stagePosition, 2) << r.name;
            EXPECT_EQ(host.mode.randomPicked[1], 0u) << r.name;
            EXPECT_EQ(host.mode.stageRandomPicked, 0u) << r.name;
            EXPECT_EQ(t.rows[1].ready, 0) << r.name;
        }
        // The clients see the host's table.
        ScenePeer& c = a;
        EXPECT_TRUE(PassOnly({&c}, [&] {
            const NetPlayerTable ct = c.Table();
            return c.State() != NET_STATE_AFTER_BATTLE && ct.rows[1].listPosition == t.rows[1].listPosition &&
                   ct.stagePosition == t.stagePosition;
        })) << r.name;
    }
}

TEST_F(NetAfterBattleTest, AClientWhoseViewOfTheFightersLagsEndsItsBattleWithTheHosts) {
    ScenePeer host, a;
    ASSERT_TRUE(host.Start("127.0.0.1"));
    ASSERT_TRUE(a.Start("127.0.0.2"));
    peers = {&host, &a};
    MeetInRoom(host, {&a});
    ASSERT_FALSE(HasFatalFailure());
    // Both in their battle, one fighter a side; the client's copy of the host's fighters has
    // not yet heard that slot 1 went down.
    FighterPtr fighters[2][2] = {{NewFighter(), NewFighter()}, {NewFighter(), NewFighter()}};
    ScenePeer* both[2] = {&host, &a};
    for (int p = 0; p < 2; ++p) {
        CNetBattleMode& m = both[p]->mode;
        {
            NetLockHeld held(m.tableLock);
            for (uint8_t i = 0; i < 2; ++i) {
                fighters[p][i]->team = i;
                fighters[p][i]->hp = 100;
                m.fighters[i] = fighters[p][i].get();
                m.table.rows[i].team = i;
            }
            m.battleTime = 60;
            m.screenTimer = 1234;
        }
        SetNetModeState(&m, NET_STATE_BATTLE, 0);
    }
    fighters[0][1]->hp = 0;
    fighters[0][1]->state = CHARA_DOWN;
    const auto drawDue = ModeShell.getDrawDue;
    ModeShell.getDrawDue = [] { return 0u; }; // no pad message due
    EXPECT_EQ(NetBattleUpdateBattle(&host.mode), 0);
    EXPECT_EQ(host.State(), NET_STATE_AFTER_BATTLE);
    host.session.FlushBroadcast();
    for (int i = 0; i < 2000 && a.State() == NET_STATE_BATTLE; ++i) {
        EXPECT_EQ(NetBattleUpdateBattle(&a.mode), 0);
        SysSleep(1);
    }
    EXPECT_EQ(a.State(), NET_STATE_AFTER_BATTLE);
    EXPECT_EQ(a.Sub(), 0);
    EXPECT_EQ(a.mode.screenTimer, 0u); // its own result, from the start
    for (ScenePeer* p : both) {
        NetLockHeld held(p->mode.tableLock);
        p->mode.fighters[0] = p->mode.fighters[1] = nullptr;
    }
    ModeShell.getDrawDue = drawDue;
}

TEST_F(NetAfterBattleTest, AClientWhoseBattleHasNotEndedYetFollowsTheHostsChoice) {
    ScenePeer host, a, b;
    StartAfterBattle(host, a, b);
    SetNetModeState(&b.mode, NET_STATE_BATTLE, 0);
    peers = {&host, &a};
    Choose(host, 2, true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RunHostOut(host), 0);
    // The choice reaches the late client, whose battle then ends on it and follows it.
    bool told = false;
    for (int i = 0; i < 2000 && !told; ++i) {
        told = b.Sub() == NET_AFTER_SELECT;
        if (!told) SysSleep(1);
    }
    ASSERT_TRUE(told) << int(b.State()) << " " << int(b.Sub());
    EXPECT_TRUE(PassOnly({&b}, [&] { return b.State() == NET_STATE_SELECT; }))
        << int(b.State()) << " " << int(b.Sub());
}

TEST_F(NetAfterBattleTest, TheQuestionBoxWayOutGoesBackToTheRoomWithoutTheMenu) {
    ScenePeer host, a, b;
    StartAfterBattle(host, a, b);
    // How the battle's question box enters this state: decided on the room, the box closed.
    SetNetModeSubState(&host.mode, 1);
    host.mode.menuCursor = 1;
    host.mode.screenTimer = NET_AFTER_BOX_CLOSED_MS;
    bool menuTime = false;
    ASSERT_TRUE(PassUntil(
        host,
        [&] {
            menuTime |= host.State() == NET_STATE_AFTER_BATTLE && host.mode.screenTimer > NET_AFTER_MENU_MS &&
                        host.mode.screenTimer < NET_AFTER_BOX_CLOSED_MS;
            return host.State() == NET_STATE_WAITING_ROOM;
        },
        40));
    EXPECT_FALSE(menuTime);
    for (ScenePeer* c : {&a, &b})
        EXPECT_TRUE(PassOnly({c}, [&] { return c->State() == NET_STATE_WAITING_ROOM; }));
}

TEST_F(NetAfterBattleTest, EscapeOpensTheConfirmOverlayOnAClientOnly) {
    ScenePeer host, a, b;
    StartAfterBattle(host, a, b);
    Press(host, DIK_ESCAPE);
    EXPECT_FALSE(overlayOpen);
    Press(a, DIK_ESCAPE);
    ASSERT_TRUE(overlayOpen);
    // While it is open the frame goes on; no keeps the client, yes ends its scene.
    overlayAnswer = 1;
    EXPECT_EQ(RunNetScenePass(&a.mode), 0);
    EXPECT_FALSE(overlayOpen);
    EXPECT_EQ(a.State(), NET_STATE_AFTER_BATTLE);
    overlayAnswer = 0;
    Press(a, DIK_ESCAPE);
    ASSERT_TRUE(overlayOpen);
    overlayAnswer = -1;
    EXPECT_EQ(RunNetScenePass(&a.mode), -1);
}
} // namespace
