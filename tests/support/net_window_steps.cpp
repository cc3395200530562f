// The network scene's steps between windowed games.
#include "tests/support/net_window_steps.h"
#include "tools/sample_content/lobby_content.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {
// Adds the game's own failure text to *why and returns false, so that a step can report and leave
// in one statement.
bool Fails(WindowedGame* p, const char* who, std::string* why) {
    *why += std::string(who) + ": " + p->Failure() + "\n";
    return false;
}

// Whether the state's row of the slot shows its ready word.
bool RowReady(const std::string& state, uint32_t slot) {
    const std::string rows = StateWord(state, "rows");
    // The word has two characters a slot, the second being the ready mark. Slot 2 is read at index
    // 5, so the word needs at least six characters; a shorter one counts as not ready.
    return rows.size() > 2 * slot + 1 && rows[2 * slot + 1] == '+';
}

// The result caption (won, lost or drawn) over the middle of the view.
bool ShowsResult(const XScreenshot& shot) {
    // Both points must have the colour, so a single stray pixel does not pass for a caption. The
    // width test comes first because the points are fixed pixels of a view at least 640 wide.
    return shot.width >= 640 && Shows(shot.At(320, 240), kResultColour) &&
           Shows(shot.At(300, 230), kResultColour);
}
// The host's after-battle menu: its window in the middle, the labels of its first and third
// rows (the same battle, the select).
bool ShowsAfterBattleMenu(const XScreenshot& shot) {
    // The point at (200, 240) lies left of the window and must not have the menu's colour, so a
    // view filled with that colour is refused.
    return shot.width >= 640 && Shows(shot.At(320, 205), kMenuColour) &&
           Shows(shot.At(320, 252), kMenuColour) && !Shows(shot.At(200, 240), kMenuColour);
}
} // namespace

bool PrepareNetPlayer(WindowedGame* p, const char* name, uint16_t port) {
    if (!p->Prepare()) return false;
    if (!UseMarkedTextures(p->folder, {{"Texture\\Battle\\Select_07.dds", kNetSheetColour},
                                       {"Texture\\Battle\\Select_01.dds", kBackdropColour}}))
        return false;
    return WriteSettings(p->folder, [&](tag_KLDGAMECONFIG* file) {
        // A name longer than the field is cut to fit and still ends in a zero byte.
        snprintf(file->PlayerName, sizeof file->PlayerName, "%s", name);
        file->NetworkPort = port;
    });
}

bool MarkBattleTextures(WindowedGame* p) {
    // The console's sheet gets one plain colour, then three rectangles in the result colour and
    // two in the menu colour. ShowsResult and ShowsAfterBattleMenu look for these two colours, so
    // changing a rectangle here can break them.
    return UseMarkedTextures(p->folder, {{"Texture\\Battle\\Select_04.dds", kSlotsColour}}) &&
           UseMarkedTextures(p->folder, {{"Texture\\Battle\\Console_01.dds", kConsoleColour}},
                             "Data/GameData.gdp",
                             {{96, 808, 384, 934, kResultColour},
                              {520, 560, 832, 672, kResultColour},
                              {384, 680, 784, 808, kResultColour},
                              {648, 512, 992, 552, kMenuColour},
                              {832, 608, 992, 680, kMenuColour}});
}

bool EnterRoadMenu(WindowedGame* p, const std::vector<std::string>& env) {
    return p->Start(env) && p->EnterTitleMenu() && p->ChooseTitleEntry(3) &&
           p->WaitInput("scene=net state=road sub=1 cursor=0");
}

// The state word alone says that the lobby is entered; the last wait also wants its backdrop
// across the top 200 rows of the layout, so the picture has really been drawn.
bool EnterLobby(WindowedGame* p, const std::vector<std::string>& env) {
    return EnterRoadMenu(p, env) && p->Press("Down") &&
           p->PressWhen("scene=net state=road sub=1 cursor=1", "z") &&
           p->WaitState("scene=net state=lobby") && p->WaitShown("the lobby", [](const XScreenshot& s) {
               return ShowsLobbyPicture(s, LobbyBackdropColour(), 0, 0, 1024, 200);
           });
}

bool TypeIntoLobbyField(WindowedGame* p, const std::string& state, const char* text, bool password) {
    // For the text "bob" the state must end up with " typed=3 text=bob", for a password of that
    // length just with " typed=3". Waiting for typed=0 first keeps left-over characters out of the
    // count.
    const std::string typed = " typed=" + std::to_string(strlen(text));
    return p->WaitInput(state + " field=1 typed=0") && p->Type(text) &&
           p->WaitState(state + typed + (password ? "" : std::string(" text=") + text));
}

bool LogInToLobby(WindowedGame* p, const char* name, const char* password) {
    // Return empties the field and moves the text into login-name or login-password, so each Down
    // waits for typed=0 together with the committed value. The password is compared by its length,
    // as the state does not show its text.
    const std::string login = "scene=net state=lobby lobby=login !msg";
    const std::string length = std::to_string(strlen(password));
    return p->WaitInput(login + " row=0") &&
           p->WaitShown("the login screen",
                        [](const XScreenshot& s) {
                            return ShowsLobbyPicture(s, LobbyPanelColour("LOGIN"), 212, 234, 600, 300);
                        }) &&
           TypeIntoLobbyField(p, login + " row=0", name, false) && p->Press("Return") &&
           p->PressWhen(login + " row=0 typed=0 login-name=" + std::string(name), "Down") &&
           TypeIntoLobbyField(p, login + " row=1", password, true) && p->Press("Return") &&
           p->PressWhen(login + " row=1 typed=0 login-password=" + length, "Down") &&
           p->PressWhen(login + " row=2", "z");
}

bool ShowsLobbyPicture(const XScreenshot& shot, uint32_t colour, int x, int y, int w, int h) {
    // The layout is scaled by the height alone. In a view 480 high the factor is 0.625, so the
    // layout point (312, 309) is looked up at (195, 193).
    const float scale = float(shot.height) / 768.0f;
    int hits = 0, points = 0;
    // Five columns by three rows of points, all inside the rectangle and off its edges.
    for (int gy = 1; gy < 4; ++gy)
        for (int gx = 1; gx < 6; ++gx, ++points) {
            const int px = int((x + w * gx / 6) * scale), py = int((y + h * gy / 4) * scale);
            // A point outside the shot still counts in points, so a rectangle that is mostly cut
            // off fails.
            if (px < shot.width && py < shot.height && Shows(shot.At(px, py), colour)) ++hits;
        }
    // At least half of the 15 points, which means 8, must have the colour; text may cover the
    // other 7.
    return hits * 2 >= points;
}

bool ShowsSelectPage(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(100, 30), kSlotsColour);
}

bool ShowsBattleWorld(const XScreenshot& shot) {
    // Marked sheets are drawn in one plain colour, so many different colours speak for the
    // battle's world. The point at (100, 30) rules out a select whose backdrop still shows there.
    return shot.width >= 640 && CountColours(shot, 12) >= 8 && !Shows(shot.At(100, 30), kBackdropColour);
}

// Fits a table with slots 0 and 1 taken: the first free slot is then 2, which the cursor=2
// patterns count on. Its kind is the character at index 4 of the rows word, two characters a slot,
// and "3" there is the computer.
bool AddComputerOpponent(WindowedGame* host) {
    const std::string select = "scene=net state=select sub=1 spin=0";
    return host->PressWhen(select + " cursor=0", "w") &&
           host->PressWhen(select + " cursor=2 row=3", "Left") &&
           host->WaitFor("the computer in slot 2",
                         [](const std::string& s) { return StateWord(s, "rows").substr(4, 1) == "3"; }) &&
           host->PressWhen(select + " cursor=2 row=3", "z") &&
           host->WaitFor("the computer's ready word", [](const std::string& s) { return RowReady(s, 2); }) &&
           host->PressWhen(select + " cursor=2", "q") && host->WaitInput(select + " cursor=0");
}

bool PlayFromSelect(WindowedGame* host, const std::vector<WindowedGame*>& clients, std::string* why) {
    for (WindowedGame* c : clients) {
        if (!c->PressWhen("scene=net state=select sub=1 spin=0", "z")) return Fails(c, "a client", why);
        // The leading "0" keeps stoul from throwing when the state has no slot word, which then
        // reads as slot 0. A slot of "2" becomes "02", still 2 in base ten.
        const uint32_t own = uint32_t(std::stoul("0" + StateWord(c->State(), "slot")));
        if (!c->WaitFor("the client's ready word", [own](const std::string& s) { return RowReady(s, own); }))
            return Fails(c, "a client", why);
    }
    // The host's ready word completes the select: everybody goes to the settings page.
    if (!host->PressWhen("scene=net state=select sub=1 spin=0 cursor=0", "z"))
        return Fails(host, "the host", why);
    // Up from the first row wraps to the start row.
    if (!host->PressWhen("scene=net state=select sub=5 cursor=0", "Up") ||
        !host->PressWhen("scene=net state=select sub=5 cursor=12", "z"))
        return Fails(host, "the host", why);
    if (!host->WaitInput("scene=net state=battle")) return Fails(host, "the host", why);
    // The host is waited for first, then the clients, so true means that every game has reported
    // the battle.
    for (WindowedGame* c : clients)
        if (!c->WaitInput("scene=net state=battle")) return Fails(c, "a client", why);
    return true;
}

bool PlayToTheEnd(WindowedGame* host, const std::vector<WindowedGame*>& clients, std::string* why) {
    // The host is at index 0, and the messages below tell it from the clients by that index.
    std::vector<WindowedGame*> all{host};
    all.insert(all.end(), clients.begin(), clients.end());
    // Generous: the sanitizer build runs the battle several times slower.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    for (size_t round = 0;; ++round) {
        bool over = false;
        // One game past its battle is enough to stop the keys for all of them. The check runs
        // before every single press.
        for (WindowedGame* p : all)
            over = over || !StateMatches(p->State(), "scene=net state=battle");
        if (over) break;
        if (std::chrono::steady_clock::now() > deadline) {
            *why += "the battle went on for five minutes\n";
            return false;
        }
        // The games take turns, and every fifth key is Left instead of z. With two games, Left
        // falls on rounds 4, 9 and 14, so on games 0, 1 and 0; five shares no factor with two,
        // three or four, so it does not stick to one game.
        WindowedGame* p = all[round % all.size()];
        if (!p->Press(round % 5 == 4 ? "Left" : "z")) return Fails(p, "a player", why);
    }
    // Every game shows its result caption while the host's result lasts: the games are looked
    // at in turn, so that none's caption goes by while another's window is read.
    for (WindowedGame* p : all)
        if (!p->WaitState("scene=net state=after")) return Fails(p, p == host ? "the host" : "a client", why);
    std::vector<bool> shown(all.size(), false);
    // Ends when every caption has been seen, or fails once the host has moved on to its menu.
    for (size_t left = all.size(); left > 0;) {
        for (size_t i = 0; i < all.size(); ++i) {
            XScreenshot shot;
            // A game already seen is not captured again, which leaves more time for the others
            // while their captions last.
            if (!shown[i] && all[i]->Screenshot(&shot) && ShowsResult(shot)) shown[i] = true, --left;
        }
        // A client's caption follows the host's clock a little late: the host's menu standing open
        // means every caption is over.
        if (left > 0 && !StateMatches(host->State(), "scene=net state=after !after") &&
            !StateMatches(host->State(), "scene=net state=after after=result") &&
            !StateMatches(host->State(), "scene=net state=after after=opening")) {
            // Reports the first game still without a caption, the host before the clients, and
            // gives up there.
            for (size_t i = 0; i < all.size(); ++i)
                if (!shown[i]) {
                    *why += std::string(i ? "a client" : "the host") +
                            " never showed its result caption before the " + "host's menu came\n";
                    return Fails(all[i], i ? "a client" : "the host", why);
                }
        }
    }
    // The state must report the rows before the picture is looked at, and cursor=0 is the position
    // from which ChooseAfterBattleRow counts.
    if (!host->WaitInput("scene=net state=after after=rows cursor=0") ||
        !host->WaitShown("its after-battle menu", ShowsAfterBattleMenu))
        return Fails(host, "the host", why);
    return true;
}

// row counts from 0 and the cursor must start on the first row. For row 2 it waits for cursor=0
// and presses Down, does the same at cursor=1, then presses z at cursor=2; row 0 needs no Down.
bool ChooseAfterBattleRow(WindowedGame* host, int row, std::string* why) {
    const std::string menu = "scene=net state=after sub=0 after=rows cursor=";
    for (int k = 0; k < row; ++k)
        if (!host->PressWhen(menu + std::to_string(k), "Down")) return Fails(host, "the host", why);
    // The question box opens on yes.
    if (!host->PressWhen(menu + std::to_string(row), "z") ||
        !host->PressWhen("scene=net state=after after=box row=1", "z"))
        return Fails(host, "the host", why);
    // True means that the keys were accepted, not that the next scene has come; the caller has to
    // wait for that.
    return true;
}
