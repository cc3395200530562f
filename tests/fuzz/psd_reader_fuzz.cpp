// Photoshop documents of any bytes: read, and a scene built from them as layout and atlas.
#include "ui/psd_reader.h"
#include "ui/scene.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A few bytes of PackBits can declare large pictures: keep each run small.
    PsdSetMaxPictureBytes(1u << 22);
    CPSDReader reader;
    // A loaded document has the pixels of every layer.
    if (reader.LoadBytes(data, size))
        for (uint32_t i = 0; i < reader.LayerCount(); i++)
            if (!reader.Layer(i)->pixels) __builtin_trap();
    CSceneResource scene;
    scene.BuildFromPSD(&reader, &reader, nullptr);
    scene.Update(0);
    return 0;
}
