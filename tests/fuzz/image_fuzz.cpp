// The image front (every file kind) on arbitrary bytes, then the colour key.
#include "platform/image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageData img;
    if (ImageDecode(data, size, &img) == IMAGE_OK) {
        if (img.pixels.size() != size_t(img.info.width) * img.info.height) __builtin_trap();
        ImageApplyColorKey(&img, 0xFF00FF00);
    } else if (!img.pixels.empty()) {
        __builtin_trap();
    }
    return 0;
}
