// The network scene between real games on one machine, each in a window of its own virtual
// display and on loopback: a room joined by its typed address, the host's leaving, and whole
// battles with their ends. The menus' sheet is one plain colour, so the players' names in the
// waiting room show as the only other colours in their rows.
#include "tests/support/net_fixture.h"
#include "tests/support/net_window_steps.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {
// Pixels of another colour than the window's in the name column of the slot's row: its name.
int RoomNameInk(const XScreenshot& shot, int slot) {
    const int top = int((124 + 32 * slot) * 0.625f), bottom = top + 20;
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 76; x < 300; ++x)
            ink += Shows(shot.At(x, y), kNetSheetColour) ? 0 : 1;
    return ink;
}
// The room's lowest window (52, 364 .. 972, 692) fills the middle of the screen.
bool ShowsRoom(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(400, 350), kNetSheetColour) &&
           Shows(shot.At(550, 400), kNetSheetColour);
}
// The kind of the slot's row in a state's words: 0 empty, 1 own, 2 remote, 3 computer.
char RowKind(const std::string& state, int slot) {
    const std::string rows = StateWord(state, "rows");
    return rows.size() > size_t(2 * slot) ? rows[2 * slot] : '?';
}

size_t DifferingPixels(const XScreenshot& a, const XScreenshot& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i)
        n += ((a.argb[i] ^ b.argb[i]) & 0xFFFFFF) != 0;
    return n;
}

class WindowedNetTest : public ::testing::Test {
  protected:
    WindowedGame host, client;
    uint16_t port = 0;

    void SetUp() override {
        if (!XDisplayToolsInstalled())
            GTEST_SKIP() << "Xvfb, xdotool, xwd or xwininfo missing: run scripts/setup.sh";
        // The players on a port of their own (tests run side by side), each with a name to show.
        port = PickNetPort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(PrepareNetPlayer(&host, "alice", port)) << host.Failure();
        ASSERT_TRUE(PrepareNetPlayer(&client, "bob", port)) << client.Failure();
    }
    // The road menu's direct connection, taking keys on its first item (the role).
    static void EnterDirectMenu(WindowedGame& p) {
        ASSERT_TRUE(EnterRoadMenu(&p)) << p.Failure();
        ASSERT_TRUE(p.Press("z")) << p.Failure();
        ASSERT_TRUE(p.WaitInput("scene=net state=connect sub=1 cursor=0")) << p.Failure();
    }
    // The host: its role, then the name item (hosting skips the address) and start.
    void HostRoom() {
        EnterDirectMenu(host);
        if (HasFatalFailure()) return;
        const std::string menu = "scene=net state=connect sub=1 entry=0 ";
        ASSERT_TRUE(host.Press("Left")) << host.Failure();
        ASSERT_TRUE(host.PressWhen(menu + "cursor=0 host=1", "Down")) << host.Failure();
        ASSERT_TRUE(host.PressWhen(menu + "cursor=3 host=1", "Down")) << host.Failure();
        ASSERT_TRUE(host.PressWhen(menu + "cursor=4 host=1", "z")) << host.Failure();
        ASSERT_TRUE(host.WaitInput("scene=net state=room sub=1 slot=0")) << host.Failure();
    }
    // A client types 127.0.0.1 digit by digit into the address and starts.
    static void JoinRoom(WindowedGame& p) {
        EnterDirectMenu(p);
        if (::testing::Test::HasFatalFailure()) return;
        const std::string menu = "scene=net state=connect sub=1 entry=0 host=0 ";
        ASSERT_TRUE(p.Press("Down")) << p.Failure();
        ASSERT_TRUE(p.WaitInput(menu + "cursor=1 row=0")) << p.Failure();
        ASSERT_TRUE(p.Type("127000000001")) << p.Failure();
        ASSERT_TRUE(p.WaitInput(menu + "cursor=1 addr=127.0.0.1")) << p.Failure();
        for (int item = 1; item < 4; ++item)
            ASSERT_TRUE(p.PressWhen(menu + "cursor=" + std::to_string(item), "Down")) << p.Failure();
        ASSERT_TRUE(p.PressWhen(menu + "cursor=4", "z")) << p.Failure();
        ASSERT_TRUE(p.WaitInput("scene=net state=room sub=1")) << p.Failure();
    }
    // Until the room of p lists a player in the slot (or none), and shows its name there (or
    // none).
    static bool WaitForRow(WindowedGame& p, int slot, bool shown) {
        return p.WaitFor(std::string("slot ") + std::to_string(slot) + (shown ? " taken" : " free"),
                         [&](const std::string& s) {
                             return StateMatches(s, "scene=net state=room") &&
                                    (RowKind(s, slot) != '0') == shown;
                         }) &&
               p.WaitShown(shown ? "the player's name in its row" : "the row without a name",
                           [&](const XScreenshot& shot) {
                               return ShowsRoom(shot) && (RoomNameInk(shot, slot) > 15) == shown;
                           });
    }
};

TEST_F(WindowedNetTest, AClientJoinsByTypingTheAddressAndLeavesTheHostsRoomWhenKilled) {
    HostRoom();
    ASSERT_FALSE(HasFatalFailure());
    JoinRoom(client);
    ASSERT_FALSE(HasFatalFailure());
    // Both rooms list both players: the host in slot 0, the client in slot 1.
    EXPECT_TRUE(WaitForRow(host, 1, true)) << "the host's room: " << host.Failure();
    EXPECT_TRUE(WaitForRow(client, 0, true)) << "the client's room: " << client.Failure();
    EXPECT_TRUE(WaitForRow(client, 1, true)) << "the client's room: " << client.Failure();
    // A client killed outright: the host's room frees its slot.
    client.game.Signal(SIGKILL);
    client.game.WaitExit(kWindowWaitMs);
    EXPECT_TRUE(WaitForRow(host, 1, false)) << "the killed client's row stayed: " << host.Failure();
    EXPECT_EQ(host.Quit(), 0) << host.Failure();
}

TEST_F(WindowedNetTest, TheHostQuittingSendsTheClientBackToTheTitle) {
    HostRoom();
    ASSERT_FALSE(HasFatalFailure());
    JoinRoom(client);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForRow(client, 0, true)) << client.Failure();
    EXPECT_EQ(host.Quit(), 0) << host.Failure();
    // The client's scene ends at once (no text to confirm): the title menu comes back.
    EXPECT_TRUE(client.WaitInput("scene=title sub=menu step=2"))
        << "the client stayed in the network scene: " << client.Failure();
    EXPECT_EQ(client.Quit(), 0) << client.Failure();
}

// A whole network battle between real games: everybody ready in the select, the host's start,
// the battle drawn by every game from its own view, a client killed, the host leaving, and a
// battle to its end.
class WindowedNetBattleTest : public WindowedNetTest {
  protected:
    WindowedGame third;

    void SetUp() override {
        WindowedNetTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(PrepareNetPlayer(&third, "carol", port)) << third.Failure();
        for (WindowedGame* p : {&host, &client, &third})
            ASSERT_TRUE(MarkBattleTextures(p));
    }
    // The host and its clients meet in the room (the clients one after the other).
    void MeetInRoom(const std::vector<WindowedGame*>& clients) {
        HostRoom();
        if (HasFatalFailure()) return;
        int slot = 1;
        for (WindowedGame* c : clients) {
            JoinRoom(*c);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(WaitForRow(host, slot++, true))
                << "the host's room never showed a client: " << host.Failure();
        }
    }
    // From the waiting room: the host opens the select; every game shows it.
    void OpenSelect(const std::vector<WindowedGame*>& clients) {
        const std::string room = "scene=net state=room sub=1 players=" + std::to_string(clients.size() + 1);
        ASSERT_TRUE(host.PressWhen(room + " cursor=0", "Down")) << host.Failure();
        ASSERT_TRUE(host.PressWhen(room + " cursor=1", "z")) << host.Failure();
        std::vector<WindowedGame*> all{&host};
        all.insert(all.end(), clients.begin(), clients.end());
        for (WindowedGame* p : all) {
            ASSERT_TRUE(p->WaitInput("scene=net state=select sub=1")) << p->Failure();
            EXPECT_TRUE(p->WaitShown("the character select", ShowsSelectPage)) << p->Failure();
        }
    }
    void StartNetBattle(const std::vector<WindowedGame*>& clients) {
        OpenSelect(clients);
        if (HasFatalFailure()) return;
        std::string why;
        ASSERT_TRUE(PlayFromSelect(&host, clients, &why)) << why;
    }
    // Every game keeps drawing the battle while its player runs about (nobody shoots, so the
    // battle goes on); each client's view differs from the host's (its own view).
    void FightAWhile(const std::vector<WindowedGame*>& clients, int rounds) {
        static const char* const kKeys[] = {"Left", "Up", "Right", "Down"};
        std::vector<WindowedGame*> all{&host};
        all.insert(all.end(), clients.begin(), clients.end());
        for (int r = 0; r < rounds; ++r)
            for (WindowedGame* p : all)
                ASSERT_TRUE(p->Hold(kKeys[r % 4], 300)) << p->Failure();
        XScreenshot hostView, clientView;
        ASSERT_TRUE(host.WaitShown("the battle's world", ShowsBattleWorld, &hostView)) << host.Failure();
        for (WindowedGame* c : clients) {
            ASSERT_TRUE(StateMatches(c->State(), "scene=net state=battle"))
                << "a client left the battle: " << c->Failure() << "\nthe host: " << host.Failure();
            ASSERT_TRUE(c->WaitShown("the battle's world", ShowsBattleWorld, &clientView)) << c->Failure();
            EXPECT_GT(DifferingPixels(hostView, clientView), hostView.argb.size() / 20)
                << "the client sees the host's view";
        }
    }
    void StopAll(const std::vector<WindowedGame*>& players) {
        for (WindowedGame* p : players) {
            if (!p->game.Running()) continue;
            EXPECT_EQ(p->Quit(), 0) << p->Failure();
        }
    }
};

TEST_F(WindowedNetBattleTest, ThreeGamesFightFromTheirOwnViewsAndAKilledClientLeavesTheOthersPlaying) {
    MeetInRoom({&client, &third});
    ASSERT_FALSE(HasFatalFailure());
    StartNetBattle({&client, &third});
    ASSERT_FALSE(HasFatalFailure());
    FightAWhile({&client, &third}, 6);
    ASSERT_FALSE(HasFatalFailure());
    // A client killed outright mid-battle: the host frees its slot, the others play on.
    third.game.Signal(SIGKILL);
    third.game.WaitExit(kWindowWaitMs);
    ASSERT_TRUE(host.WaitFor("the killed client's slot freed", [](const std::string& s) {
        return RowKind(s, 2) == '0';
    })) << host.Failure();
    FightAWhile({&client}, 6);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(host.game.Running()) << host.Failure();
    ASSERT_TRUE(client.game.Running()) << client.Failure();
    StopAll({&host, &client});
}

TEST_F(WindowedNetBattleTest,
       ABattleAgainstTheComputerEndsWithTheResultEverywhereAndTheHostsMenuLeadsAllToTheSelect) {
    // One health point each: the first hit on a fighter takes it out, so the computer's shots
    // or the players' end the battle soon.
    for (WindowedGame* p : {&host, &client})
        ASSERT_TRUE(SetSampleHealth(p->folder, 1));
    MeetInRoom({&client});
    ASSERT_FALSE(HasFatalFailure());
    OpenSelect({&client});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(AddComputerOpponent(&host)) << host.Failure();
    std::string why;
    ASSERT_TRUE(PlayFromSelect(&host, {&client}, &why)) << why;
    ASSERT_TRUE(PlayToTheEnd(&host, {&client}, &why)) << why;
    // The third row, the character select again: the host's choice takes the client along.
    ASSERT_TRUE(ChooseAfterBattleRow(&host, 2, &why)) << why;
    for (WindowedGame* p : {&host, &client}) {
        EXPECT_TRUE(p->WaitInput("scene=net state=select sub=1")) << p->Failure();
        EXPECT_TRUE(p->WaitShown("the character select again", ShowsSelectPage)) << p->Failure();
    }
    StopAll({&host, &client});
}

TEST_F(WindowedNetBattleTest, TheHostQuittingMidBattleSendsEveryClientToItsFailureScreen) {
    MeetInRoom({&client, &third});
    ASSERT_FALSE(HasFatalFailure());
    StartNetBattle({&client, &third});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(host.Quit(), 0) << host.Failure();
    // Leaving without a text ends the client's scene at once: the title menu comes back.
    for (WindowedGame* c : {&client, &third})
        EXPECT_TRUE(c->WaitInput("scene=title sub=menu step=2"))
            << "a client stayed in the battle: " << c->Failure();
    StopAll({&client, &third});
}
} // namespace
