// The lobby road of the network scene with a fake lobby behind the mode's lobby link: the road
// menu opening the lobby, the lobby's frame with its leave and battle flags, the room's
// character lists, and the way back to the lobby over real loopback sessions when the room's
// host leaves.
#include "engine/game_profile.h"
#include "fighter/chara_record.h"
#include "modes/mode_services.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_setup.h"
#include "net/net_lobby_link.h"
#include "net/net_lobby_states.h"
#include "net/net_lock.h"
#include "net/net_scene.h"
#include "net/net_session.h"
#include "platform/window/input_keys.h"
#include "tests/support/net_scene_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// What the network scene sees of a lobby, and what it asked of it.
struct FakeLobby {
    // With both flags down a lobby frame just runs the lobby. A restriction of 3 gives each slot
    // the profile's own playable list, as the restriction test shows.
    uint32_t leave = 0, game = 0, restriction = 3, hosting = 0;
    int depth = 0; // the lock's depth
    int updates = 0, draws = 0, closedField = 0, waiting = 0, memberLists = 0;
    // Counts flag reads made while the lock's depth is 0; the frame test expects none.
    int flagReadsUnlocked = 0;
    CNetLobbyLink link{};

    FakeLobby() {
        // The link's client is the fake itself; Self turns it back.
        link.client = reinterpret_cast<CLobbyClient*>(this);
        // These lambdas capture nothing: each finds its fake through the client argument, so
        // link.client must point at the live FakeLobby.
        link.lock = [](CLobbyClient* c) { ++Self(c)->depth; };
        link.unlock = [](CLobbyClient* c) { --Self(c)->depth; };
        link.ownUserName = [](CLobbyClient*) { return "alice"; };
        link.setRoomGameFlag = [](CLobbyClient* c, uint32_t v) { Self(c)->game = v; };
        link.isRoomHost = [](CLobbyClient* c) { return Self(c)->hosting; };
        link.sendRoomWaiting = [](CLobbyClient* c) { ++Self(c)->waiting; };
        link.sendMemberList = [](CLobbyClient* c) { ++Self(c)->memberLists; };
        link.update = [](CLobbyClient* c) { return uint32_t(++Self(c)->updates); };
        link.draw = [](CLobbyClient* c) { return uint32_t(++Self(c)->draws); };
        link.leaveFlag = [](CLobbyClient* c) { return Self(c)->Read(Self(c)->leave); };
        link.roomGameFlag = [](CLobbyClient* c) { return Self(c)->Read(Self(c)->game); };
        link.characterRestriction = [](CLobbyClient* c) { return Self(c)->Read(Self(c)->restriction); };
        link.closeTextField = [](CLobbyClient* c) { ++Self(c)->closedField; };
    }
    static FakeLobby* Self(CLobbyClient* c) { return reinterpret_cast<FakeLobby*>(c); }
    // Passes the value through unchanged and only notes whether the lock was held, so a read
    // outside the lock shows up as a count and not as a wrong answer.
    uint32_t Read(uint32_t value) {
        if (depth == 0) ++flagReadsUnlocked;
        return value;
    }
};

// The maker's lambdas below capture nothing, so they reach the current test's lobby and its
// settings through these globals. SetUp renews them because each test has a fixture object of its
// own.
FakeLobby* madeLobby = nullptr;
bool makeFails = false;
int released = 0;

class NetLobbyStatesTest : public NetSceneFixture {
  protected:
    // NetLobbyMaker is global: TearDown puts this copy back so that later tests do not call
    // lambdas tied to this fixture.
    CNetLobbyMaker savedMaker{};
    FakeLobby lobby;
    static uint32_t chatEntry;

    void SetUp() override {
        NetSceneFixture::SetUp();
        savedMaker = NetLobbyMaker;
        madeLobby = &lobby;
        makeFails = false;
        released = 0;
        // A failed make returns 0 before it touches the mode, so lobbyClient stays null; a good
        // one stores the link and returns 1.
        NetLobbyMaker.create = [](CNetBattleMode* m) {
            if (makeFails) return 0;
            m->lobbyClient = &madeLobby->link;
            return 1;
        };
        NetLobbyMaker.release = [](CNetBattleMode* m) {
            m->lobbyClient = nullptr;
            ++released;
        };
        chatEntry = 0;
        ModeShell.setChatEntryEnabled = [](uint32_t on) { chatEntry = on; };
    }
    void TearDown() override {
        NetLobbyMaker = savedMaker;
        NetSceneFixture::TearDown();
    }
    // A fresh peer with a fresh lobby (its flags set by the caller next), in state 1.
    void StartInLobby(ScenePeer& p) {
        // A failed ASSERT here returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(p.Start("127.0.0.1"));
        peers = {&p};
        // The assignment copies link.client from the temporary, which is gone after the line. The
        // next line has to point it back at the fixture's own lobby, or every link call would
        // write through a dangling pointer.
        lobby = FakeLobby{};
        lobby.link.client = reinterpret_cast<CLobbyClient*>(&lobby);
        InLobby(p);
    }
    // A peer already on the lobby road, in state 1.
    void InLobby(ScenePeer& p) {
        // Puts the link in place by hand, without NetLobbyMaker, so lobby tests do not depend on
        // the road menu.
        p.mode.lobbyClient = &lobby.link;
        SetNetModeState(&p.mode, NET_STATE_LOBBY, 0);
    }
};
uint32_t NetLobbyStatesTest::chatEntry = 0;

TEST_F(NetLobbyStatesTest, TheRoadMenusLobbyItemOpensTheLobbyOrLeavesWhenItCannotBeMade) {
    for (bool fails : {false, true}) {
        makeFails = fails;
        ScenePeer p;
        ASSERT_TRUE(p.Start("127.0.0.1"));
        peers = {&p};
        ASSERT_TRUE(Reach(p, NET_STATE_ROAD_MENU, 1));
        Press(p, DIK_DOWN);
        Press(p, DIK_Z);
        bool ended = false;
        // Stops at the scene's end (-1), at a change of state or after 40 passes. A made lobby
        // leaves through the state change with ended still false; a failed one has to leave
        // through -1.
        for (int i = 0; i < 40 && !ended && p.State() == NET_STATE_ROAD_MENU; ++i)
            ended = Idle(p) == -1;
        EXPECT_EQ(ended, fails);
        if (fails) {
            EXPECT_EQ(p.mode.lobbyClient.load(), nullptr);
            continue;
        }
        EXPECT_EQ(p.State(), NET_STATE_LOBBY);
        EXPECT_EQ(p.mode.lobbyClient.load(), &lobby.link);
        // The backdrop went dark with the road menu: the lobby has screens of its own.
        EXPECT_EQ(p.mode.backdropAlpha, 0);
        EXPECT_EQ(chatEntry, 1u);
        EXPECT_EQ(p.mode.menuCursor, 0u);
        // The lobby runs from the next pass on, and the session stays a lobby one.
        Idle(p);
        EXPECT_GE(lobby.updates, 1);
        EXPECT_EQ(p.session.flags & NET_HOSTING, 0u);
    }
}

TEST_F(NetLobbyStatesTest, TheLobbysFrameEndsTheSceneOnLeaveAndOpensTheSelectWhenTheBattleStarts) {
    struct Row {
        const char* name;
        uint32_t leave, game;
        bool overlayShown;
        int overlayAnswer;
        int32_t result;
        uint8_t state;
        int updates;
    };
    // The fourth row raises both flags and expects result 0 with the select state: the battle flag
    // outranks the leave flag. The last two rows expect no lobby update, because an open overlay
    // takes the whole pass.
    const Row rows[] = {
        {"nothing raised", 0, 0, false, 0, 0, NET_STATE_LOBBY, 1},
        {"the lobby is left", 1, 0, false, 0, -1, NET_STATE_LOBBY, 1},
        {"the battle starts", 0, 1, false, 0, 0, NET_STATE_SELECT, 1},
        {"a battle on the leave's pass wins", 1, 1, false, 0, 0, NET_STATE_SELECT, 1},
        {"the overlay open: only it runs", 1, 1, true, 0, 0, NET_STATE_LOBBY, 0},
        {"the overlay answered yes", 0, 0, true, -1, -1, NET_STATE_LOBBY, 0},
    };
    for (const Row& r : rows) {
        ScenePeer p;
        StartInLobby(p);
        // Set after StartInLobby, which replaces the whole fake and would wipe the flags.
        lobby.leave = r.leave;
        lobby.game = r.game;
        // Starts off zero so that the reset on entering the select can be seen.
        p.mode.menuCursor = 1;
        overlayOpen = r.overlayShown;
        overlayAnswer = r.overlayAnswer;
        EXPECT_EQ(RunNetScenePass(&p.mode), r.result) << r.name;
        EXPECT_EQ(p.State(), r.state) << r.name;
        EXPECT_EQ(p.Sub(), 0) << r.name;
        EXPECT_EQ(lobby.updates, r.updates) << r.name;
        EXPECT_EQ(lobby.flagReadsUnlocked, 0) << r.name;
        // Each lock was matched by an unlock, also on the passes that leave the lobby early.
        EXPECT_EQ(lobby.depth, 0) << r.name;
        const bool select = r.state == NET_STATE_SELECT;
        // The text field is closed once on the way to the select, and not when the lobby is merely
        // left.
        EXPECT_EQ(lobby.closedField, select ? 1 : 0) << r.name;
        if (select) {
            // The select keeps the lobby's music playing.
            EXPECT_EQ(p.mode.backdropAlpha, 1) << r.name;
            EXPECT_EQ(p.mode.menuCursor, 0u) << r.name;
        }
    }
}

TEST_F(NetLobbyStatesTest, EscInTheLobbyOpensTheConfirmOverlayAndTheLobbyWaitsBehindIt) {
    ScenePeer p;
    ASSERT_TRUE(p.Start("127.0.0.1"));
    peers = {&p};
    InLobby(p);
    Press(p, DIK_ESCAPE);
    EXPECT_TRUE(overlayOpen);
    const int before = lobby.updates;
    Idle(p);
    EXPECT_EQ(lobby.updates, before);
    overlayAnswer = 2; // no
    EXPECT_EQ(Idle(p), 0);
    EXPECT_FALSE(overlayOpen);
    Idle(p);
    // Two passes have run since the answer but only one updated the lobby: the pass that takes the
    // overlay's answer does not also run the lobby.
    EXPECT_EQ(lobby.updates, before + 1);
    EXPECT_EQ(p.State(), NET_STATE_LOBBY);
}

TEST_F(NetLobbyStatesTest, TheRoomsCharacterRestrictionFillsEverySlotsList) {
    // Sixteen records, their types 0 1 2 3 4 5 0 1 2 ...; the profile's playable list is 2, 7.
    std::vector<CCharaRecord> records(16);
    for (uint32_t i = 0; i < records.size(); ++i)
        records[i].charaType = uint8_t(i % 6);
    CGameProfile* profile = GetGameProfile();
    profile->CharaRecords = records.data();
    // Ids 12 to 15 have types 0 to 3 and would match restrictions 0, 1 and 2 if the count were
    // ignored. Type 0 must therefore give 0 and 6, without 12.
    profile->CharaCount = 12; // ids 12-15 have no record
    profile->SelectableCharaCount = 2;
    profile->SelectableCharaList[0] = 2;
    profile->SelectableCharaList[1] = 7;
    struct Row {
        uint32_t restriction;
        std::vector<uint8_t> ids;
    };
    // Restrictions 0 and 1 pick the types of the same number, and 2 picks types 2, 3 and 4
    // together. 3 and the out-of-range 200 both fall back to the profile's list.
    const Row rows[] = {
        {0, {0, 6}}, {1, {1, 7}}, {2, {2, 3, 4, 8, 9, 10}}, {3, {2, 7}}, {200, {2, 7}},
    };
    for (const Row& r : rows) {
        ScenePeer p;
        StartInLobby(p);
        lobby.restriction = r.restriction;
        // The raised battle flag takes the one pass below into the select, and the lists are
        // filled on that way.
        lobby.game = 1;
        {
            // The lock is held for this write only and released before the pass runs.
            NetLockHeld held(p.mode.tableLock);
            p.mode.table.rows[1].listPosition = 5; // past every list here but the widest
        }
        RunNetScenePass(&p.mode);
        ASSERT_EQ(p.State(), NET_STATE_SELECT) << r.restriction;
        const NetPlayerTable t = p.Table();
        for (uint8_t slot = 0; slot < NET_SLOTS; ++slot) {
            const NetPlayerRow& row = t.rows[slot];
            // Fatal on purpose: with a wrong count the loop below would compare entries that are
            // not part of the list.
            ASSERT_EQ(row.characterCount, r.ids.size()) << r.restriction << " slot " << int(slot);
            for (size_t i = 0; i < r.ids.size(); ++i)
                EXPECT_EQ(row.characters[i], r.ids[i]) << r.restriction << " slot " << int(slot);
        }
        // A position past the list is cut to the count itself, not to the last index: 5 becomes 2
        // in a list of two, and stays 5 in the list of six.
        EXPECT_EQ(t.rows[1].listPosition, r.ids.size() < 5 ? r.ids.size() : 5u) << r.restriction;
    }
}

TEST_F(NetLobbyStatesTest, BackToTheLobbyAHostReopensItsRoomAndAGuestOnlyLeavesTheSession) {
    for (uint32_t hosting : {1u, 0u}) {
        ScenePeer p;
        StartInLobby(p);
        lobby.hosting = hosting;
        lobby.game = 1;
        // The host has hosted and stopped before, as after a battle's start, so a hosting flag
        // seen after the pass can only come from the room being reopened.
        if (hosting) {
            ASSERT_TRUE(p.session.StartHosting("alice", port));
            p.session.StopHosting();
        }
        SetNetModeState(&p.mode, NET_STATE_BACK_TO_LOBBY, 3);
        EXPECT_EQ(RunNetScenePass(&p.mode), 0);
        EXPECT_EQ(p.State(), NET_STATE_LOBBY);
        EXPECT_EQ(p.Sub(), 0);
        // The flag went in as 1. Left raised, it would send the next lobby frame straight back to
        // the select.
        EXPECT_EQ(lobby.game, 0u);
        EXPECT_EQ(lobby.depth, 0);
        EXPECT_EQ((p.session.flags & NET_HOSTING) != 0, hosting != 0);
        // A host announces its room and sends the member list once each; a guest sends neither.
        EXPECT_EQ(lobby.waiting, int(hosting));
        EXPECT_EQ(lobby.memberLists, int(hosting));
    }
}

TEST_F(NetLobbyStatesTest, AGuestWhoseRoomHostLeavesComesBackToTheLobby) {
    ScenePeer host, guest;
    ASSERT_TRUE(host.Start("127.0.0.1"));
    ASSERT_TRUE(guest.Start("127.0.0.2"));
    peers = {&host, &guest};
    MeetInRoom(host, {&guest});
    // The guest's session is a lobby room's from here on.
    lobby.game = 1;
    // Set only after the meeting, so the loss of the host is what meets a mode with a lobby link,
    // and the guest goes back there.
    guest.mode.lobbyClient = &lobby.link;
    host.session.DisconnectAllPeers();
    peers = {&guest};
    // Waiting for an update as well as the state proves that the lobby really runs again after the
    // return.
    ASSERT_TRUE(PassUntil(guest, [&] { return guest.State() == NET_STATE_LOBBY && lobby.updates > 0; }));
    EXPECT_EQ(lobby.game, 0u);
    EXPECT_EQ(lobby.waiting, 0);
    // The guest's session has let go of the host, so no old peer is carried into the next room.
    EXPECT_EQ(guest.session.peers.GetFirst(), nullptr);
}
} // namespace
