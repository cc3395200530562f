// Writes one settings file per version class, with lists, plus a short and a lying one.
#include "tools/writers/config_file_writer.h"

#include <cstdio>
#include <string>

// Fills one settings object and serialises it repeatedly, changing just the field a seed is about,
// so each step inherits what the earlier ones left in it. The files go straight into the given
// folder, and a failed write does not stop the later ones.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: config_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    TestConfigFile f;
    f.block = {1, 0, 1, 1, 0, 1, 0, uint32_t(-1600), uint32_t(-1600), 0, 1, 0};
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 10; ++i)
            SetTestKeyMap(&f, p, i, static_cast<uint8_t>(i));
    f.block[17] = 2;
    f.block[21] = 5;
    f.playerName = "seed";
    f.allowList = {{192, 168, 0, 256}};
    f.denyList = {{10, 0, 0, 1}, {10, 0, 0, 2}};
    f.missions = {{2, 100, 30.0f}};
    f.macros = {{"gg", 0}, {"go", 1}};
    bool ok = true;
    for (uint16_t version : {259, 260, 261, 262, 272, 277, 290, 293}) {
        f.version = version;
        ok &= WriteTestFile(folder + "v" + std::to_string(version), WriteTestConfigFile(f));
    }
    std::vector<uint8_t> full = WriteTestConfigFile(f);
    ok &= WriteTestFile(folder + "short", std::vector<uint8_t>(full.begin(), full.begin() + 150));
    // The version is still 293 from the loop's last pass, and the allow list itself still holds
    // one entry.
    f.allowCountOverride = 40000;
    ok &= WriteTestFile(folder + "count_too_large", WriteTestConfigFile(f));
    return ok ? 0 : 1;
}
