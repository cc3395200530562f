// Writes seed messages of length-prefixed strings for the string reader's fuzz target:
//   net_string_seeds <folder>
#include "net/net_string.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
// Packs the texts of a seed back to back into one buffer, with offset carrying the write position
// from text to text, and saves just the bytes filled. A text that cannot be written ends the seed
// before its file is opened.
bool WriteSeed(const std::string& folder, const char* name, const std::vector<std::string>& texts) {
    uint8_t buffer[1024];
    uint32_t offset = 0;
    for (const std::string& t : texts) {
        if (!WriteNetString(buffer, sizeof buffer, t.c_str(), &offset)) return false;
    }
    std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(buffer, 1, offset, f) == offset;
    return std::fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The && chain stops at the first failure, so the seeds after it are not written.
    bool ok = WriteSeed(folder, "one_name", {"Player"}) && WriteSeed(folder, "empty", {""}) &&
              WriteSeed(folder, "room_and_user", {"Room 1", "guest", "127.0.0.1"}) &&
              WriteSeed(folder, "cp936", {"\xB4\xED\xCE\xF3"}) && // 错误
              WriteSeed(folder, "longest", {std::string(126, 'q')});
    if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
