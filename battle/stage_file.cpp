// Reading a stage file: fixed blocks, little-endian, field by field.
#include "battle/stage_file.h"
#include "engine/helpers/byte_cursor.h"
#include "engine/helpers/file_name.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
struct ByteCursor : CByteCursor {
    // A 260-byte name, always terminated (a name that fills its field loses its last byte).
    void Name(char* out) {
        memcpy(out, p, STAGE_NAME_SIZE);
        out[STAGE_NAME_SIZE - 1] = 0;
        p += STAGE_NAME_SIZE;
    }
};

void ReadObject(ByteCursor& c, CStageObject* o) {
    c.Name(o->resourceFile);
    o->kind = c.p[0];
    c.Skip(2);
    o->slot = c.U16();
    o->position = c.Vec();
    o->rotation = c.Vec();
    o->blendMode = c.U32();
    o->colour = c.U32();
    o->offsetU = c.F32();
    o->offsetV = c.F32();
    o->scrollU = c.F32();
    o->scrollV = c.F32();
    o->timer = c.F32();
    o->rate = c.F32();
    o->visible = c.U32();
    o->ownsSlot = 0;
}
} // namespace

int CStage::ReadBytes(const uint8_t* bytes, size_t size) {
    if (!bytes || size < StageFileSize(0)) return 0;
    uint8_t count = bytes[828];
    if (size < StageFileSize(count)) return 0;
    CStageObject* list = nullptr;
    if (count) {
        list = static_cast<CStageObject*>(calloc(count, sizeof(CStageObject)));
        if (!list) return 0;
    }
    // Reading into a used record: what it held goes first.
    Destroy();
    ByteCursor c{{bytes + 32, bytes + size}};
    c.Name(modelFile);
    c.Name(collisionFile);
    c.Name(shadedFile);
    // The run-time words of the header mean nothing in a file.
    c.Skip(12);
    modelSlot = 0;
    textModel = nullptr;
    collisionSlot = STAGE_NO_SLOT;
    shadedSlot = STAGE_NO_SLOT;
    collisionFlag = c.U32();
    objectCount = count;
    c.Skip(8);
    for (uint32_t i = 0; i < count; ++i)
        ReadObject(c, &list[i]);
    objects = list;
    halfExtents = c.Vec();
    fogColour = c.U32();
    fogStart = c.F32();
    fogEnd = c.F32();
    c.Skip(8);
    shadedFogStart = c.F32();
    shadedFogEnd = c.F32();
    c.Skip(4);
    lightDirection = c.Vec();
    lightDiffuse = c.U32();
    lightSpecular = c.U32();
    lightAmbient = c.U32();
    for (CkldVector3& v : startPositions)
        v = c.Vec();
    for (CkldVector3& v : startDirections)
        v = c.Vec();
    collisionVertices = CMeshVertexPositions{nullptr, 0, 0};
    collisionIndices = CMeshFaceIndices{nullptr, 0};
    textModelSlots = nullptr;
    textModelSlotCount = 0;
    loaded = 0;
    shakeStep = 0;
    quake = 0.0f;
    screenShake = 0;
    clock = 0.0f;
    return 1;
}

int CStage::ReadFile(const char* path) {
    // Index paths come from a data file: only names below the game folder, only regular files
    // (a device or pipe could block the read).
    if (!IsContainedName(path) || !SysFileExists(path)) return 0;
    FILE* f = SysOpenFile(path, "rb");
    if (!f) return 0;
    // The largest stage file has 255 objects; anything after it is not read.
    std::vector<uint8_t> bytes(StageFileSize(255));
    size_t got = fread(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return ReadBytes(bytes.data(), got);
}

void CStage::Destroy() {
    ReleaseResources();
    free(objects);
    objects = nullptr;
    objectCount = 0;
}
