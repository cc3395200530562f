// The lobby road between real games, each in a window of its own virtual display, and the real
// lobby server on loopback: logging in, rooms with and without a password, their members and
// chat, a full room, the server's loss, and a room's battle counted on its players' records.
// The sample lobby atlas gives every picture a cell of its own colour (its label's), so a
// screenshot tells the lobby's screens and messages apart by the colour where their picture lies.
#ifdef QZV_LOBBY_SERVER_PATH
#include "lobby_server_process.h"
#endif
#include "tests/support/net_fixture.h"
#include "tests/support/net_window_steps.h"
#include "tools/sample_content/lobby_content.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {
// The lobby's message numbers the tests meet.
enum : int {
    MSG_JOINING = 6,
    MSG_SERVER_REFUSED = 8,
    MSG_LOGIN_REFUSED = 13,
    MSG_NO_DETAILS = 15,
    MSG_ROOM_PASSWORD = 19,
    MSG_START_BATTLE = 24,
    MSG_LOBBY_MENU = 25,
    MSG_ROOM_MENU = 26,
};
const std::string kLobby = "scene=net state=lobby";
// The main lobby and the room scene taking keys themselves: no popup or message over them.
const std::string kMain = kLobby + " lobby=main !popup !msg", kRoom = kLobby + " lobby=room !popup !msg";
const std::string kMainLobby = kLobby + " lobby=main";

std::string Msg(int n) {
    return " msg=" + std::to_string(n);
}

// A message of the lobby's message box, by its strip's shade (the message's text names it) at
// the strip's two ends, clear of its text.
bool ShowsMessage(const XScreenshot& shot, const char* text) {
    return ShowsLobbyPicture(shot, LobbyPanelColour(text), 236, 304, 60, 40) &&
           ShowsLobbyPicture(shot, LobbyPanelColour(text), 728, 304, 60, 40);
}
// Pixels of another colour than the window's shade in the rectangle of the layout: the text
// drawn over it.
int InkOver(const XScreenshot& shot, const char* window, int x, int y, int w, int h) {
    const float scale = float(shot.height) / 768.0f;
    const uint32_t colour = LobbyPanelColour(window);
    int ink = 0;
    for (int py = int(y * scale); py < int((y + h) * scale) && py < shot.height; ++py)
        for (int px = int(x * scale); px < int((x + w) * scale) && px < shot.width; ++px)
            ink += Shows(shot.At(px, py), colour) ? 0 : 1;
    return ink;
}
// The room scene's picture where its letters and panels leave it bare, and the ink of a row of
// its member list (its name, over the picture's letters).
bool ShowsRoom(const XScreenshot& shot) {
    return ShowsLobbyPicture(shot, LobbyPanelColour("ROOM"), 16, 64, 992, 640);
}
int MemberInk(const XScreenshot& shot, int row) {
    return InkOver(shot, "ROOM", 828, 110 + 20 * row, 170, 20);
}
// The main lobby's picture below its users' column, clear of its letters and the chat column.
bool ShowsMainLobby(const XScreenshot& shot) {
    return ShowsLobbyPicture(shot, LobbyPanelColour("MAIN LOBBY"), 700, 600, 290, 90);
}

class WindowedLobbyTest : public ::testing::Test {
  protected:
    WindowedGame host, client;
    uint16_t port = 0, lobbyPort = 0;

    void SetUp() override {
        if (!XDisplayToolsInstalled())
            GTEST_SKIP() << "Xvfb, xdotool, xwd or xwininfo missing: run scripts/setup.sh";
        // Each game hosts its line test on a port of its own.
        port = PickNetPort();
        const uint16_t clientPort = PickNetPort();
        lobbyPort = PickNetPort();
        ASSERT_TRUE(port && clientPort && lobbyPort);
        ASSERT_TRUE(PrepareNetPlayer(&host, "alice", port)) << host.Failure();
        ASSERT_TRUE(PrepareNetPlayer(&client, "bob", clientPort)) << client.Failure();
    }
    void EnterLobby(WindowedGame& p) {
        ASSERT_TRUE(::EnterLobby(&p, {"QZV_LOBBY_SERVER=127.0.0.1:" + std::to_string(lobbyPort)}))
            << p.Failure();
    }
    // The alert that ends the lobby confirmed once it takes keys: the title menu comes back.
    static void ConfirmBackToTitle(WindowedGame& p, int message) {
        ASSERT_TRUE(p.PressWhen(kLobby + Msg(message) + " msg-ready=1", "z")) << p.Failure();
        ASSERT_TRUE(p.WaitInput("scene=title sub=menu step=2"))
            << "the lost lobby never gave the title menu back: " << p.Failure();
    }
};

TEST_F(WindowedLobbyTest, TheLobbyEntryOpensTheLobbyAndAnUnreachableServerLeadsBackToTheTitle) {
    EnterLobby(host);
    ASSERT_FALSE(HasFatalFailure());
    // Nobody listens on the lobby port: the connection's failure waits on its message until the
    // player confirms it, and the lobby then ends with the network scene.
    ASSERT_TRUE(host.WaitInput(kLobby + Msg(MSG_SERVER_REFUSED) + " msg-ready=1")) << host.Failure();
    EXPECT_TRUE(host.WaitShown("the refused connection's message", [](const XScreenshot& s) {
        return ShowsMessage(s, "THE SERVER REFUSED");
    })) << host.Failure();
    ASSERT_TRUE(HoldsFor([&] { return StateMatches(host.State(), kLobby + Msg(MSG_SERVER_REFUSED)); }, 1500))
        << "the message went away by itself: " << host.State();
    ConfirmBackToTitle(host, MSG_SERVER_REFUSED);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(host.Quit(), 0) << host.Failure();
}

#ifdef QZV_LOBBY_SERVER_PATH
// The real lobby server on loopback with its own database in the test's folder.
class WindowedLobbyServerTest : public WindowedLobbyTest {
  protected:
    LobbyServerProcess server;

    void SetUp() override {
        WindowedLobbyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(server.Start(host.folder.File("lobby.db")));
        lobbyPort = server.port;
    }
    static void TypeText(WindowedGame& p, const std::string& state, const char* text, bool password) {
        ASSERT_TRUE(TypeIntoLobbyField(&p, state, text, password)) << p.Failure();
    }
    static void LogIn(WindowedGame& p, const char* name, const char* password) {
        ASSERT_TRUE(LogInToLobby(&p, name, password)) << p.Failure();
    }
    // Both games logged in and on the main lobby.
    void BothInTheMainLobby() {
        for (WindowedGame* p : {&host, &client}) {
            EnterLobby(*p);
            if (HasFatalFailure()) return;
        }
        LogIn(host, "alice", "pw11");
        if (HasFatalFailure()) return;
        LogIn(client, "bob", "pw22");
        if (HasFatalFailure()) return;
        for (WindowedGame* p : {&host, &client}) {
            ASSERT_TRUE(p->WaitInput(kMain)) << "the main lobby never showed: " << p->Failure();
            EXPECT_TRUE(p->WaitShown("the main lobby", ShowsMainLobby)) << p->Failure();
        }
    }
    // The host opens the lobby menu, picks the new room and fills in the creation popup: the
    // name, the password (none when empty), then the confirm button; the host's room scene.
    void CreateRoom(const char* name, const char* password) {
        ASSERT_TRUE(host.PressWhen(kMain + " tab=0", "Return")) << host.Failure();
        ASSERT_TRUE(host.PressWhen(kMainLobby + Msg(MSG_LOBBY_MENU) + " msg-choice=0", "z"))
            << host.Failure();
        const std::string popup = kMainLobby + " !msg popup=room-create popup-row=";
        TypeText(host, popup + "0", name, false);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(host.Press("Return")) << host.Failure();
        ASSERT_TRUE(host.PressWhen(popup + "0 room-name=" + std::string(name), "Down")) << host.Failure();
        ASSERT_TRUE(host.PressWhen(popup + "1", "Down")) << host.Failure();
        ASSERT_TRUE(host.PressWhen(popup + "2", "Down")) << host.Failure();
        if (*password) {
            TypeText(host, popup + "3", password, true);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(host.Press("Return")) << host.Failure();
        }
        const std::string length = " room-password=" + std::to_string(strlen(password));
        ASSERT_TRUE(host.PressWhen(popup + "3" + length, "Down")) << host.Failure();
        ASSERT_TRUE(host.PressWhen(popup + "4", "Down")) << host.Failure();
        ASSERT_TRUE(host.PressWhen(popup + "5", "z")) << host.Failure();
        ASSERT_TRUE(host.WaitInput(kRoom + " members=1"))
            << "the host never reached its room: " << host.Failure();
        EXPECT_TRUE(host.WaitShown("the host's room", ShowsRoom)) << host.Failure();
    }
    // Until the room of p lists the members and shows a name in each of their rows.
    static bool WaitForMembers(WindowedGame& p, int members, int bareRow) {
        return p.WaitState(kRoom + " members=" + std::to_string(members)) &&
               p.WaitShown(std::to_string(members) + " members' names", [&](const XScreenshot& s) {
                   if (!ShowsRoom(s)) return false;
                   for (int row = 0; row < members; ++row)
                       if (MemberInk(s, row) < bareRow + 15) return false;
                   return true;
               });
    }
    // The room information's join button taken from its close row: the room scene.
    static void JoinFromInformation(WindowedGame& p) {
        const std::string info = kMainLobby + " !msg popup=room-information popup-row=";
        ASSERT_TRUE(p.PressWhen(info + "2", "Up")) << p.Failure();
        ASSERT_TRUE(p.PressWhen(info + "1", "z")) << p.Failure();
        ASSERT_TRUE(p.WaitInput(kRoom)) << "the joiner never reached the room: " << p.Failure();
    }
    // The numbers of a user's record as the user information shows them: the rows of the games
    // played, the wins, the losses and the draws, each the pixels where its number is drawn.
    struct RecordRows {
        std::vector<uint32_t> rows[4];
        bool operator==(const RecordRows&) const = default;
    };
    static RecordRows ReadRecordRows(const XScreenshot& shot) {
        RecordRows now;
        const float scale = float(shot.height) / 768.0f;
        for (int r = 0; r < 4; ++r)
            for (int py = int((414 + 32 * r) * scale); py < int((444 + 32 * r) * scale); ++py)
                for (int px = int(540 * scale); px < int(664 * scale); ++px)
                    now.rows[r].push_back(shot.At(px, py) & 0xFFFFFF);
        return now;
    }
    // Opens the user information of the room's member row (its first row, the host's, is 0),
    // reads its numbers once two screenshots in a row agree and closes it.
    static void ReadMemberRecord(WindowedGame& p, int row, RecordRows* out) {
        const std::string room = kRoom + " focus=1";
        for (int r = StoiOr0(StateWord(p.State(), "member")); r > row; --r)
            ASSERT_TRUE(p.PressWhen(room + " member=" + std::to_string(r), "Up")) << p.Failure();
        for (int r = StoiOr0(StateWord(p.State(), "member")); r < row; ++r)
            ASSERT_TRUE(p.PressWhen(room + " member=" + std::to_string(r), "Down")) << p.Failure();
        ASSERT_TRUE(p.PressWhen(room + " member=" + std::to_string(row), "z")) << p.Failure();
        // The details come from the server.
        ASSERT_TRUE(p.WaitInput(kLobby + " lobby=room !msg popup=user"))
            << "the user information never showed: " << p.Failure();
        RecordRows last;
        bool steady = false;
        for (int reads = 0; reads < 100 && !steady; ++reads) {
            XScreenshot shot;
            // Its window's shade below its rows, left of the host's removal button.
            ASSERT_TRUE(p.WaitShown(
                "the user information",
                [](const XScreenshot& s) {
                    return ShowsLobbyPicture(s, LobbyPanelColour("USER INFORMATION"), 276, 606, 128, 48);
                },
                &shot))
                << p.Failure();
            const RecordRows now = ReadRecordRows(shot);
            steady = reads > 0 && now == last;
            last = now;
        }
        ASSERT_TRUE(steady) << "the user information's numbers never held still";
        *out = last;
        ASSERT_TRUE(p.Press("z")) << p.Failure();
        ASSERT_TRUE(p.WaitInput(room + " member=" + std::to_string(row)))
            << "the user information never closed: " << p.Failure();
    }
    static int StoiOr0(const std::string& s) { return s.empty() ? 0 : std::stoi(s); }
    static size_t ChangedPixels(const RecordRows& a, const RecordRows& b, int r) {
        size_t n = 0;
        for (size_t i = 0; i < a.rows[r].size() && i < b.rows[r].size(); ++i)
            n += a.rows[r][i] != b.rows[r][i];
        return n;
    }
    void QuitBoth() {
        for (WindowedGame* p : {&host, &client}) {
            ASSERT_TRUE(p->game.Running()) << p->Failure();
            EXPECT_EQ(p->Quit(), 0) << p->Failure();
        }
    }
};

TEST_F(WindowedLobbyServerTest,
       BothLogInAWrongPasswordIsRefusedAndTheServerKilledSendsBothToTheLostConnection) {
    BothInTheMainLobby();
    ASSERT_FALSE(HasFatalFailure());
    // A third game under a name that has an account, with another password: refused.
    WindowedGame third;
    ASSERT_TRUE(PrepareNetPlayer(&third, "carol", PickNetPort())) << third.Failure();
    EnterLobby(third);
    ASSERT_FALSE(HasFatalFailure());
    LogIn(third, "alice", "wrong");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(third.WaitInput(kLobby + Msg(MSG_LOGIN_REFUSED) + " msg-ready=1"))
        << "the wrong password was not refused: " << third.Failure();
    EXPECT_TRUE(third.WaitShown("its message", [](const XScreenshot& s) {
        return ShowsMessage(s, "LOGIN REFUSED");
    })) << third.Failure();
    EXPECT_EQ(third.Quit(), 0) << third.Failure();
    // The server killed outright: both logged-in games tell their player the connection is
    // lost, and confirming it leaves the lobby for the title.
    kill(server.pid, SIGKILL);
    server.Stop();
    for (WindowedGame* p : {&host, &client}) {
        EXPECT_TRUE(p->WaitInput(kLobby + Msg(MSG_SERVER_REFUSED) + " msg-ready=1"))
            << "no lost-connection message: " << p->Failure();
        EXPECT_TRUE(p->WaitShown("its message", [](const XScreenshot& s) {
            return ShowsMessage(s, "THE SERVER REFUSED");
        })) << p->Failure();
        ConfirmBackToTitle(*p, MSG_SERVER_REFUSED);
        ASSERT_FALSE(HasFatalFailure());
    }
    QuitBoth();
}

TEST_F(WindowedLobbyServerTest, ARoomWithAPasswordIsJoinedThroughItsInformationAndItsMembersChat) {
    BothInTheMainLobby();
    ASSERT_FALSE(HasFatalFailure());
    CreateRoom("den", "pw5");
    ASSERT_FALSE(HasFatalFailure());
    // The host alone: its name in the first row of its member list, the second row bare.
    XScreenshot shot;
    ASSERT_TRUE(host.Screenshot(&shot)) << host.Failure();
    const int bareRow = MemberInk(shot, 1);
    // The room reaches the other game's room list with its lock mark; choosing it asks for its
    // password.
    ASSERT_TRUE(client.WaitInput(kMain + " rooms=1 room-cursor=0"))
        << "the room was never listed: " << client.Failure();
    EXPECT_TRUE(client.WaitShown("the room's lock mark", [](const XScreenshot& s) {
        return ShowsLobbyPicture(s, LobbyMarkColour(), 32, 110, 20, 20);
    })) << client.Failure();
    ASSERT_TRUE(client.Press("z")) << client.Failure();
    // A wrong password: the server refuses the room's details.
    TypeText(client, kMainLobby + Msg(MSG_ROOM_PASSWORD), "bad", true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(client.Press("Return")) << client.Failure();
    ASSERT_TRUE(client.WaitInput(kMainLobby + Msg(MSG_NO_DETAILS) + " msg-ready=1"))
        << "a wrong password was let in: " << client.Failure();
    EXPECT_TRUE(client.WaitShown("its message", [](const XScreenshot& s) {
        return ShowsMessage(s, "NO DETAILS");
    })) << client.Failure();
    ASSERT_TRUE(client.Press("z")) << client.Failure();
    // The right password opens the room's information; its join button enters the room.
    ASSERT_TRUE(client.PressWhen(kMain + " rooms=1 room-cursor=0", "z")) << client.Failure();
    TypeText(client, kMainLobby + Msg(MSG_ROOM_PASSWORD), "pw5", true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(client.Press("Return")) << client.Failure();
    ASSERT_TRUE(client.WaitInput(kMainLobby + " !msg popup=room-information"))
        << "the right password gave no room information: " << client.Failure();
    EXPECT_TRUE(client.WaitShown("the room information", [](const XScreenshot& s) {
        return ShowsLobbyPicture(s, LobbyPanelColour("ROOM INFORMATION"), 212, 184, 600, 400);
    })) << client.Failure();
    JoinFromInformation(client);
    ASSERT_FALSE(HasFatalFailure());
    // Both rooms list both players.
    for (WindowedGame* p : {&host, &client})
        EXPECT_TRUE(WaitForMembers(*p, 2, bareRow)) << "a room list missed a member: " << p->Failure();
    // A line typed in the host's chat shows in both rooms' chat.
    int before[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE((i ? client : host).Screenshot(&shot));
        before[i] = InkOver(shot, "ROOM", 40, 108, 440, 480);
    }
    const std::string room = kRoom + " members=2";
    ASSERT_TRUE(host.PressWhen(room + " focus=1", "Left"))
        << host.Failure(); // from the member list to the chat line
    TypeText(host, room + " focus=0 chat=0", "hello", false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(host.Press("Return")) << host.Failure();
    for (int i = 0; i < 2; ++i) {
        WindowedGame& p = i ? client : host;
        EXPECT_TRUE(p.WaitState(room + " chat=1"))
            << (i ? "the joiner" : "the host") << " never had the chat line: " << p.Failure();
        EXPECT_TRUE(p.WaitShown("the chat line", [&](const XScreenshot& s) {
            return ShowsRoom(s) && InkOver(s, "ROOM", 40, 108, 440, 480) >= before[i] + 40;
        })) << p.Failure();
    }
    QuitBoth();
}

// Lobby users the test speaks for over the lobby protocol: they log in, find a room by its
// name and join it. While they wait in it a thread answers the server's keep-alives for them,
// so that the server keeps them in the room however long the games take.
class ScriptedLobbyUsers {
  public:
    ~ScriptedLobbyUsers() {
        {
            std::lock_guard<std::mutex> held(lock_);
            stop_ = true;
        }
        if (keeper_.joinable()) keeper_.join();
    }
    // Logs a new user in; false when the server does not take it.
    bool LogIn(uint16_t port, const std::string& name) {
        auto user = std::make_unique<BareLobbyClient>();
        if (!user->Connect(port) || !user->LogIn(name.c_str(), "pw", 15000)) return false;
        std::lock_guard<std::mutex> held(lock_);
        users_.push_back(std::move(user));
        if (!keeper_.joinable()) keeper_ = std::thread([this] { Keep(); });
        return true;
    }
    // User i asks to join the room of that name; the server's answer code (0 when none came).
    int Join(size_t i, const char* roomName) {
        std::lock_guard<std::mutex> held(lock_);
        BareLobbyClient& user = *users_.at(i);
        // What the server sent before the answer to a details request of no room is read.
        ServerFrame f;
        if (!user.Send(1009, TestU32(0))) return 0;
        for (int frames = 0; frames < 200 && user.Read(&f) && f.kind != 1009; ++frames)
            Note(f);
        const auto room = rooms_.find(roomName);
        if (room == rooms_.end()) return 0;
        std::vector<uint8_t> request = TestU32(room->second);
        request.resize(41, 0);
        if (!user.Send(1005, request) || !user.ReadUntil(1005, &f)) return 0;
        return f.code;
    }

  private:
    // Keeps the rooms' ids by their names from the room entries.
    void Note(const ServerFrame& f) {
        if (f.kind != 1011 && f.kind != 1002 && f.kind != 1008) return;
        for (size_t at = 0; at + 37 <= f.payload.size(); at += 37) {
            uint32_t id;
            memcpy(&id, &f.payload[at], 4);
            rooms_[std::string(reinterpret_cast<const char*>(&f.payload[at + 4]),
                               strnlen(reinterpret_cast<const char*>(&f.payload[at + 4]), 25))] = id;
        }
    }
    // Once a second: what the server sent is read and a keep-alive answered.
    void Keep() {
        std::unique_lock<std::mutex> held(lock_);
        while (!stop_) {
            for (auto& user : users_) {
                ServerFrame f;
                while (user->Read(&f, 0))
                    Note(f);
                user->Send(1024, {});
            }
            stopped_.wait_for(held, std::chrono::seconds(1), [this] { return stop_; });
        }
    }
    std::map<std::string, uint32_t> rooms_;
    std::mutex lock_;
    std::condition_variable stopped_;
    std::vector<std::unique_ptr<BareLobbyClient>> users_;
    std::thread keeper_;
    bool stop_ = false;
};

TEST_F(WindowedLobbyServerTest, AFullRoomRefusesTheJoinWithItsMessageAndTheLobbyStaysOpen) {
    BothInTheMainLobby();
    ASSERT_FALSE(HasFatalFailure());
    CreateRoom("den", "");
    ASSERT_FALSE(HasFatalFailure());
    // Three users of the test's own log in; two take the room's second and third places.
    ScriptedLobbyUsers users;
    for (const char* name : {"sam", "tom", "ugo"})
        ASSERT_TRUE(users.LogIn(lobbyPort, name)) << name << " was not let in";
    for (size_t i = 0; i < 2; ++i)
        ASSERT_EQ(users.Join(i, "den"), 1) << "a place of the room was refused";
    // With one place left the room's information offers its join button.
    const std::string info = kMainLobby + " !msg popup=room-information";
    ASSERT_TRUE(client.PressWhen(kMain + " rooms=1 room-cursor=0", "z")) << client.Failure();
    ASSERT_TRUE(client.WaitInput(info + " popup-row=2"))
        << "the room's information never showed: " << client.Failure();
    EXPECT_TRUE(client.WaitShown("its join button",
                                 [](const XScreenshot& s) {
                                     return ShowsLobbyPicture(s, LobbyButtonColour(false), 522, 604, 240, 44);
                                 }))
        << "a room with a place had no join: " << client.Failure();
    // The last place goes while the player looks: the join asked for is refused with its
    // message, and confirming it leaves the player on the main lobby.
    ASSERT_EQ(users.Join(2, "den"), 1) << "the room's last place was refused";
    ASSERT_TRUE(client.PressWhen(info + " popup-row=2", "Up")) << client.Failure();
    ASSERT_TRUE(client.PressWhen(info + " popup-row=1", "z")) << client.Failure();
    ASSERT_TRUE(client.WaitInput(kMainLobby + Msg(MSG_NO_DETAILS) + " msg-ready=1"))
        << "the full room let the player in: " << client.Failure();
    EXPECT_TRUE(client.WaitShown("its message", [](const XScreenshot& s) {
        return ShowsMessage(s, "NO DETAILS");
    })) << client.Failure();
    ASSERT_TRUE(client.Press("z")) << client.Failure();
    ASSERT_TRUE(client.WaitInput(kMain + " rooms=1 room-cursor=0"))
        << "the main lobby did not come back: " << client.Failure();
    EXPECT_TRUE(client.WaitShown("the main lobby", ShowsMainLobby)) << client.Failure();
    // Asked again, the room's information shows the full room without its join button; its
    // button only closes it, without a message.
    const size_t mark = client.Mark();
    ASSERT_TRUE(client.Press("z")) << client.Failure();
    ASSERT_TRUE(client.WaitInput(info + " popup-row=2")) << client.Failure();
    EXPECT_TRUE(client.WaitShown("the full room's information without its join button", [](const XScreenshot&
                                                                                               s) {
        return ShowsLobbyPicture(s, LobbyPanelColour("ROOM INFORMATION"), 212, 184, 600, 400) &&
               !ShowsLobbyPicture(s, LobbyButtonColour(false), 522, 604, 240, 44);
    })) << client.Failure();
    ASSERT_TRUE(client.Press("Up")) << client.Failure();
    ASSERT_TRUE(client.WaitInput(info)) << client.Failure();
    ASSERT_TRUE(client.Press("z")) << client.Failure();
    ASSERT_TRUE(client.WaitInput(kMain + " rooms=1 room-cursor=0"))
        << "the main lobby did not come back: " << client.Failure();
    EXPECT_TRUE(client.WaitShown("the main lobby", ShowsMainLobby)) << client.Failure();
    for (size_t i = mark; i < client.log.Lines().size(); ++i)
        EXPECT_FALSE(StateMatches(client.log.Lines()[i], "state" + Msg(MSG_JOINING)))
            << "the full room was joined";
    // The host's room stays its own: it still shows the room scene.
    EXPECT_TRUE(StateMatches(host.State(), kRoom)) << host.Failure();
    EXPECT_TRUE(host.WaitShown("its room", ShowsRoom)) << host.Failure();
    QuitBoth();
}

TEST_F(WindowedLobbyServerTest, ARoomsBattleToItsEndBringsBothBackToTheRoomWithTheResultCounted) {
    // One health point each and a computer opponent: the first hit on a fighter takes it out.
    for (WindowedGame* p : {&host, &client}) {
        ASSERT_TRUE(SetSampleHealth(p->folder, 1));
        ASSERT_TRUE(MarkBattleTextures(p));
    }
    BothInTheMainLobby();
    ASSERT_FALSE(HasFatalFailure());
    CreateRoom("den", "");
    ASSERT_FALSE(HasFatalFailure());
    XScreenshot shot;
    ASSERT_TRUE(host.Screenshot(&shot)) << host.Failure();
    const int bareRow = MemberInk(shot, 1);
    ASSERT_TRUE(client.PressWhen(kMain + " rooms=1 room-cursor=0", "z")) << client.Failure();
    JoinFromInformation(client);
    ASSERT_FALSE(HasFatalFailure());
    for (WindowedGame* p : {&host, &client})
        ASSERT_TRUE(WaitForMembers(*p, 2, bareRow)) << "a room list missed the joiner: " << p->Failure();
    // Each player's own record before the battle, as its user information shows it.
    RecordRows before[2], after[2];
    ReadMemberRecord(host, 0, &before[0]);
    ASSERT_FALSE(HasFatalFailure()) << "the host";
    ReadMemberRecord(client, 1, &before[1]);
    ASSERT_FALSE(HasFatalFailure()) << "the joiner";
    // The host starts the room's battle from its room menu and says yes (left from no).
    const std::string room = kLobby + " lobby=room members=2";
    ASSERT_TRUE(host.PressWhen(kRoom + " members=2", "Return")) << host.Failure();
    ASSERT_TRUE(host.PressWhen(room + Msg(MSG_ROOM_MENU) + " msg-choice=0", "z")) << host.Failure();
    ASSERT_TRUE(host.PressWhen(room + Msg(MSG_START_BATTLE) + " msg-choice=0", "Left")) << host.Failure();
    ASSERT_TRUE(host.PressWhen(room + Msg(MSG_START_BATTLE) + " msg-choice=1", "z")) << host.Failure();
    for (WindowedGame* p : {&host, &client}) {
        ASSERT_TRUE(p->WaitInput("scene=net state=select sub=1")) << p->Failure();
        EXPECT_TRUE(p->WaitShown("the character select", ShowsSelectPage)) << p->Failure();
    }
    ASSERT_TRUE(AddComputerOpponent(&host)) << host.Failure();
    std::string why;
    ASSERT_TRUE(PlayFromSelect(&host, {&client}, &why)) << why;
    ASSERT_TRUE(PlayToTheEnd(&host, {&client}, &why)) << why;
    // The menu's second row goes back to the room, and both games show it with both members.
    ASSERT_TRUE(ChooseAfterBattleRow(&host, 1, &why)) << why;
    for (WindowedGame* p : {&host, &client})
        EXPECT_TRUE(WaitForMembers(*p, 2, bareRow))
            << "a room came back without its members: " << p->Failure();
    // The battle counted on each record the server keeps: one more game, and one more of
    // exactly one of the wins, the losses and the draws.
    ReadMemberRecord(host, 0, &after[0]);
    ASSERT_FALSE(HasFatalFailure()) << "after, the host";
    ReadMemberRecord(client, 1, &after[1]);
    ASSERT_FALSE(HasFatalFailure()) << "after, the joiner";
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(ChangedPixels(before[i], after[i], 0), 8u) << (i ? "the joiner" : "the host") << "'s games";
        int changed = 0;
        for (int r = 1; r < 4; ++r)
            changed += ChangedPixels(before[i], after[i], r) > 8 ? 1 : 0;
        EXPECT_EQ(changed, 1) << (i ? "the joiner" : "the host") << "'s wins, losses and draws";
    }
    QuitBoth();
}
#endif
} // namespace
