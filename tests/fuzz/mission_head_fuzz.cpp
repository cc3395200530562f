// Any text read as the head of a mission file.
#include "engine/token_reader.h"
#include "modes/mission_file_head.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTokenReader r;
    if (!r.LoadMemory(data, uint32_t(size))) return 0;
    CMissionInfo info{};
    ReadMissionRecord(&r, &info);
    FreeMissionInfo(&info);
    r.Free();
    return 0;
}
