// The network scene's steps between windowed games.
#include "tests/support/net_window_steps.h"

#include <chrono>
#include <cstdio>

namespace {
bool Fails(WindowedGame* p, const char* who, std::string* why) {
    *why += std::string(who) + ": " + p->Failure() + "\n";
    return false;
}

// Whether the state's row of the slot shows its ready word.
bool RowReady(const std::string& state, uint32_t slot) {
    const std::string rows = StateWord(state, "rows");
    return rows.size() > 2 * slot + 1 && rows[2 * slot + 1] == '+';
}

// The result caption (won, lost or drawn) over the middle of the view.
bool ShowsResult(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(320, 240), kResultColour) &&
           Shows(shot.At(300, 230), kResultColour);
}
// The host's after-battle menu: its window in the middle, the labels of its first and third
// rows (the same battle, the select).
bool ShowsAfterBattleMenu(const XScreenshot& shot) {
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
        snprintf(file->PlayerName, sizeof file->PlayerName, "%s", name);
        file->NetworkPort = port;
    });
}

bool MarkBattleTextures(WindowedGame* p) {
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

bool ShowsSelectPage(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(100, 30), kSlotsColour);
}

bool ShowsBattleWorld(const XScreenshot& shot) {
    return shot.width >= 640 && CountColours(shot, 12) >= 8 && !Shows(shot.At(100, 30), kBackdropColour);
}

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
    for (WindowedGame* c : clients)
        if (!c->WaitInput("scene=net state=battle")) return Fails(c, "a client", why);
    return true;
}

bool PlayToTheEnd(WindowedGame* host, const std::vector<WindowedGame*>& clients, std::string* why) {
    std::vector<WindowedGame*> all{host};
    all.insert(all.end(), clients.begin(), clients.end());
    // Generous: the sanitizer build runs the battle several times slower.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    for (size_t round = 0;; ++round) {
        bool over = false;
        for (WindowedGame* p : all)
            over = over || !StateMatches(p->State(), "scene=net state=battle");
        if (over) break;
        if (std::chrono::steady_clock::now() > deadline) {
            *why += "the battle went on for five minutes\n";
            return false;
        }
        WindowedGame* p = all[round % all.size()];
        if (!p->Press(round % 5 == 4 ? "Left" : "z")) return Fails(p, "a player", why);
    }
    for (WindowedGame* p : all) {
        if (!p->WaitState("scene=net state=after") ||
            !p->WaitShown("its result caption", ShowsResult, nullptr, "scene=net state=after"))
            return Fails(p, p == host ? "the host" : "a client", why);
    }
    if (!host->WaitInput("scene=net state=after after=rows cursor=0") ||
        !host->WaitShown("its after-battle menu", ShowsAfterBattleMenu))
        return Fails(host, "the host", why);
    return true;
}

bool ChooseAfterBattleRow(WindowedGame* host, int row, std::string* why) {
    const std::string menu = "scene=net state=after sub=0 after=rows cursor=";
    for (int k = 0; k < row; ++k)
        if (!host->PressWhen(menu + std::to_string(k), "Down")) return Fails(host, "the host", why);
    // The question box opens on yes.
    if (!host->PressWhen(menu + std::to_string(row), "z") ||
        !host->PressWhen("scene=net state=after after=box row=1", "z"))
        return Fails(host, "the host", why);
    return true;
}
