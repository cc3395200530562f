// Any bytes made a texture on the offscreen device as the model materials and the texture
// records load them (decoded, colour-keyed, uploaded as blocks or texels with their mip
// chain), then drawn as a screen quad and released. The mutator mends PNG chunk checksums.
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture_record.h"
#include "engine/model/model_texture.h"
#include "platform/formats/image.h"
#include "tests/fuzz/checksum_mutator.h"
#include "tests/support/offscreen_device.h"
#include "tools/writers/checksum_mend.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Leaks inside the software GL driver are not ours (the test suite's suppressions say the same).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:libLLVM\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The software renderer draws on this thread: no worker threads to end at each check.
    setenv("LP_NUM_THREADS", "0", 0);
    if (!StartOffscreenDevice(64, 64)) std::abort();
    // Mip chains of large pictures cost the most: keep each run short.
    ImageSetMaxDecodedPixels(1u << 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The quiet load first: the record's load shows a message for every file it refuses.
    GfxTexture* t = LoadModelTextureBytes(data, size);
    if (!t) return 0;
    ReleaseModelTexture(t);
    auto* record = new CTextureRecord;
    if (!TextureLoadFileInMemory(record, data, size, "fuzz")) std::abort();
    Set2DMode();
    DrawTextureQuad(record, 3, 5, nullptr, 0xFFFFFFFF, 1);
    TexelRect part{1, 1, int32_t(record->GetWidth()), int32_t(record->GetHeight())};
    record->DrawQuadRotatedScaled(30, 20, &part, 0.5f, 45.0f, 0x80FFFFFF, 0, 1);
    TextureDestroy(record);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return MutateAndMend(data, size, maxSize, seed, MendPngChecksums);
}
