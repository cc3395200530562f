// The settings file reader on any bytes: no fault, and what it accepts writes back and reads the same.
#include "shell/config_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tag_KLDGAMECONFIG file;
    SetDefaultGameConfig(&file, 1, 1);
    if (ReadGameConfig(data, size, &file) == GAMECONFIG_READ_TOO_NEW) return 0;
    std::vector<uint8_t> written = WriteGameConfig(file);
    tag_KLDGAMECONFIG again;
    SetDefaultGameConfig(&again, 0, 0);
    if (ReadGameConfig(written.data(), written.size(), &again) != GAMECONFIG_READ_OK) std::abort();
    if (WriteGameConfig(again) != written) std::abort();
    return 0;
}
