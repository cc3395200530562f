// Stage files from damaged or modded packs: read, collide and release without harm. The bytes
// after the stage file, when there are any, are its collision mesh, so the triangle tests run
// on arbitrary corners too: a u16 vertex count, that many x, y, z floats, then u16 corner
// indices, three per face.
#include "battle/stage_file.h"
#include "engine/helpers/byte_cursor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void BuildCollision(CStage& stage, const uint8_t* data, size_t size) {
    const size_t used = StageFileSize(data[828]);
    CByteCursor c{data + used, data + size};
    if (!c.Has(2)) return;
    uint32_t vertices = c.U16();
    vertices = uint32_t(std::min<size_t>(vertices, size_t(c.end - c.p) / 12));
    CkldVector3* positions = new CkldVector3[vertices ? vertices : 1];
    for (uint32_t i = 0; i < vertices; ++i)
        positions[i] = c.Vec();
    const uint32_t faces = uint32_t(size_t(c.end - c.p) / 6);
    uint16_t* indices = static_cast<uint16_t*>(malloc(size_t(faces ? faces : 1) * 6));
    for (uint32_t i = 0; i < faces * 3; ++i)
        indices[i] = c.U16();
    stage.collisionVertices = CMeshVertexPositions{positions, sizeof(CkldVector3), vertices};
    stage.collisionIndices = CMeshFaceIndices{indices, faces};
}

void FreeCollision(CStage& stage) {
    delete[] stage.collisionVertices.positions;
    free(stage.collisionIndices.indices);
    stage.collisionVertices = CMeshVertexPositions{nullptr, 0, 0};
    stage.collisionIndices = CMeshFaceIndices{nullptr, 0};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CStage stage{};
    if (stage.ReadBytes(data, size)) {
        BuildCollision(stage, data, size);
        const CkldVector3 down = CkldVector3::Make(0, -1, 0), slant = CkldVector3::Make(1, -2, 0.5f);
        for (const CkldVector3& from : {CkldVector3::Make(1e6f, 0, -1e6f), CkldVector3::Make(0, 5, 0),
                                        CkldVector3::Make(1, 1, 1)}) {
            CkldVector3 p = from;
            stage.Intersect(&p, &down);
            p = from;
            stage.Intersect(&p, &slant);
            p = from;
            KeepInStage(&stage, &p, 5.0f);
        }
        CkldVector3 p;
        for (uint8_t i = 0; i < 33; ++i)
            if (CkldVector3* s = stage.GetStartPosition(i)) p = *s;
        KeepInStage(&stage, &p, 0.5f);
        FreeCollision(stage);
    }
    stage.Destroy();
    return 0;
}
