// Writes the game's Data folder beside the program: the ten packs and the three index files.
#include "platform/sys.h"
#include "shell/data_packs.h"
#include "shell/resource_catalogue_table.h"
#include "tools/pack_tool/pack_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// An index file: its version word and its count bytes, with no names yet.
std::vector<uint8_t> EmptyIndex(uint16_t version, int countBytes) {
    std::vector<uint8_t> bytes = {uint8_t(version & 0xFF), uint8_t(version >> 8)};
    bytes.resize(2 + size_t(countBytes), 0);
    return bytes;
}

std::string ToLinuxPath(const std::string& folder, const char* gamePath) {
    std::string path = folder + gamePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: qzv_sample_content GAME_FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/') folder.push_back('/');
    if (!SysMakeFolders(folder + "Data")) {
        fprintf(stderr, "qzv_sample_content: cannot make %sData\n", folder.c_str());
        return 1;
    }
    // The game's own effects are built into the program; the shader entry names them.
    const std::string shaderText = "// QZV custom effects: built into the program.\n";
    std::vector<PackWriterEntry> packs[DATA_PACK_COUNT];
    packs[PACK_GAMEDATA].push_back(
        {"Shader\\QZVEffects.fx", std::vector<uint8_t>(shaderText.begin(), shaderText.end())});
    for (int i = 0; i < DATA_PACK_COUNT; ++i) {
        std::string path = ToLinuxPath(folder, DataPackPaths[i]), reason;
        if (!WritePackFile(path, packs[i], &reason)) {
            fprintf(stderr, "qzv_sample_content: %s: %s\n", path.c_str(), reason.c_str());
            return 1;
        }
    }
    struct Index {
        const char* path;
        uint16_t version;
        int countBytes;
    };
    const Index indexes[] = {{"Data\\CharaUnity.dat", 293, 3},
                             {"Data\\StageUnity.dat", 293, 2},
                             {"Data\\MissionUnity.dat", 289, 1}};
    for (const Index& ix : indexes) {
        std::string path = ToLinuxPath(folder, ix.path);
        if (!WriteBytes(path, EmptyIndex(ix.version, ix.countBytes))) {
            fprintf(stderr, "qzv_sample_content: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
