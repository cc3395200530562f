// The windowed game, its state report and the player's presses and waits.
#include "tests/support/windowed_game.h"
#include "platform/window/input_keys.h"
#include "shell/config_file.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/splash_fixture.h"
#include "tools/writers/file_bytes.h"
#include "tools/writers/image_writer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// How often a wait looks again.
constexpr int kPollMs = 10;

struct KeyName {
    const char* name;
    uint8_t code;
};
// The X key names the tests press and the keyboard codes the game's report gives them.
const KeyName kKeys[] = {
    {"Escape", DIK_ESCAPE}, {"Return", DIK_RETURN}, {"BackSpace", DIK_BACK},
    {"space", DIK_SPACE},   {"Up", 0xC8},           {"Down", 0xD0},
    {"Left", 0xCB},         {"Right", 0xCD},        {"1", DIK_1},
    {"2", DIK_2},           {"3", DIK_3},           {"4", DIK_4},
    {"5", DIK_5},           {"6", DIK_6},           {"7", DIK_7},
    {"8", DIK_8},           {"9", DIK_9},           {"0", DIK_0},
    {"q", DIK_Q},           {"w", DIK_W},           {"e", DIK_E},
    {"r", DIK_R},           {"t", DIK_T},           {"y", DIK_Y},
    {"u", DIK_U},           {"i", DIK_I},           {"o", DIK_O},
    {"p", DIK_P},           {"a", DIK_A},           {"s", DIK_S},
    {"d", DIK_D},           {"f", DIK_F},           {"g", DIK_G},
    {"h", DIK_H},           {"j", DIK_J},           {"k", DIK_K},
    {"l", DIK_L},           {"z", DIK_Z},           {"x", DIK_X},
    {"c", DIK_C},           {"v", DIK_V},           {"b", DIK_B},
    {"n", DIK_N},           {"m", DIK_M},
};

// The result is an int so that -1 can stand for an unknown name next to codes up to 0xFF. The
// match is exact and case-sensitive: "z" is found and "Z" is not, and Hold then fails before it
// touches the keyboard.
int ReportedKeyCode(const std::string& key) {
    for (const KeyName& k : kKeys)
        if (key == k.name) return k.code;
    return -1;
}

// The words of a line after its first word (its kind).
std::string Words(const std::string& line) {
    const size_t space = line.find(' ');
    // A line that is only its kind, such as "keys" with nothing held, gives "" here, and "keys 2c
    // 1e" gives "2c 1e".
    return space == std::string::npos ? "" : line.substr(space + 1);
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, strlen(prefix), prefix) == 0;
}

// Whether a keys line lists the code.
bool ListsKey(const std::string& line, uint8_t code) {
    char hex[4];
    // The report is searched for two lower-case hex digits. The spaces put around both sides make
    // the code match as a whole word at either end of the list: 0x1E looks for " 1e " in " 1e c8
    // ".
    snprintf(hex, sizeof hex, "%02x", code);
    const std::string words = " " + Words(line) + " ";
    return words.find(std::string(" ") + hex + " ") != std::string::npos;
}
} // namespace

// Each pattern word is looked for on its own, so the order of the words does not matter. The
// padding keeps "cursor=1" from matching a state with "cursor=10". An empty pattern matches every
// state, the empty one before the first report included.
bool StateMatches(const std::string& words, const std::string& pattern) {
    const std::string padded = " " + words + " ";
    size_t at = 0;
    while (at < pattern.size()) {
        size_t end = pattern.find(' ', at);
        if (end == std::string::npos) end = pattern.size();
        const std::string word = pattern.substr(at, end - at);
        // Steps over the space; after the last word this lands beyond the pattern's end and ends
        // the loop.
        at = end + 1;
        // Doubled or leading spaces give empty words, which must be passed over before word[0] is
        // looked at.
        if (word.empty()) continue;
        // "!name": the state has no word of that name.
        const bool found = word[0] == '!' ? padded.find(" " + word.substr(1) + "=") != std::string::npos
                                          : padded.find(" " + word + " ") != std::string::npos;
        // A plain word fails the match when it is missing and a "!name" word when it is present,
        // so both cases are the one comparison.
        if (found == (word[0] == '!')) return false;
    }
    return true;
}

// The space in front keeps a name from matching the tail of a longer one. A word with an empty
// value gives "" just as a missing one does.
std::string StateWord(const std::string& words, const std::string& name) {
    const std::string padded = " " + words;
    const size_t at = padded.find(" " + name + "=");
    if (at == std::string::npos) return "";
    // `at` is the space before the name, so 2 more skips that space and the "=". In "sub=menu
    // step=2" the name "step" is found at 9 of the padded text and its value starts at 9 + 4 + 2 =
    // 15.
    const size_t start = at + name.size() + 2, end = padded.find(' ', start);
    return padded.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

GameStateLog::~GameStateLog() {
    if (fd_ >= 0) close(fd_);
}

// Only forgets the old file and notes the new path; the file itself is opened by the first Update
// that finds it. Marks taken before this call no longer mean anything, as the lines start again
// from none.
void GameStateLog::Open(const std::string& path) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    path_ = path;
    offset_ = 0;
    partial_.clear();
    lines_.clear();
    state_.clear();
    input_ = false;
}

void GameStateLog::Update() {
    // Tried again at each call until the game has made the file; until then the log stays empty
    // and a wait simply goes on.
    if (fd_ < 0 && !path_.empty()) fd_ = open(path_.c_str(), O_RDONLY);
    if (fd_ < 0) return;
    char buf[65536];
    ssize_t n;
    // Reads on from offset_ up to the present end of the file, where pread gives 0, so each byte
    // is taken once.
    while ((n = pread(fd_, buf, sizeof buf, off_t(offset_))) > 0) {
        partial_.append(buf, size_t(n));
        offset_ += size_t(n);
    }
    // Only whole lines are taken. A line caught half written, such as "state scene=ti", stays in
    // partial_ until a later read brings the rest and its newline.
    for (size_t end; (end = partial_.find('\n')) != std::string::npos;) {
        std::string line = partial_.substr(0, end);
        partial_.erase(0, end + 1);
        if (StartsWith(line, "state ")) {
            state_ = Words(line);
            // Each new state line withdraws the input mark, even when its words are the same: the
            // game has to report input again after it. An input line counts only if it repeats the
            // words of the current state.
            input_ = false;
        } else if (StartsWith(line, "input ") && Words(line) == state_) {
            input_ = true;
        }
        // Lines of every kind are kept and only ever added at the end, which is what lets Mark
        // hand out a plain line count as a position.
        lines_.push_back(std::move(line));
    }
}

// Always false, so that a caller can record the reason and return in one statement. A later
// failure replaces an earlier one.
bool WindowedGame::Fail(const std::string& what) {
    failure_ = what;
    return false;
}

std::string WindowedGame::Failure() {
    std::string text = failure_;
    text += "\n  the game's state: " + (log.State().empty() ? std::string("none reported") : log.State());
    const std::vector<std::string>& lines = log.Lines();
    text += "\n  its last report lines:";
    // Begins at the twelfth line from the end: with 30 lines at index 18. The size is compared
    // first because the unsigned difference would wrap for a shorter log.
    for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i)
        text += "\n    " + lines[i];
    if (!game.Running()) text += "\n  the game has ended";
    const std::string& errors = game.Errors();
    if (!errors.empty())
        text += "\n  its errors: " + errors.substr(errors.size() > 4000 ? errors.size() - 4000 : 0);
    return text;
}

bool WindowedGame::Prepare() {
    std::string reason;
    if (!display.Start(800, 600, &reason)) return Fail(reason);
    if (!MakeGameFolder(folder, &reason)) return Fail(reason);
    if (!UseMarkedSplashPicture(folder, &reason)) return Fail(reason);
    return true;
}

bool WindowedGame::Start(const std::vector<std::string>& env) {
    const std::string report = folder.File("state-report.txt");
    // A report left by an earlier run would otherwise be read as this run's states before the new
    // game has written anything.
    unlink(report.c_str());
    log.Open(report);
    std::vector<std::string> all = {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", display.DisplayVariable(),
                                    "QZV_STATE_REPORT=" + report};
    all.insert(all.end(), env.begin(), env.end());
    if (!game.Start(folder, all)) return Fail("the game would not start");
    // The window must exist before it can be focused, and it must have the focus before any press,
    // since KeyDown names no window.
    window = display.WaitForWindow("QZV", kWindowWaitMs);
    if (!window) return Fail("the game's window never showed");
    if (!display.Focus(window)) return Fail("the window would not take the focus");
    return true;
}

std::string WindowedGame::State() {
    log.Update();
    return log.State();
}

// The condition is tested before the clock, so it is looked at once even with a timeout of 0, and
// one that comes true late still counts. `holds` runs many times, and once more after the game has
// ended, so one that keeps a position must be able to go on from it.
bool WindowedGame::Poll(const std::string& what, int timeoutMs, const std::function<bool()>& holds) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        log.Update();
        if (holds()) return true;
        // The game may end between the test and this look: what it last wrote is tested again.
        if (!game.Running()) {
            log.Update();
            return holds() || Fail("waited for " + what + ", but the game ended");
        }
        if (Clock::now() > end) return Fail("waited " + std::to_string(timeoutMs / 1000) + " s for " + what);
        game.Errors(); // keeps the error pipe from filling
        usleep(kPollMs * 1000);
    }
}

bool WindowedGame::WaitState(const std::string& pattern, int timeoutMs) {
    return Poll("the state " + pattern, timeoutMs, [&] { return StateMatches(log.State(), pattern); });
}

bool WindowedGame::WaitInput(const std::string& pattern, int timeoutMs) {
    // Both parts are about the same state line, because Update drops the input mark whenever a new
    // state arrives.
    return Poll("the game to take input in the state " + pattern, timeoutMs,
                [&] { return log.ReadsInput() && StateMatches(log.State(), pattern); });
}

bool WindowedGame::WaitFor(const std::string& what,
                           const std::function<bool(const std::string& state)>& holds, int timeoutMs) {
    return Poll(what, timeoutMs, [&] { return holds(log.State()); });
}

size_t WindowedGame::Mark() {
    // Reads first, so that everything already written falls before the mark. Take the mark before
    // the action whose states are to be found, or a quick state may already lie behind it.
    log.Update();
    return log.Lines().size();
}

// Searches the lines themselves, where WaitState sees only the latest state: a state that came and
// went between two looks is still found.
bool WindowedGame::WaitSeen(const std::string& pattern, size_t mark, int timeoutMs) {
    // Kept from one look to the next, so each line is tested once and the caller's mark stays as
    // it was.
    size_t next = mark;
    return Poll("the game to pass the state " + pattern, timeoutMs, [&] {
        for (; next < log.Lines().size(); ++next) {
            const std::string& line = log.Lines()[next];
            if (StartsWith(line, "state ") && StateMatches(Words(line), pattern)) return true;
        }
        return false;
    });
}

bool WindowedGame::WaitKeys(uint8_t code, bool down, size_t* mark, const std::string& key) {
    return Poll(std::string("the game's keyboard poll to see ") + key + (down ? " go down" : " go up"),
                kWindowWaitMs, [&] {
                    for (; *mark < log.Lines().size(); ++*mark) {
                        const std::string& line = log.Lines()[*mark];
                        // "keys" is tested without a space after it, so that a line listing no
                        // keys counts too: it is what shows the last held key going up. For a
                        // press the code must be listed, for a release it must be absent.
                        if (StartsWith(line, "keys") && ListsKey(line, code) == down) {
                            // Moves past the matching line, so that the wait for the release
                            // begins with the polls after the one that saw the press.
                            ++*mark;
                            return true;
                        }
                    }
                    // A press that ends the game is seen once it went down.
                    return !down && !game.Running();
                });
}

bool WindowedGame::Hold(const std::string& key, int holdMs, bool lastPoll) {
    const int code = ReportedKeyCode(key);
    if (code < 0) return Fail("no key code for " + key);
    // A refusal is not tested here: if the key does not reach the game, the wait for its keys line
    // runs out and reports it.
    display.Focus(window);
    // Taken before the key goes down, so that an older press of the same key is not mistaken for
    // this one and a fast poll is not missed.
    size_t mark = Mark();
    if (!display.KeyDown(key)) return Fail("xdotool could not press " + key);
    if (!WaitKeys(uint8_t(code), true, &mark, key)) {
        // The key would otherwise stay down on the display and disturb later presses.
        display.KeyUp(key);
        return false;
    }
    // Counted from the poll that saw the key down, not from the xdotool call, so a slow game does
    // not shorten the hold.
    if (holdMs > 0) usleep(useconds_t(holdMs) * 1000);
    if (!display.KeyUp(key)) return Fail("xdotool could not release " + key);
    return lastPoll || WaitKeys(uint8_t(code), false, &mark, key);
}

bool WindowedGame::Press(const std::string& key, bool lastPoll) {
    return Hold(key, 0, lastPoll);
}

bool WindowedGame::PressWhen(const std::string& pattern, const std::string& key) {
    return WaitInput(pattern) && Press(key);
}

// Each character is looked up as a key name, so the text may hold lower-case letters and digits
// only; a blank is not the name "space" and fails. Typing stops at the first failure, with the
// earlier characters already entered.
bool WindowedGame::Type(const std::string& text) {
    for (char c : text)
        if (!Press(std::string(1, c))) return false;
    return true;
}

bool WindowedGame::Screenshot(XScreenshot* shot) {
    std::string reason;
    return display.Screenshot(window, shot, &reason) || Fail("no screenshot: " + reason);
}

bool WindowedGame::WaitShown(const std::string& what, const std::function<bool(const XScreenshot&)>& shows,
                             XScreenshot* out, const std::string& during) {
    bool left = false;
    const bool shown = Poll("the window to show " + what, kWindowWaitMs, [&] {
        XScreenshot shot;
        std::string reason;
        // A screenshot that fails counts as not showing it yet and is tried again at the next
        // look.
        if (display.Screenshot(window, &shot, &reason) && shows(shot)) {
            if (out) *out = std::move(shot);
            return true;
        }
        // Looked at only after the picture was refused. Returning true here ends Poll early
        // without a failure of its own; `left` then turns that result into the failure below.
        left = !during.empty() && !StateMatches(log.State(), during);
        return left;
    });
    return left ? Fail("the window never showed " + what + " while the state was " + during) : shown;
}

bool WindowedGame::PassSplash(bool startupFails) {
    // The longer bound is needed because this wait also covers the game's start-up.
    return WaitInput("scene=splash phase=prompt", kWindowStartMs) && Press("z", startupFails);
}

bool WindowedGame::EnterTitleMenu() {
    // The first logo takes any key at once and skips to the menu.
    return PassSplash() && PressWhen("scene=title sub=logo", "z") &&
           WaitInput("scene=title sub=menu step=2 cursor=0 ring=0");
}

// Follows the cursor the game should report after each press and waits for it with the ring at
// rest, so a lost or doubled press stops the run instead of choosing a wrong entry. With 0 steps
// the first entry is chosen at once.
bool WindowedGame::ChooseTitleEntry(int steps, int entries) {
    int cursor = 0;
    for (int k = 0; k < std::abs(steps); ++k) {
        if (!PressWhen("scene=title sub=menu step=2 ring=0 cursor=" + std::to_string(cursor),
                       steps < 0 ? "Left" : "Right"))
            return false;
        // Going left adds entries - 1, which is one back without passing below 0. With 6 entries,
        // -2 steps go from 0 to 5 to 4.
        cursor = (cursor + (steps < 0 ? entries - 1 : 1)) % entries;
    }
    return PressWhen("scene=title sub=menu step=2 ring=0 cursor=" + std::to_string(cursor), "z");
}

bool WindowedGame::SkipBattleIntro() {
    return PressWhen("state=intro sub=1", "z") && WaitInput("state=battle menu=0");
}

int WindowedGame::Quit() {
    game.Signal(SIGTERM);
    return game.WaitExit(kWindowWaitMs);
}

void OneWindowedGame::SetUp() {
    if (!XDisplayToolsInstalled())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or xwininfo missing: run scripts/setup.sh";
    ASSERT_TRUE(g.Prepare()) << g.Failure();
}

bool UseMarkedTextures(const TempFolder& folder, const std::vector<std::pair<std::string, uint32_t>>& marks,
                       const char* pack, const std::vector<MarkedRegion>& regions) {
    size_t found = 0;
    bool written = EditPack(folder.File(pack), [&](std::vector<TestPackEntry>* entries) {
        for (TestPackEntry& e : *entries)
            for (const auto& [name, colour] : marks)
                if (e.name == name) {
                    // The whole entry is replaced by a 1024 x 1024 picture, whatever size it had
                    // before.
                    std::vector<uint32_t> texels(1024 * 1024, colour);
                    for (const MarkedRegion& r : regions)
                        for (int y = r.top; y < r.bottom; ++y)
                            std::fill_n(texels.begin() + y * 1024 + r.left, r.right - r.left, r.colour);
                    ImageBytes dds =
                        WriteDdsMasked(1024, 1024, texels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
                    e.data.assign(dds.begin(), dds.end());
                    ++found;
                }
    });
    // A name the pack does not have leaves `found` short, so the test learns of it although the
    // other entries were already replaced.
    return written && found == marks.size();
}

bool Shows(uint32_t pixel, uint32_t colour, int level) {
    for (int shift : {16, 8, 0}) {
        // Each channel is scaled and may be off by 12 either way; alpha is not compared. At level
        // 128 a channel of 255 becomes 128, so 116 to 140 pass.
        const int want = int((colour >> shift) & 0xFF) * level / 255;
        if (std::abs(int((pixel >> shift) & 0xFF) - want) > 12) return false;
    }
    return true;
}

size_t CountColours(const XScreenshot& shot, size_t most) {
    std::vector<uint32_t> seen;
    // The search ends once `most` colours are seen, so a result equal to `most` means at least
    // that many. Alpha is masked off, so it makes no colours of its own.
    for (size_t i = 0; i < shot.argb.size() && seen.size() < most; i += 7)
        if (std::find(seen.begin(), seen.end(), shot.argb[i] & 0xFFFFFF) == seen.end())
            seen.push_back(shot.argb[i] & 0xFFFFFF);
    return seen.size();
}

bool WriteSettings(const TempFolder& folder, const std::function<void(tag_KLDGAMECONFIG*)>& edit) {
    tag_KLDGAMECONFIG file;
    // The defaults come first, so `edit` need only set the fields its test cares about.
    SetDefaultGameConfig(&file, 0, 1);
    edit(&file);
    const std::vector<uint8_t> bytes = WriteGameConfig(file);
    std::error_code error;
    // The error is not looked at: a folder that already exists is fine, and one that could not be
    // made shows as a failed write below.
    std::filesystem::create_directories(folder.File("Korvanel/QZV"), error);
    return WriteFileBytes(folder.File("Korvanel/QZV/GameConfig.dat"),
                          std::string(bytes.begin(), bytes.end()));
}

bool ReadSettings(const TempFolder& folder, tag_KLDGAMECONFIG* out) {
    // *out is filled with the defaults even when the file then does not load, so its old contents
    // are lost either way.
    SetDefaultGameConfig(out, 0, 1);
    return LoadGameConfigFile(folder.File("Korvanel/QZV/GameConfig.dat"), out) == GAMECONFIG_LOADED;
}

bool SetSampleHealth(const TempFolder& folder, uint16_t hp) {
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("Data/Chara"))) {
        std::string bytes;
        // The first file that cannot be read or is too short ends the run, with the files before
        // it already changed.
        if (!ReadFileBytes(entry.path().string(), &bytes) || bytes.size() <= 300) return false;
        // Low byte first: a health of 1000, 0x03E8, puts E8 at 298 and 03 at 299.
        bytes[298] = char(hp & 0xFF), bytes[299] = char(hp >> 8);
        if (!WriteFileBytes(entry.path().string(), bytes)) return false;
    }
    return true;
}
