// The DDS reader on arbitrary bytes: read whole, and read as a texture reads it (a DXT file's
// blocks kept, decoded for a colour key that one of them holds); both give the same texels.
#include "platform/formats/image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageData img, kept;
    const int result = ImageDecodeDds(data, size, &img);
    if (ImageDecodeDds(data, size, &kept, IMAGE_KEEP_BLOCKS) != result) __builtin_trap();
    if (result != IMAGE_OK) {
        if (!img.pixels.empty() || !kept.pixels.empty()) __builtin_trap();
        return 0;
    }
    if (img.pixels.size() != size_t(img.info.width) * img.info.height) __builtin_trap();
    const uint32_t key = 0xFF00FF00;
    if (ImageApplyColorKey(&kept, key) != ImageApplyColorKey(&img, key)) __builtin_trap();
    ImageExpandBlocks(&kept);
    if (kept.pixels != img.pixels) __builtin_trap();
    return 0;
}
