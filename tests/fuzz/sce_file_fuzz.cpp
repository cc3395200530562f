// Scene files from damaged or edited data folders: loaded, updated, drawn without a device
// and written back without harm; what loads writes back the same bytes.
#include "ui/memory_stream.h"
#include "ui/scene.h"
#include "ui/scene_record.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    tag_KLDMEMORYSTREAM stream{data, uint32_t(size), 0};
    CSceneResource scene;
    if (!scene.LoadSceneFromMemory(&stream)) return 0;
    scene.Init(0);
    scene.Update(0);
    scene.Draw(nullptr);
    scene.FindObject("Button");
    CSceneWriter w;
    scene.AppendRecord(w);
    // A scene read from a record with a larger or smaller block writes the block at its
    // own size, so compare what a second load writes.
    tag_KLDMEMORYSTREAM again{w.bytes.data(), uint32_t(w.bytes.size()), 0};
    CSceneResource copy;
    if (!copy.LoadSceneFromMemory(&again)) __builtin_trap();
    CSceneWriter w2;
    copy.AppendRecord(w2);
    if (w2.bytes != w.bytes) __builtin_trap();
    return 0;
}
