// qzv_match: one versus battle of computer fighters without a screen, and its result line.
#include "tools/match/match_runner.h"

#include <cstdio>
#include <string>

// Exits with 0 after a result or the help text, 2 for refused options, and 1 when the game or the
// match could not be started.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            printf("%s\n", MatchUsage());
            return 0;
        }
    MatchOptions options;
    std::string error;
    if (!ParseMatchOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    MatchResult result;
    const bool ran = StartMatchGame(options, &error) && RunMatch(options, &result, &error);
    // Needed after a failed start too: it shuts down just the stages reached and removes the
    // temporary folder.
    StopMatchGame();
    if (!ran) {
        fprintf(stderr, "qzv_match: %s\n", error.c_str());
        return 1;
    }
    printf("%s\n", FormatMatchResult(result).c_str());
    return 0;
}
