// The test harness's reader of xwd screenshots on any bytes: a result, never a crash.
#include "tests/support/x_display.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XScreenshot shot;
    std::string reason;
    if (ParseXwd(std::string(reinterpret_cast<const char*>(data), size), &shot, &reason))
        if (shot.argb.size() != size_t(shot.width) * size_t(shot.height)) __builtin_trap();
    return 0;
}
