// The image front (every file kind) on arbitrary bytes, then the colour key; the mutator
// mends PNG chunk checksums.
#include "platform/formats/image.h"
#include "tests/fuzz/checksum_mutator.h"
#include "tools/writers/checksum_mend.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A few bytes of RLE can declare a 4096x4096 picture: keep each run small.
    ImageSetMaxDecodedPixels(1u << 20);
    ImageData img;
    if (ImageDecode(data, size, &img) == IMAGE_OK) {
        if (img.pixels.size() != size_t(img.info.width) * img.info.height) __builtin_trap();
        ImageApplyColorKey(&img, 0xFF00FF00);
    } else if (!img.pixels.empty()) {
        __builtin_trap();
    }
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return MutateAndMend(data, size, maxSize, seed, MendPngChecksums);
}
