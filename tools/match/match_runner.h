// One versus battle of computer fighters run without a player: the game started on the
// offscreen video driver and the dummy audio driver, its data loaded without the splash's
// key prompt, then the battle stepped with a fixed frame time from a fixed seed, drawn and
// presented only when it is watched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MatchOptions {
    // The game folder holding Data; empty plays on the sample data kept beside the program.
    std::string folder;
    // Character ids, one computer fighter each (two to four), their levels (0-5) and teams.
    std::vector<uint32_t> characters = {0, 1};
    std::vector<uint32_t> levels;
    std::vector<uint32_t> teams;
    // A stage id; -1 for a random selectable stage.
    int32_t stage = -1;
    // The versus time setting: 0-3 for 200, 300, 400 and 500 s, 4 for no limit.
    uint32_t timeSetting = 0;
    // A time limit in seconds (1-998) in place of the setting's; 0 keeps the setting's.
    uint32_t seconds = 0;
    uint32_t seed = 1;
    uint32_t frameMs = 17;
    // Battle frames after which the match stops undecided.
    uint32_t frameLimit = 30000;
    // Draw the first fighter's view each frame (a spectator's chase camera) and present it;
    // without it a frame is the game's update alone.
    bool view = true;
};

struct MatchResult {
    int32_t winner = -1; // team 0-3, 4 a draw, -1 undecided at the frame limit
    uint32_t frames = 0; // battle frames
    double updateMs = 0; // per battle frame
    double drawMs = 0;
    double loadMs = 0; // the battle's load frame
};

// Starts the game's services and loads its data from the folder; false with a reason.
bool StartMatchGame(const MatchOptions& options, std::string* error);
// Stops what StartMatchGame started.
void StopMatchGame();
// One battle on the started game; false with a reason when it cannot be set up or loaded.
bool RunMatch(const MatchOptions& options, MatchResult* result, std::string* error);
// The same in steps: the battle loaded and through its intro (the load's milliseconds); one
// battle frame with its update and draw times, false once the battle is over; the scene ended.
bool LoadMatch(const MatchOptions& options, double* loadMs, std::string* error);
// LoadMatch in its two parts: the versus scene set up for the options (its own pictures and
// music loaded), then the battle's load frame (its milliseconds, and the thread's CPU
// milliseconds in it) and the intro.
bool SetUpMatch(const MatchOptions& options, std::string* error);
bool LoadSetUpMatch(const MatchOptions& options, double* loadMs, std::string* error,
                    double* loadCpuMs = nullptr);
bool StepMatch(const MatchOptions& options, double* updateMs, double* drawMs);
void EndMatch();
// The current battle frame drawn once more as a watched frame draws it (the spectator's view,
// the scene's drawing, the present); its milliseconds.
double DrawMatchFrame();
// The line qzv_match prints.
std::string FormatMatchResult(const MatchResult& result);
// The program's usage text.
const char* MatchUsage();
// Reads the program's options; false with a reason (or the usage text).
bool ParseMatchOptions(const std::vector<std::string>& args, MatchOptions* options, std::string* error);
