// Any bytes into the .x reader; what loads is also built, skinned and animated.
#include "platform/formats/xfile.h"
#include "platform/formats/xfile_anim.h"
#include "platform/formats/xfile_mesh.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XFileData file;
    if (!XFileRead(data, size, file, nullptr)) return 0;
    for (const XMeshData& md : file.meshes) {
        XMesh mesh;
        // A mesh that can't be built is skipped, and the ones after it still run.
        if (!XMeshBuild(md, nullptr, mesh, nullptr)) continue;
        XMeshAttributeSort(mesh);
        XSkinInfo skin;
        XSkinInfoBuild(md, mesh, skin);
        // One identity matrix for each bone, so the array handed to the skinning is as long as the
        // bone list; the output arrays below match the mesh's own in length.
        std::vector<XMatrix> bones(skin.bones.size(), XMatrixIdentity());
        std::vector<float> pos(mesh.positions.size()), nrm(mesh.normals.size());
        XSkinUpdate(skin, bones.data(), mesh, pos.data(), nrm.data());
        XBlendVertices blend;
        XSkinBuildBlend(skin, blend);
    }
    XMesh all;
    XMeshBuildCollapsed(file, all, nullptr);
    XAnimController c;
    if (XAnimCreate(file, c)) {
        // Sized from the file's frame list, as the bones are from the skin. The second step is far
        // longer than the first.
        std::vector<XMatrix> frames(file.frames.size(), XMatrixIdentity());
        XAnimAdvanceTime(c, 0.37, frames.data());
        XAnimAdvanceTime(c, 12.5, frames.data());
    }
    return 0;
}
