// The DDS reader on arbitrary bytes.
#include "platform/image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageData img;
    if (ImageDecodeDds(data, size, &img) == IMAGE_OK) {
        if (img.pixels.size() != size_t(img.info.width) * img.info.height) __builtin_trap();
    } else if (!img.pixels.empty()) {
        __builtin_trap();
    }
    return 0;
}
