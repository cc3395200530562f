// Static meshes: loading from files and packs, materials and textures, geometry readers.
#include "engine/model/mesh_record.h"

#include "engine/model/model_texture.h"
#include "engine/pack_file.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

// Loads a static mesh from a loose file or a pack entry into a record, and hands its geometry and
// materials to readers. Both loads read the whole file into memory and share MeshLoadBytes,
// differing only in where textures come from. The record owns all it points to, and Free returns
// it to the empty state in which a load must find it. A null mesh marks an empty record, which the
// geometry readers refuse.
void SetMeshMaterial(CMeshMaterial* m, const XMaterial& x) {
    memcpy(m->diffuse, x.diffuse, sizeof m->diffuse);
    memcpy(m->ambient, x.diffuse, sizeof m->ambient);
    memcpy(m->specular, x.specular, sizeof x.specular);
    m->specular[3] = 1.0f;
    memcpy(m->emissive, x.emissive, sizeof x.emissive);
    m->emissive[3] = 1.0f;
    m->power = x.power;
}

XMaterial DefaultMeshMaterial() {
    XMaterial m{};
    m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 0.5f;
    m.diffuse[3] = 1.0f;
    return m;
}

namespace {

char* CopyString(const std::string& s) {
    char* p = static_cast<char*>(malloc(s.size() + 1));
    memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

void SetName(char* dest, const char* name) {
    // A longer name is cut to 259 characters; strncpy writes no terminator then, so the last byte
    // is set by hand.
    strncpy(dest, name ? name : "", 259);
    dest[259] = 0;
}

} // namespace

// Packs the vertices in the order the layout flags demand. With normal, colour and texture
// coordinates present they sit at offsets 12, 24 and 28; without a colour, the texture coordinates
// move up to 24. Replacement arrays need three floats per vertex, and a null one means the mesh's
// own.
void BuildInterleavedVertices(const XMesh& mesh, std::vector<uint8_t>& out, const float* positions,
                              const float* normals) {
    if (!positions) positions = mesh.positions.data();
    if (!normals) normals = mesh.normals.data();
    const uint32_t stride = XFvfStride(mesh.fvf);
    const uint32_t n = mesh.VertexCount();
    out.assign(size_t(stride) * n, 0);
    for (uint32_t v = 0; v < n; ++v) {
        uint8_t* p = &out[size_t(v) * stride];
        memcpy(p, &positions[size_t(v) * 3], 12);
        p += 12;
        if (mesh.fvf & XFVF_NORMAL) {
            memcpy(p, &normals[size_t(v) * 3], 12);
            p += 12;
        }
        if (mesh.fvf & XFVF_DIFFUSE) {
            memcpy(p, &mesh.colors[v], 4);
            p += 4;
        }
        if (mesh.fvf & XFVF_TEX1) memcpy(p, &mesh.texcoords[size_t(v) * 2], 8);
    }
}

CMeshRecord::CMeshRecord()
    : mesh(nullptr), vertexData(nullptr), name{}, currentTextures(nullptr),
      loadedTextures(nullptr), materials(nullptr), materialCount(0), textureNameCount(0),
      textureNames(nullptr) {}

CMeshRecord::~CMeshRecord() {
    Free();
}

// Textures are released through loadedTextures alone, because currentTextures holds the same
// pointers, perhaps one of them several times. The counts drive the loops and so are cleared after
// them. A second call finds only nulls and zeros.
void CMeshRecord::Free() {
    free(materials);
    materials = nullptr;
    for (uint32_t i = 0; loadedTextures && i < materialCount; ++i)
        ReleaseModelTexture(loadedTextures[i]);
    free(loadedTextures);
    free(currentTextures);
    loadedTextures = currentTextures = nullptr;
    for (uint32_t i = 0; i < textureNameCount; ++i)
        free(textureNames[i]);
    free(textureNames);
    textureNames = nullptr;
    materialCount = textureNameCount = 0;
    delete mesh;
    mesh = nullptr;
    delete vertexData;
    vertexData = nullptr;
}

void CMeshRecord::Destroy(CMeshRecord* record) {
    delete record;
}

CModelTextureSource ModelTexturesFromFiles() {
    return {[](const void*, const char* name) { return LoadModelTextureFile(name); }, nullptr};
}

CModelTextureSource ModelTexturesFromPack(const CPackFile* pack) {
    return {[](const void* p, const char* name) {
                return LoadModelTexturePack(static_cast<const CPackFile*>(p), name);
            },
            pack};
}

// Expects a freed record, since old pointers are overwritten. Bytes that do not parse return false
// before the record is touched.
bool MeshLoadBytes(CMeshRecord* r, const uint8_t* bytes, size_t size, const CModelTextureSource& textures) {
    XFileData file;
    auto mesh = std::make_unique<XMesh>();
    if (!XFileRead(bytes, size, file, nullptr) || !XMeshBuildCollapsed(file, *mesh, nullptr)) return false;
    // A mesh without materials draws with one plain material.
    if (mesh->materials.empty()) mesh->materials.push_back(DefaultMeshMaterial());
    // Puts the faces of each material into one range, which the subset drawing relies on.
    XMeshAttributeSort(*mesh);
    const uint32_t count = uint32_t(mesh->materials.size());
    r->materials = static_cast<CMeshMaterial*>(calloc(count, sizeof(CMeshMaterial)));
    r->currentTextures = static_cast<GfxTexture**>(calloc(count, sizeof(GfxTexture*)));
    r->loadedTextures = static_cast<GfxTexture**>(calloc(count, sizeof(GfxTexture*)));
    r->materialCount = count;
    r->textureNameCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const XMaterial& x = mesh->materials[i];
        SetMeshMaterial(&r->materials[i], x);
        const char* tex = x.textureFile.c_str();
        GfxTexture* t = *tex ? textures.load(textures.context, tex) : nullptr;
        r->currentTextures[i] = r->loadedTextures[i] = t;
        // Counts loaded textures, not named ones. Of three materials naming a, nothing and b,
        // where b fails to load, the count is 1 and textureNames holds only a.
        if (t) ++r->textureNameCount;
    }
    if (r->textureNameCount) {
        r->textureNames = static_cast<char**>(calloc(r->textureNameCount, sizeof(char*)));
        uint32_t k = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (r->currentTextures[i]) r->textureNames[k++] = CopyString(mesh->materials[i].textureFile);
    }
    r->vertexData = new std::vector<uint8_t>();
    BuildInterleavedVertices(*mesh, *r->vertexData);
    // Set last, after all else is in place, because the draws and readers take a non-null mesh to
    // mean a complete record.
    r->mesh = mesh.release();
    return true;
}

bool MeshLoadFile(CMeshRecord* r, const char* path) {
    if (!r) return false;
    r->Free();
    r->name[0] = 0;
    std::vector<unsigned char> bytes;
    if (!ReadModelFile(path, bytes) ||
        !MeshLoadBytes(r, bytes.data(), bytes.size(), ModelTexturesFromFiles())) {
        r->Free();
        ShowModelLoadError();
        return false;
    }
    SetName(r->name, path);
    return true;
}

bool MeshLoadMemory(CMeshRecord* r, const CPackFile* pack, const char* entryName) {
    if (!r || !pack || !entryName) return false;
    const tag_KLDPACKENTRY* entry = pack->FindEntry(entryName);
    uint8_t* bytes = entry ? pack->ReadEntry(entry) : nullptr;
    if (!bytes) return false;
    // Freed only once the entry has been read: a missing entry returns false with the old mesh
    // still loaded and no message, while MeshLoadFile empties the record first.
    r->Free();
    r->name[0] = 0;
    const bool ok = MeshLoadBytes(r, bytes, entry->size, ModelTexturesFromPack(pack));
    free(bytes);
    if (!ok) {
        r->Free();
        ShowModelLoadError();
        return false;
    }
    SetName(r->name, entryName);
    return true;
}

bool CMeshRecord::ComputeBoundingSphere(CkldVector3* centre, float* radius) const {
    if (!centre || !radius || !mesh) return false;
    float c[3];
    if (!XComputeBoundingSphere(vertexData->data(), mesh->VertexCount(), XFvfStride(mesh->fvf), c, radius))
        return false;
    centre->x = c[0], centre->y = c[1], centre->z = c[2];
    return true;
}

bool CMeshRecord::LockVertices(const uint8_t** data, uint32_t* stride, uint32_t* count) const {
    if (!mesh || !data || !stride || !count) return false;
    *data = vertexData->data();
    *stride = XFvfStride(mesh->fvf);
    *count = mesh->VertexCount();
    return true;
}

// The caller owns the array and must use delete[]. Positions are copied out packed, while stride
// still reports the bytes per vertex of the interleaved data. An empty mesh gives a one-element
// array, so success never means null.
bool CMeshRecord::GetVertexPositions(CMeshVertexPositions* out) const {
    const uint8_t* data;
    uint32_t stride, count;
    if (!out || !LockVertices(&data, &stride, &count)) return false;
    CkldVector3* p = new (std::nothrow) CkldVector3[count ? count : 1];
    if (!p) return false;
    for (uint32_t i = 0; i < count; ++i) {
        float f[3];
        memcpy(f, data + size_t(i) * stride, sizeof f);
        p[i].x = f[0], p[i].y = f[1], p[i].z = f[2];
    }
    out->positions = p;
    out->stride = stride;
    out->count = count;
    return true;
}

// The array comes from calloc, so the caller releases it with free, unlike the positions.
bool CMeshRecord::GetFaceIndices(CMeshFaceIndices* out) const {
    if (!out || !mesh) return false;
    const uint32_t faces = mesh->FaceCount();
    uint16_t* idx = static_cast<uint16_t*>(calloc(size_t(faces ? faces : 1) * 3, sizeof(uint16_t)));
    if (!idx) return false;
    for (size_t i = 0; i < size_t(faces) * 3; ++i)
        idx[i] = uint16_t(mesh->indices[i]);
    out->indices = idx;
    out->faceCount = faces;
    return true;
}

void CMeshRecord::SetMaterialTexture(uint32_t choice, uint32_t material) {
    if (material >= materialCount || choice >= materialCount) return;
    // Only the shown pointer changes; ownership stays with loadedTextures, so
    // RestoreMaterialTextures can undo any choice.
    currentTextures[material] = loadedTextures[choice];
}

void CMeshRecord::RestoreMaterialTextures() {
    for (uint32_t i = 0; i < materialCount; ++i)
        currentTextures[i] = loadedTextures[i];
}
