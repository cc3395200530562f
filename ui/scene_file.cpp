// The scene file: the scene's name, its object count and the top-level object records.
// Loading builds the new object tree aside and takes it only when the whole file read well.
#include "ui/scene.h"

#include "platform/sys/sys.h"
#include "ui/memory_stream.h"
#include "ui/scene_record.h"

#include <cstring>

namespace {
// Size of an object record with nothing optional in it: 12 bytes for the name, block and texture
// name sizes, 40 + 56 + 64 for five empty tracks and 4 for the child count.
constexpr uint64_t kMinObjectRecordBytes = 176;
}

void CSceneResource::AppendRecord(CSceneWriter& w) {
    if (!name) nameSize = 0;
    w.U32(name ? nameSize : 0);
    if (name) w.Bytes(name, nameSize);
    const uint32_t count = objects ? objects->count : 0;
    w.U32(count);
    for (uint32_t i = 0; i < count; i++) {
        if (objects->items[i]) {
            objects->items[i]->AppendRecord(w);
        } else {
            CSceneObject blank;
            blank.AppendRecord(w);
        }
    }
}

bool CSceneResource::ReadScene(CSceneReader& r) {
    uint32_t size, count;
    // The stored size counts the closing NUL, so a name of four letters has size 5 and its fifth
    // byte must be 0.
    if (!r.U32(&size) || size > r.Remaining()) return false;
    CResourceBase sceneName;
    if (size) {
        char* buffer = sceneName.AllocName(size);
        if (!buffer || !r.Bytes(buffer, size) || buffer[size - 1] != 0) return false;
    }
    // Bounds the loop before anything is built: with 1000 bytes left at most 5 objects are
    // accepted.
    if (!r.U32(&count) || count > r.Remaining() / kMinObjectRecordBytes) return false;
    auto* loaded = new CSceneObjectList;
    if (!loaded) return false;
    for (uint32_t i = 0; i < count; i++) {
        auto* object = new CSceneObject(loaded);
        // Until SetAt succeeds the object is not in the list, so both are destroyed separately.
        if (!object || !object->ReadRecord(r, 1) || !loaded->SetAt(object, loaded->count)) {
            DestroyObject(object);
            DestroyObject(loaded);
            return false;
        }
    }
    FreeObjects();
    objects = loaded;
    if (size) {
        SetName(sceneName.GetName());
    } else {
        // The qualified call frees the name only; the virtual Release would also destroy the
        // objects just taken over.
        CResourceBase::Release();
        nameSize = 0;
    }
    return true;
}

uint32_t CSceneResource::LoadSceneFromMemory(tag_KLDMEMORYSTREAM* stream) {
    if (!stream) return 0;
    CSceneReader r(stream);
    return ReadScene(r) ? 1 : 0;
}

uint32_t CSceneResource::LoadSceneFile(const char* path) {
    FILE* f = path ? SysOpenFile(path, "rb") : nullptr;
    if (!f) return 0;
    CSceneReader r(f);
    const bool ok = ReadScene(r);
    fclose(f);
    return ok ? 1 : 0;
}

uint32_t CSceneResource::SaveSceneFile(const char* path) {
    FILE* f = path ? SysOpenFile(path, "wb") : nullptr;
    if (!f) return 0;
    CSceneWriter w;
    AppendRecord(w);
    const bool ok = w.WriteTo(f);
    // fclose comes first so that the file is closed even after a failed write; its result counts
    // because buffered data may fail to reach the disk only then.
    return fclose(f) == 0 && ok ? 1 : 0;
}
