// The real game in a window of its own virtual display, played as a player would, and watched
// through its state report (QZV_STATE_REPORT): a key is pressed only once the game reads its
// input in the state the press is meant for, held until the game's poll has seen it go down
// and up, and the test then waits for the state the press leads to. Every wait has a generous
// bound and, when it runs out, says what it waited for and where the game was.
#pragma once

#include "shell/config_file.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_display.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Generous bounds: the sanitizer build on a machine busy with other builds is many times
// slower than a plain one.
enum : int { kWindowStartMs = 180000, kWindowWaitMs = 90000 };

// Whether a state's words hold every "name=value" word of the pattern, and no word of a name
// the pattern gives as "!name".
bool StateMatches(const std::string& words, const std::string& pattern);
// The value of the word "name=value" in a state's words ("" when it has none).
std::string StateWord(const std::string& words, const std::string& name);

// The lines the game has written to its state report so far.
class GameStateLog {
  public:
    GameStateLog() = default;
    ~GameStateLog();
    GameStateLog(const GameStateLog&) = delete;
    GameStateLog& operator=(const GameStateLog&) = delete;
    // Follows the file from its start (the game makes it when it starts).
    void Open(const std::string& path);
    // Reads what the game added since the last call.
    void Update();
    const std::vector<std::string>& Lines() const { return lines_; }
    // The words of the last state line ("" before the first), and whether an input line for
    // that state followed it.
    const std::string& State() const { return state_; }
    bool ReadsInput() const { return input_; }

  private:
    std::string path_;
    int fd_ = -1;
    size_t offset_ = 0;
    std::string partial_;
    std::vector<std::string> lines_;
    std::string state_;
    bool input_ = false;
};

class WindowedGame {
  public:
    TempFolder folder;
    XDisplay display;
    GameProcess game;
    unsigned long window = 0;
    GameStateLog log;

    // Its display (800 x 600) and its game folder with the sample content and the marked splash
    // picture; false with the reason in Failure().
    bool Prepare();
    // Starts the game in its window with the extra environment entries; waits for the window
    // and gives it the keyboard.
    bool Start(const std::vector<std::string>& env = {});

    // The game's state now, as its last state line says.
    std::string State();
    // Waits until the state matches the pattern.
    bool WaitState(const std::string& pattern, int timeoutMs = kWindowWaitMs);
    // Waits until the game reads its input in a state that matches the pattern.
    bool WaitInput(const std::string& pattern, int timeoutMs = kWindowWaitMs);
    // Waits until the state holds what `holds` looks for (`what` names it in the failure).
    bool WaitFor(const std::string& what, const std::function<bool(const std::string& state)>& holds,
                 int timeoutMs = kWindowWaitMs);
    // The number of lines so far, and a wait for a state line that matches from that line on
    // (a state the game may pass through).
    size_t Mark();
    bool WaitSeen(const std::string& pattern, size_t mark, int timeoutMs = kWindowWaitMs);

    // One press of the key (an X key name: "z", "Return", "Left", "1"): down until the game's
    // poll saw it down, then up until it saw it up (or the game ended). The caller has waited
    // for the input. `lastPoll`: the press ends the game's polls (its start-up fails), so only
    // its way down is waited for.
    bool Press(const std::string& key, bool lastPoll = false);
    // WaitInput(pattern), then Press(key).
    bool PressWhen(const std::string& pattern, const std::string& key);
    // The key held down for the time (a move in a battle), then up; seen both ways as a press.
    bool Hold(const std::string& key, int holdMs, bool lastPoll = false);
    // Each character a press of its own key.
    bool Type(const std::string& text);

    // The window's pixels.
    bool Screenshot(XScreenshot* shot);
    // Screenshots until one shows what `shows` looks for (kept in *shot when given); with
    // `during`, only while the game's state matches it.
    bool WaitShown(const std::string& what, const std::function<bool(const XScreenshot&)>& shows,
                   XScreenshot* shot = nullptr, const std::string& during = "");

    // The splash's key prompt pressed (`startupFails`: the game shows its failure next), and the
    // title's logos (the first logo, which takes keys at once) skipped to the menu, taking keys
    // on its first entry.
    bool PassSplash(bool startupFails = false);
    bool EnterTitleMenu();
    // From the title menu's first entry (the story) the ring turned `steps` entries (left when
    // negative) of its `entries`, one press at a time, then the entry chosen.
    bool ChooseTitleEntry(int steps, int entries = 6);

    // A battle's intro (any mode's) skipped with a key once its sweep takes one, then the battle
    // taking input.
    bool SkipBattleIntro();

    // SIGTERM, then the exit code (see GameProcess::WaitExit).
    int Quit();

    // What went wrong last, with the game's state and what it wrote on stderr.
    std::string Failure();

  private:
    bool Fail(const std::string& what);
    // Reads the report and tests `holds` every few milliseconds until it is true; false, with
    // the failure, when the game ends or the time runs out.
    bool Poll(const std::string& what, int timeoutMs, const std::function<bool()>& holds);
    // Waits until the keys line of a poll after `mark` shows the key down (or up).
    bool WaitKeys(uint8_t code, bool down, size_t* mark, const std::string& key);
    std::string failure_;
};

// A test of one game in a window: skipped where the X tools are missing, the game prepared.
class OneWindowedGame : public ::testing::Test {
  protected:
    WindowedGame g;
    void SetUp() override;
};

// Entries of a pack (the main pack unless another is named) replaced by one plain colour each,
// with the regions (given for every entry) painted over it: rectangles of a 1024 x 1024 texture
// (left, top, right, bottom) in colours of their own.
struct MarkedRegion {
    int left, top, right, bottom;
    uint32_t colour;
};
bool UseMarkedTextures(const TempFolder& folder, const std::vector<std::pair<std::string, uint32_t>>& marks,
                       const char* pack = "Data/GameData.gdp", const std::vector<MarkedRegion>& regions = {});
// Near a colour, times a grey level (255 white).
bool Shows(uint32_t pixel, uint32_t colour, int level = 255);
// Distinct colours of a screenshot (every seventh pixel), up to `most`.
size_t CountColours(const XScreenshot& shot, size_t most);
// The player's settings file in the game folder, written from the defaults with the edit.
bool WriteSettings(const TempFolder& folder, const std::function<void(tag_KLDGAMECONFIG*)>& edit);
// The settings file as the game left it; false when it does not read.
bool ReadSettings(const TempFolder& folder, tag_KLDGAMECONFIG* out);
// Every sample character's health (the fixed block's field at 298) set to `hp`.
bool SetSampleHealth(const TempFolder& folder, uint16_t hp);
