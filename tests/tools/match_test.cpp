// qzv_match, the versus battle without a screen: one result line, the same result for the same
// seed, clear refusals of options it cannot play.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace {
struct MatchRun {
    int status;
    std::string out;
};

// The program with the arguments; its exit code and what it printed on stdout.
MatchRun Match(const std::string& args) {
    const char* dir = getenv("QZV_BINARY_DIR");
    const std::string command =
        std::string(dir ? dir : ".") + "/tools/match/qzv_match " + args + " 2>/dev/null";
    MatchRun r{-1, ""};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p))
        r.out += buffer;
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The line without its timings.
std::string Outcome(const std::string& line) {
    return line.substr(0, line.find(" update "));
}

TEST(MatchTool, TheSameSeedGivesTheSameBattleTwice) {
    const std::string args =
        "--chars 0,1,2 --levels 2,3,4 --teams 0,1,1 --stage 1 --seed 7 --frames 900 --no-view";
    const MatchRun first = Match(args), second = Match(args);
    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_EQ(second.status, 0) << second.out;
    const std::regex line("winner (none|draw|team [0-3]) frames [0-9]+ update [0-9.]+ ms draw [0-9.]+ ms\n");
    EXPECT_TRUE(std::regex_match(first.out, line)) << first.out;
    EXPECT_EQ(Outcome(first.out), Outcome(second.out));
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
    };
    const Row rows[] = {
        {"--chars 0", 2},
        {"--chars 0,1,2,3,4", 2},
        {"--levels 6", 2},
        {"--time 5", 2},
        {"--frame-ms 0", 2},
        {"--bogus", 2},
        {"--teams 1,1", 2},
        {"--chars 0,250", 1},
        {"--stage 200 --frames 1", 1},
        {"--data /nonexistent", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args);
        const MatchRun run = Match(std::string(r.args) + " --frames 1");
        EXPECT_EQ(run.status, r.status);
        EXPECT_EQ(run.out, "");
    }
}
} // namespace
