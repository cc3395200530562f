// qzv_match, the versus battle without a screen: one result line, the same result for the same
// seed (and as when every frame was drawn), time limits in seconds, the sample
// data kept between runs, clear refusals of options it cannot play.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct MatchRun {
    int status;
    std::string out, err;
};

// The program with the arguments; its exit code and what it printed on stdout and stderr.
MatchRun Match(const std::string& args) {
    const char* dir = getenv("QZV_BINARY_DIR");
    char errors[] = "/tmp/qzv_match_test_XXXXXX";
    MatchRun r{-1, "", ""};
    const int fd = mkstemp(errors);
    if (fd < 0) return r;
    close(fd);
    const std::string command =
        std::string(dir ? dir : ".") + "/tools/match/qzv_match " + args + " 2>" + errors;
    FILE* p = popen(command.c_str(), "r");
    if (p) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p))
            r.out += buffer;
        const int status = pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream e(errors);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    unlink(errors);
    return r;
}

// The line without its timings.
std::string Outcome(const std::string& line) {
    return line.substr(0, line.find(" update "));
}

const std::regex
    Line("winner (none|draw|team [0-3]) frames [0-9]+ update [0-9.]+ ms draw [0-9.]+ ms load [0-9.]+ ms\n");

TEST(MatchTool, TheSameSeedGivesTheSameBattleTwice) {
    const std::string args =
        "--chars 0,1,2 --levels 2,3,4 --teams 0,1,1 --stage 1 --seed 7 --frames 900 --no-view";
    const MatchRun first = Match(args), second = Match(args);
    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_TRUE(std::regex_match(first.out, Line)) << first.out;
    EXPECT_EQ(Outcome(first.out), Outcome(second.out));
}

// Battles played to their end give the lines the runner gave when it still cleared, drew and
// presented every frame under --no-view (recorded on the sample data of December 2026; when the
// sample content changes, record them again). A watched run gives the same lines: drawing the
// fighters leaves the battle as it was.
TEST(MatchTool, BattlesEndAsTheyDidWhenEveryFrameWasDrawn) {
    struct Row {
        const char* args;
        const char* outcome;
    };
    const Row rows[] = {
        {"--chars 2,3 --levels 4,5 --time 0 --seed 22 --frame-ms 34", "winner team 0 frames 3227"},
        {"--chars 3,0 --levels 5,3 --time 1 --seed 25 --frame-ms 34", "winner team 1 frames 8236"},
        {"--chars 0,1,2,3 --levels 5,4,3,5 --teams 0,1,2,3 --time 4 --frames 30000 --seed 26 --frame-ms 20",
         "winner team 1 frames 23790"},
        {"--chars 0,1 --levels 5,5 --time 0 --seed 21", "winner draw frames 11766"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args);
        const MatchRun run = Match(std::string(r.args) + " --no-view");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Outcome(run.out), r.outcome);
        // Nothing was drawn.
        EXPECT_NE(run.out.find(" draw 0.000 ms "), std::string::npos) << run.out;
    }
}

// A time limit of any length the battle clock counts, played to its end by default.
TEST(MatchTool, ATimeLimitInSeconds) {
    struct Row {
        const char* args;
        int frames; // the battle's frames when the time runs out (the clock counts in floats)
    };
    const Row rows[] = {
        {"--seconds 1 --frame-ms 10", 101},
        {"--seconds 998 --frame-ms 34 --levels 5,5", 29356},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args);
        const MatchRun run = Match(std::string(r.args) + " --no-view");
        ASSERT_EQ(run.status, 0) << run.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(run.out, m, std::regex("winner (draw|team [01]) frames ([0-9]+) .*\n")))
            << run.out;
        EXPECT_EQ(std::stoi(m[2]), r.frames);
    }
}

// The kept sample folders beside the program, with their last change.
std::map<std::string, std::filesystem::file_time_type> KeptFolders() {
    const char* dir = getenv("QZV_BINARY_DIR");
    std::map<std::string, std::filesystem::file_time_type> out;
    std::error_code e;
    for (const auto& d :
         std::filesystem::directory_iterator(std::string(dir ? dir : ".") + "/tools/match", e))
        if (const std::string name = d.path().filename().string();
            d.is_directory() && name.rfind("sample-", 0) == 0 && name.rfind("sample-building-", 0) != 0)
            out[name] = std::filesystem::last_write_time(d.path() / "Data", e);
    return out;
}

// Without --data the sample data is built once and kept beside the program: a run after the
// first builds nothing (the kept folder stays as it was, and is the only one). Matches of other
// tests running beside this one may be building theirs under temporary names meanwhile.
TEST(MatchTool, TheSampleDataIsBuiltOnceAndKept) {
    ASSERT_EQ(Match("--frames 1 --no-view").status, 0);
    const auto kept = KeptFolders();
    ASSERT_EQ(kept.size(), 1u);
    const MatchRun again = Match("--frames 1 --no-view");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(std::regex_match(again.out, Line)) << again.out;
    EXPECT_EQ(KeptFolders(), kept);
}

TEST(MatchTool, ABattleEndsAtItsTimeLimitWithAWinnerOrADraw) {
    // 200 s of battle at 34 ms frames: at most 5883 frames.
    const MatchRun r = Match("--time 0 --frame-ms 34 --frames 7000 --seed 3 --no-view");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::regex line("winner (draw|team [01]) frames ([0-9]+) .*\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, line)) << r.out;
    EXPECT_LE(std::stoi(m[2]), 5883);
}

// The soak: four computers at high levels with no time limit fight until one team is left
// (or the frame cap). In the sanitizer build this is the long run that finds what a short
// battle does not reach: knock-outs, respawns, skills and shots of a whole battle.
TEST(MatchTool, FourComputersFightAWholeBattleWithoutATimeLimit) {
    const MatchRun r =
        Match("--chars 0,1,2,3 --levels 5,4,3,5 --teams 0,1,2,3 --time 4 --frames 30000 --seed 11 --no-view");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::regex line("winner (none|team [0-3]) frames ([0-9]+) .*\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, line)) << r.out;
    // No team falls within the first seconds: the battle ran well past its start.
    EXPECT_GT(std::stoi(m[2]), 1000) << r.out;
}

TEST(MatchTool, OptionsItCannotPlayAreRefused) {
    struct Row {
        const char* args;
        int status;
        const char* says; // the start of a line it prints on stderr
    };
    const Row rows[] = {
        {"--chars 0", 2, "bad option --chars 0"},
        {"--chars 0,1,2,3,4", 2, "bad option --chars"},
        {"--levels 6", 2, "bad option --levels 6"},
        {"--time 5", 2, "bad option --time 5"},
        {"--seconds 0", 2, "bad option --seconds 0"},
        {"--seconds 999", 2, "bad option --seconds 999"},
        {"--time 1 --seconds 60", 2, "--time and --seconds both set the time limit"},
        {"--frame-ms 0", 2, "bad option --frame-ms 0"},
        {"--bogus", 2, "bad option --bogus"},
        {"--teams 1,1", 2, "the fighters need two teams"},
        {"--chars 0,1,2 --levels 2", 2, "--levels gives 1 level for 3 fighters: give one for each fighter"},
        {"--levels 2,3,4", 2, "--levels gives 3 levels for 2 fighters"},
        {"--chars 0,1 --teams 0,1,1", 2, "--teams gives 3 teams for 2 fighters: give one for each fighter"},
        {"--teams 0,1 --chars 0,1,2,3", 2, "--teams gives 2 teams for 4 fighters"},
        {"--chars 0,250", 1, "qzv_match: character 250 is not selectable"},
        {"--stage 200 --frames 1", 1, "qzv_match: stage 200 is not selectable"},
        {"--data /nonexistent", 1, "qzv_match: "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args);
        const MatchRun run = Match(std::string(r.args) + " --frames 1");
        EXPECT_EQ(run.status, r.status);
        EXPECT_EQ(run.out, "");
        // (A run that builds the sample data first may print the builder's notes before it.)
        const bool says =
            run.err.rfind(r.says, 0) == 0 || run.err.find(std::string("\n") + r.says) != std::string::npos;
        EXPECT_TRUE(says) << run.err;
    }
}
} // namespace
