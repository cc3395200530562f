// The headless versus match.
#include "tools/match/match_runner.h"
#include "battle/battle_resources.h"
#include "battle/com_chara.h"
#include "engine/app_window.h"
#include "engine/config.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/device.h"
#include "engine/sound/sound.h"
#include "engine/task_list.h"
#include "fighter/chara.h"
#include "modes/battle_load.h"
#include "modes/battle_view.h"
#include "modes/mode_services.h"
#include "modes/versus_state.h"
#include "platform/sys/sys.h"
#include "shell/game.h"
#include "shell/game_services.h"
#include "shell/loading_lock.h"
#include "shell/loading_screens.h"
#include "shell/mode_scenes.h"
#include "tools/match/match_data.h"
#include "tools/sample_content/sample_builder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {
// The values stand in the order StartMatchGame brings the stages up, and StopMatchGame compares
// them with >=. A new stage has to be inserted at its place in that order, and started is raised
// only once the stage has succeeded.
enum Started { NONE, WINDOW, SOUND, INPUT, MOVIE, EFFECTS, GAME };
int started = NONE;
std::string
    scratch; // the temporary folder: the settings' folder (and the sample data when it cannot be kept)
// Placed by LoadSetUpMatch before the intro, moved by StepMatch after each watched battle frame,
// and read by the drawing through SpectatorCamera.
CBattleCamera spectator;

bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

// mkdtemp writes the chosen name over the X characters in place, so the pattern has to be a
// writable string. An empty result means failure.
std::string MakeScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qzv_match_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern;
}

// Reads decimal numbers of 0 to 255 parted by commas. On failure the list may hold the parts read
// so far, so callers must go by the result.
bool ParseList(const std::string& text, std::vector<uint32_t>* out) {
    out->clear();
    size_t at = 0;
    // The <= lets an empty last part be seen: for "0," the position becomes 2, equal to the size,
    // the part is empty and the list is refused instead of passing as one number.
    while (at <= text.size()) {
        const size_t comma = text.find(',', at);
        const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        const unsigned long v = strtoul(part.c_str(), &end, 10);
        // *end is nonzero when characters are left over, as in "2x". strtoul takes a minus sign,
        // but "-1" wraps to a huge value and fails the upper limit.
        if (part.empty() || *end || v > 255) return false;
        out->push_back(uint32_t(v));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return !out->empty();
}

// Writes the result only on success, so a caller's preset value survives a refusal. A number too
// large for long is clamped by strtol and then fails the range check, as long as high is below the
// largest long.
bool ParseNumber(const std::string& text, long low, long high, long* out) {
    char* end = nullptr;
    const long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

// The position of a value in a profile list; the count when absent.
uint8_t PositionIn(const uint8_t* list, uint8_t count, uint32_t value) {
    for (uint8_t i = 0; i < count; ++i)
        if (list[i] == value) return i;
    return count;
}

uint8_t SpectatorRole(uint8_t slot) {
    return VersusRoster().role(slot);
}
CBattleCamera* SpectatorCamera(uint8_t) {
    return &spectator;
}

// Works on a copy of the versus roster with the role and camera functions exchanged, so the
// scene's own roster keeps its functions. Draws nothing until the first fighter and the stage
// exist.
void DrawSpectatorView() {
    CChara* f = VersusState.Fighters[0];
    if (!f || !VersusState.Flow.CurrentStage) return;
    CBattleRoster view = VersusRoster();
    view.role = SpectatorRole;
    view.camera = SpectatorCamera;
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawBattleView(view, 0, screen, false, VersusState.Flow.TimeLeft, 0);
}

// The battle's loading screen of a match nobody watches: the picture's number drawn from the
// generator as the game draws it (so the battle that follows is the same), nothing loaded,
// drawn or presented, and no drawing thread to wait for.
int QuietLoadingPicture() {
    ChooseLoadingPicture(GetConfig()->LoadingPictures, GetGameProfile()->ClearedMissionCount);
    return 1;
}
// There is no loader to wait for, so the state is set at once to the answer that QuietLoadingEnd
// also returns.
int QuietLoadingStart() {
    SetLoaderState(LOADER_ANSWERED);
    return 1;
}
uint32_t QuietLoadingEnd() {
    LeaveLoadingLockFully();
    return LOADER_ANSWERED;
}
void QuietLoadingWait() {}

// The loading screen services for a watched or an unwatched match.
void UseLoadingScreens(bool view) {
    // Static, so it is filled on the first call alone, before the quiet functions are put in. A
    // copy taken on each call would pick up the quiet ones after an unwatched match, and a later
    // watched match could not get the game's own back.
    static const CModeShellServices game = ModeShell;
    ModeShell.showLoadingPicture = view ? game.showLoadingPicture : QuietLoadingPicture;
    ModeShell.startLoadingScreen = view ? game.startLoadingScreen : QuietLoadingStart;
    ModeShell.endLoadingScreen = view ? game.endLoadingScreen : QuietLoadingEnd;
    ModeShell.waitLoadingScreen = view ? game.waitLoadingScreen : QuietLoadingWait;
}

// Counts the calling thread's processor time only: waiting and the work of other threads are left
// out, unlike the wall time from Since.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) * 1e-6;
}

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// One frame of the game's update; with the view also its draw (the spectator's view, the
// scene's own drawing) and its present. Without the view nothing is drawn.
void Frame(uint32_t ms, bool view, double* updateMs, double* drawMs) {
    // The game's step comes from the option and not from the measured time: 17 ms gives 0.017 s
    // however long the update takes. Both values must be set before the sound and the tasks are
    // updated.
    FrameMs = ms;
    FrameSeconds = float(ms) * 0.001f;
    auto t = std::chrono::steady_clock::now();
    UpdateSound();
    UpdateTasks();
    *updateMs = Since(t);
    *drawMs = 0;
    if (view) *drawMs = DrawMatchFrame();
}
} // namespace

// Each failure returns at once and leaves the stages already up running, with started naming the
// last one. The caller has to call StopMatchGame after a false result as well.
bool StartMatchGame(const MatchOptions& options, std::string* error) {
    scratch = MakeScratch();
    if (scratch.empty()) return Fail(error, "cannot make a temporary folder");
    // The settings live in a folder of their own: a match always starts from the defaults.
    const std::string temp = scratch + "/tmp";
    std::filesystem::create_directories(temp);
    // TEMP is always replaced, so that the run's settings stay in its own folder. The two SDL
    // drivers below are set without overwriting, so values already in the environment win.
    setenv("TEMP", temp.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string folder = options.folder;
    if (folder.empty()) {
        std::string reason;
        folder = KeptSampleFolder(&reason);
        if (folder.empty()) {
            // Nowhere to keep it: built for this run alone.
            folder = scratch + "/game";
            if (!BuildSampleContent(folder, &reason)) return Fail(error, "the sample data: " + reason);
        }
    }
    // Made absolute before the window is created, because that changes the current folder: a
    // relative --data path would otherwise be looked up from the program's folder.
    folder = std::filesystem::absolute(folder).string();
    GameServices = DefaultGameServices();
    GameServiceTable& s = GameServices;
    if (!s.CreateWindow(&AppWindow, WindowProc) || !s.InitGraphics(&AppWindow))
        return Fail(error, "no offscreen device");
    started = WINDOW;
    // The window moved into the program's folder; the game's paths are the data folder's.
    if (!SysSetCurrentFolder(folder)) return Fail(error, "cannot enter " + folder);
    if (!s.InitSound()) return Fail(error, "no sound");
    started = SOUND;
    if (!s.InitInput()) return Fail(error, "no input");
    started = INPUT;
    if (!s.InitMoviePlayer()) return Fail(error, "no movie player");
    started = MOVIE;
    if (!s.InitEffectSystem()) return Fail(error, "no effect system");
    started = EFFECTS;
    InitFrameTimer(0);
    CreateTaskList();
    // Seeds the generator for the game's initialisation. LoadSetUpMatch seeds it again, so the
    // numbers drawn in between do not shift the battle.
    SysSrand(options.seed);
    StartupScreenThread = QuietLoadingThread;
    // The game's own initialisation, straight into the versus scene.
    if (!s.InitGame(1, &AppWindow)) return Fail(error, "the game data of " + folder + " does not load");
    started = GAME;
    LoadingTimes.battleLoadingMs = 1;
    return true;
}

// Destroys the tasks first, while the services are still up, then shuts down what was reached.
// With no movie player, for example, started is still INPUT: graphics, sound and input are shut
// down, the game data, effects, movie player and frame timer are skipped. A second call finds NONE
// and an empty scratch.
void StopMatchGame() {
    GameServiceTable& s = GameServices;
    if (GetTaskListHead()) DestroyTasks();
    if (started >= GAME) s.ReleaseGameData();
    if (started >= EFFECTS) s.ReleaseEffectSystem();
    if (started >= WINDOW) s.ShutdownGraphics();
    if (started >= SOUND) s.ShutdownSound();
    if (started >= INPUT) s.ShutdownInput();
    if (started >= MOVIE) s.ShutdownMoviePlayer();
    // The timer has no stage of its own: StartMatchGame starts it right after reaching EFFECTS.
    if (started >= EFFECTS) EndFrameTimer();
    started = NONE;
    if (!scratch.empty()) {
        std::error_code ignored;
        // The error code overload keeps a folder that cannot be removed from throwing during
        // shutdown. Sample data built for this run alone goes with it.
        std::filesystem::remove_all(scratch, ignored);
        scratch.clear();
    }
}

bool LoadMatch(const MatchOptions& o, double* loadMs, std::string* error) {
    return SetUpMatch(o, error) && LoadSetUpMatch(o, loadMs, error);
}

// Only prepares the scene: the battle itself loads in the first frame that LoadSetUpMatch runs.
// The fighter and team counts are checked here too, since a caller may fill MatchOptions without
// ParseMatchOptions.
bool SetUpMatch(const MatchOptions& o, std::string* error) {
    const size_t n = o.characters.size();
    if (n < 2 || n > VERSUS_SLOTS) return Fail(error, "a match has two to four fighters");
    // A fresh versus scene in place of whatever ran before.
    if (GetTaskListHead()) DestroyTasks();
    CreateTaskList();
    VersusSceneInit(0);
    CVersusSetup& s = VersusState.Setup;
    const CGameProfile* p = GetGameProfile();
    for (size_t i = 0; i < VERSUS_SLOTS; ++i) {
        VersusSlot& slot = s.Slots[i];
        // All slots are rewritten, those past the last fighter as empty. The slot's number is its
        // team unless the options give one.
        slot = VersusSlot{SLOT_EMPTY, 0, 0, uint8_t(i), 5};
        if (i >= n) continue;
        slot.kind = SLOT_COMPUTER;
        // A slot holds a position in the selectable list and not the character id. With a list of
        // 0, 3, 7 the id 7 gives position 2, while id 5 gives 3, the count, and is refused.
        slot.rosterPosition = PositionIn(p->SelectableCharaList, p->SelectableCharaCount, o.characters[i]);
        if (slot.rosterPosition == p->SelectableCharaCount)
            return Fail(error, "character " + std::to_string(o.characters[i]) + " is not selectable");
        if (i < o.teams.size()) slot.team = uint8_t(o.teams[i] % VERSUS_TEAMS);
    }
    VersusSlotCensus c;
    if (CountVersusSlots(&c)->teamsInUse < 2) return Fail(error, "a match needs two teams");
    // The position just past the last selectable stage stands for a random one. That is why a
    // given stage that is not found, which yields the same number, must be refused below.
    s.StageChoice = p->SelectableStageCount;
    if (o.stage >= 0) {
        s.StageChoice = PositionIn(p->SelectableStageList, p->SelectableStageCount, uint32_t(o.stage));
        if (s.StageChoice == p->SelectableStageCount)
            return Fail(error, "stage " + std::to_string(o.stage) + " is not selectable");
    }
    s.TimeSetting = uint8_t(o.timeSetting);
    // The scene has a single level for its computers, so the first one is used here;
    // LoadSetUpMatch then gives each fighter its own.
    s.ComLevel = uint8_t(o.levels.empty() ? 2 : o.levels[0]);
    // Set last, when the setup is complete: the next update of the tasks acts on this state and
    // loads the battle.
    VersusState.State = VERSUS_LOAD;
    return true;
}

// Needs a successful SetUpMatch just before it. One frame loads the battle, then the intro is
// played out, so on success the state has left VERSUS_INTRO and StepMatch can take over.
bool LoadSetUpMatch(const MatchOptions& o, double* loadMs, std::string* error, double* loadCpuMs) {
    const size_t n = o.characters.size();
    CVersusSetup& s = VersusState.Setup;
    // Seeded again right before the load, so the same options give the same draws whatever the
    // setup or an earlier match took from the generator.
    SysSrand(o.seed);
    UseLoadingScreens(o.view);
    double update = 0, draw = 0;
    // The load frame: its update loads the battle (a viewed match draws the frame as before).
    const double cpu = ThreadCpuMs();
    Frame(o.frameMs, o.view, &update, &draw);
    // Covers the whole frame, so for a watched match it includes the drawing, whereas loadMs is
    // the update alone.
    if (loadCpuMs) *loadCpuMs = ThreadCpuMs() - cpu;
    if (loadMs) *loadMs = update;
    // The single load frame has to bring the scene from VERSUS_LOAD to VERSUS_INTRO; any other
    // state counts as a failed load.
    if (VersusState.State != VERSUS_INTRO) return Fail(error, "the battle does not load");
    // Written after the load frame, so that it replaces the time limit taken from the versus
    // setting.
    if (o.seconds) VersusState.Flow.TimeLeft = float(o.seconds);
    // Each computer at its own level, with the rules the load gave it.
    const uint8_t cameraBits = uint8_t(GetConfig()->CameraFlags);
    // Without levels the loop does nothing and the fighters keep the scene's level from
    // SetUpMatch. The cast relies on SetUpMatch having made these first n slots computer fighters.
    for (size_t i = 0; i < n && i < o.levels.size(); ++i)
        static_cast<CComChara*>(VersusState.Fighters[i])
            ->InitLevel(o.levels[i], s.Training, s.Slots[i].damageIndex, s.MpRegenIndex, s.BurstGainIndex,
                        s.RuleA, s.RuleB, cameraBits);
    if (o.view) {
        PlaceIntroCamera(VersusState.Fighters[0], &spectator);
        VersusState.Fighters[0]->SnapBattleCamera(&spectator, VersusState.Flow.CurrentStage);
    }
    // Intro frames are neither counted nor timed in the match result, and the spectator camera
    // stays where it was placed.
    while (VersusState.State == VERSUS_INTRO)
        Frame(o.frameMs, o.view, &update, &draw);
    return true;
}

// The frame that ends the battle still returns true and is counted; the call after it returns
// false without running anything. The camera moves after the frame, so each picture shows it as
// the step before left it.
bool StepMatch(const MatchOptions& o, double* updateMs, double* drawMs) {
    if (VersusState.State != VERSUS_BATTLE) return false;
    Frame(o.frameMs, o.view, updateMs, drawMs);
    if (o.view && VersusState.Fighters[0])
        VersusState.Fighters[0]->UpdateBattleCamera(&spectator, VersusState.Flow.CurrentStage);
    return true;
}

// The battle view goes first and the tasks' own drawing over it. The time runs until EndFrame
// returns, so the present is part of it.
double DrawMatchFrame() {
    const auto t = std::chrono::steady_clock::now();
    BeginFrame();
    DrawSpectatorView();
    DrawTasks();
    EndFrame();
    return Since(t);
}

// Leaves a new, empty task list, so the next SetUpMatch or StopMatchGame finds one to destroy.
void EndMatch() {
    DestroyTasks();
    CreateTaskList();
}

bool RunMatch(const MatchOptions& o, MatchResult* result, std::string* error) {
    *result = MatchResult{};
    if (!LoadMatch(o, &result->loadMs, error)) return false;
    double updates = 0, draws = 0, update = 0, draw = 0;
    // The limit is tested first, so no frame is run beyond it.
    while (result->frames < o.frameLimit && StepMatch(o, &update, &draw)) {
        ++result->frames;
        updates += update;
        draws += draw;
    }
    // A battle that never stepped keeps the zero averages instead of dividing by zero.
    if (result->frames) {
        result->updateMs = updates / result->frames;
        result->drawMs = draws / result->frames;
    }
    // Has to be read before EndMatch destroys the scene. A battle that ends on the very last
    // allowed frame still has its winner; one still running at the limit gives -1.
    result->winner = VersusState.State == VERSUS_AFTER_BATTLE ? DecideWinnerTeam() : -1;
    EndMatch();
    return true;
}

// For example "winner team 1 frames 1500 update 0.250 ms draw 0.000 ms load 120.0 ms". Winner 4 is
// written as "draw" and a negative one as "none".
std::string FormatMatchResult(const MatchResult& r) {
    char line[160];
    const std::string winner = r.winner < 0    ? "none"
                               : r.winner == 4 ? "draw"
                                               : "team " + std::to_string(r.winner);
    snprintf(line, sizeof line, "winner %s frames %u update %.3f ms draw %.3f ms load %.1f ms",
             winner.c_str(), r.frames, r.updateMs, r.drawMs, r.loadMs);
    return line;
}

const char* MatchUsage() {
    return "usage: qzv_match [--data FOLDER] [--chars 0,1[,2,3]] [--levels 2,2] [--teams 0,1] [--stage N]\n"
           "                 [--time 0-4 | --seconds N] [--seed N] [--frame-ms N] [--frames N] [--no-view]\n"
           "  --data    the game folder holding Data (default: the sample data, built once beside\n"
           "            this program and kept there)\n"
           "  --chars   character ids of two to four computer fighters (selectable ones)\n"
           "  --levels  their computer levels 0-5, --teams their teams 0-3, one for each fighter\n"
           "            (default: level 2 and a team of its own each)\n"
           "  --stage   a selectable stage id (default: random), --time 0-3 for 200-500 s, 4 no limit\n"
           "  --seconds the time limit in seconds instead, 1-998\n"
           "  --seed    the random seed, --frame-ms the frame time, --frames the battle frames at most\n"
           "            (default: 30000, or with --seconds as many as the time limit takes)\n"
           "  --no-view step the battle only: nothing is drawn (a chase view of the first fighter\n"
           "            otherwise)\n"
           "prints: winner, battle frames, update and draw time per frame, load time";
}

// Reads the arguments as pairs of option and value, with --no-view alone standing by itself. The
// options may be partly changed when it returns false, so they must not be used then.
bool ParseMatchOptions(const std::vector<std::string>& args, MatchOptions* o, std::string* error) {
    const std::string usage = MatchUsage();
    // Time setting 0 is also the default, so only a flag can tell that it was given. Without
    // --frames, --seconds sets the frame limit: 60 s at 17 ms gives 120000 / 17 + 10 = 7068
    // frames, about twice the 3529 that 60 s take.
    bool timeGiven = false, framesGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        const std::string value = hasValue ? args[i + 1] : std::string();
        long v = 0;
        bool ok = true;
        // Tested before the missing value check, so it is accepted as the last argument too.
        if (a == "--no-view") {
            o->view = false;
            continue;
        } else if (!hasValue) {
            ok = false;
        } else if (a == "--data") {
            o->folder = value;
        } else if (a == "--chars") {
            ok = ParseList(value, &o->characters) && o->characters.size() >= 2 && o->characters.size() <= 4;
        } else if (a == "--levels") {
            ok = ParseList(value, &o->levels);
            for (uint32_t level : o->levels)
                ok = ok && level <= 5;
        } else if (a == "--teams") {
            ok = ParseList(value, &o->teams);
            for (uint32_t team : o->teams)
                ok = ok && team < 4;
        } else if (a == "--stage") {
            // The comma operator assigns even after a failed parse, but v is then still 0 and the
            // !ok branch below ends the reading.
            ok = ParseNumber(value, 0, 255, &v), o->stage = int32_t(v);
        } else if (a == "--time") {
            ok = ParseNumber(value, 0, 4, &v), o->timeSetting = uint32_t(v);
            timeGiven = true;
        } else if (a == "--seconds") {
            // The battle clock counts down below 999 s only.
            ok = ParseNumber(value, 1, 998, &v), o->seconds = uint32_t(v);
        } else if (a == "--seed") {
            ok = ParseNumber(value, 0, 0x7FFFFFFF, &v), o->seed = uint32_t(v);
        } else if (a == "--frame-ms") {
            ok = ParseNumber(value, 1, 1000, &v), o->frameMs = uint32_t(v);
        } else if (a == "--frames") {
            ok = ParseNumber(value, 1, 100000000, &v), o->frameLimit = uint32_t(v);
            framesGiven = true;
        } else {
            ok = false;
        }
        if (!ok) {
            *error = "bad option " + a + (hasValue ? " " + value : "") + "\n" + usage;
            return false;
        }
        // Steps over the value just used; the loop's own increment steps over the option.
        ++i;
    }
    auto refuse = [&](const std::string& why) {
        *error = why + "\n" + usage;
        return false;
    };
    // The counts are compared after all arguments are read, so --levels and --teams may come
    // before --chars.
    const size_t n = o->characters.size();
    auto count = [](size_t k, const char* what) {
        return std::to_string(k) + " " + what + (k == 1 ? "" : "s");
    };
    if (!o->levels.empty() && o->levels.size() != n)
        return refuse("--levels gives " + count(o->levels.size(), "level") + " for " + count(n, "fighter") +
                      ": give one for each fighter");
    if (!o->teams.empty() && o->teams.size() != n)
        return refuse("--teams gives " + count(o->teams.size(), "team") + " for " + count(n, "fighter") +
                      ": give one for each fighter");
    if (timeGiven && o->seconds) return refuse("--time and --seconds both set the time limit: give one");
    // A time limit of its own plays to its end unless the frames are limited too.
    if (o->seconds && !framesGiven) o->frameLimit = o->seconds * 2000 / o->frameMs + 10;
    // Two teams at least among the fighters (teams not given are the slot numbers).
    bool twoTeams = false;
    // Comparing each fighter with the first is enough: teams 1,1,0 pass at the third fighter, 1,1
    // never differ and are refused. Without --teams the numbers 0, 1, ... always differ.
    for (size_t i = 1; i < o->characters.size(); ++i) {
        auto team = [&](size_t k) { return k < o->teams.size() ? o->teams[k] : uint32_t(k); };
        twoTeams = twoTeams || team(i) != team(0);
    }
    if (!twoTeams) {
        *error = std::string("the fighters need two teams\n") + usage;
        return false;
    }
    return true;
}
