// Writes the game's sample data beside the program: qzv_sample_content GAME_FOLDER
#include "tools/sample_content/sample_builder.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: qzv_sample_content GAME_FOLDER\n");
        return 2;
    }
    std::string reason;
    if (!BuildSampleContent(argv[1], &reason)) {
        fprintf(stderr, "qzv_sample_content: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}
