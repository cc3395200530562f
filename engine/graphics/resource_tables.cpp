// The three resource tables and the operations the draw front offers on them.
#include "engine/graphics/resource_tables.h"

#include "engine/pack_file.h"

#include <cstdlib>
#include <cstring>

namespace {

// One table: a heap array of record pointers and its length (not its occupancy).
template <class R> struct Table {
    // The table owns the records its slots point to; a null slot is an id in range that holds no
    // record.
    R** slots = nullptr;
    uint16_t count = 0;
};

// A table starts with no array and a count of 0. FreeAll returns it to that state, so loads can
// grow it again afterwards.
Table<CTextureRecord> textures;
Table<CMeshRecord> meshes;
Table<CSkinMeshRecord> skins;

// One overload per record type lets the templates below share their code. TextureDestroy deletes
// the record too, so a caller must clear or drop the slot's pointer afterwards.
void DestroyRecord(CTextureRecord* r) {
    TextureDestroy(r);
}
void DestroyRecord(CMeshRecord* r) {
    CMeshRecord::Destroy(r);
}
void DestroyRecord(CSkinMeshRecord* r) {
    CSkinMeshRecord::Destroy(r);
}
const char* NameOf(const CTextureRecord* r) {
    return r->name;
}
const char* NameOf(const CMeshRecord* r) {
    return r->name;
}
const char* NameOf(const CSkinMeshRecord* r) {
    return r->name;
}

// Sets the table to exactly n slots. Shrinking destroys the records from id n upward; records
// below n keep their address and id, because only the pointers move to the new array.
template <class R> void Resize(Table<R>& t, uint16_t n) {
    for (uint32_t i = n; i < t.count; ++i) {
        if (t.slots[i]) DestroyRecord(t.slots[i]);
    }
    // The trailing () makes the new slots null. With n = 0 one element is still allocated, though
    // count becomes 0 and no id is in range.
    R** slots = new R*[n ? n : 1]();
    // Copies up to the smaller of the two sizes: from 4 to 10 slots, 0 to 3 are copied and 4 to 9
    // stay null.
    for (uint32_t i = 0; i < n && i < t.count; ++i)
        slots[i] = t.slots[i];
    delete[] t.slots;
    t.slots = slots;
    t.count = n;
}

// Grows the table to the id, destroys the occupant and stores a new empty record, which
// stays in the slot whether or not its load succeeds.
template <class R> R* PrepareSlot(Table<R>& t, uint16_t id) {
    // Loading id 9 into a table of 4 makes it 10 slots long, with 4 to 8 left null.
    if (id >= t.count) Resize(t, uint16_t(id + 1));
    if (t.slots[id]) {
        DestroyRecord(t.slots[id]);
        // Cleared before the allocation, so that a throwing new leaves an empty slot and not a
        // pointer to a destroyed record.
        t.slots[id] = nullptr;
    }
    t.slots[id] = new R();
    return t.slots[id];
}

// Gives null both for an id past the end and for an empty slot, so callers need one test for the
// two cases.
template <class R> R* Get(const Table<R>& t, uint16_t id) {
    return id < t.count ? t.slots[id] : nullptr;
}

// Linear search with an exact, case-sensitive comparison. The count is at most 65535, so the
// highest index is 65534 and a found id never equals kNoResource.
template <class R> uint16_t Find(const Table<R>& t, const char* name) {
    if (!name) return kNoResource;
    for (uint16_t i = 0; i < t.count; ++i)
        if (t.slots[i] && strcmp(NameOf(t.slots[i]), name) == 0) return i;
    return kNoResource;
}

// Empties the slot without shortening the table, so the other ids stay as they are. An id out of
// range or already empty is ignored.
template <class R> void FreeSlot(Table<R>& t, uint16_t id) {
    if (id < t.count && t.slots[id]) {
        DestroyRecord(t.slots[id]);
        t.slots[id] = nullptr;
    }
}

template <class R> void FreeAll(Table<R>& t) {
    for (uint16_t i = 0; i < t.count; ++i)
        if (t.slots[i]) DestroyRecord(t.slots[i]);
    delete[] t.slots;
    t.slots = nullptr;
    t.count = 0;
}

} // namespace

void ResizeTextureTable(uint16_t n) {
    Resize(textures, n);
}
void ResizeMeshTable(uint16_t n) {
    Resize(meshes, n);
}
void ResizeSkinTable(uint16_t n) {
    Resize(skins, n);
}
uint16_t GetTextureTableCount() {
    return textures.count;
}
uint16_t GetMeshTableCount() {
    return meshes.count;
}
uint16_t GetSkinTableCount() {
    return skins.count;
}

// The old record under the id is gone even when this returns false. GetTexture then gives a record
// without a texture, so a non-null record does not prove that the load worked.
bool LoadTextureFile(const char* path, uint16_t id) {
    return TextureLoadFile(PrepareSlot(textures, id), path) != 0;
}
bool LoadMeshFile(const char* path, uint16_t id) {
    return MeshLoadFile(PrepareSlot(meshes, id), path);
}
bool LoadSkinFile(const char* path, uint16_t id) {
    return SkinLoadFile(PrepareSlot(skins, id), path);
}

bool LoadTexturePack(const CPackFile* pack, const char* entryName, uint16_t id) {
    return TextureLoadMemory(PrepareSlot(textures, id), pack, entryName) != 0;
}
bool LoadMeshPack(const CPackFile* pack, const char* entryName, uint16_t id) {
    return MeshLoadMemory(PrepareSlot(meshes, id), pack, entryName);
}
bool LoadSkinPack(const CPackFile* pack, const char* entryName, uint16_t id) {
    return SkinLoadMemory(PrepareSlot(skins, id), pack, entryName);
}

// The table keeps ownership. The pointer goes stale when the id is loaded again, freed or cut off
// by a resize.
CTextureRecord* GetTexture(uint16_t id) {
    return Get(textures, id);
}
CMeshRecord* GetMesh(uint16_t id) {
    return Get(meshes, id);
}
CSkinMeshRecord* GetSkin(uint16_t id) {
    return Get(skins, id);
}
uint16_t FindTexture(const char* name) {
    return Find(textures, name);
}
uint16_t FindMesh(const char* name) {
    return Find(meshes, name);
}
uint16_t FindSkin(const char* name) {
    return Find(skins, name);
}
void FreeTexture(uint16_t id) {
    FreeSlot(textures, id);
}
void FreeMesh(uint16_t id) {
    FreeSlot(meshes, id);
}
void FreeSkin(uint16_t id) {
    FreeSlot(skins, id);
}
void FreeAllTextures() {
    FreeAll(textures);
}
void FreeAllMeshes() {
    FreeAll(meshes);
}
void FreeAllSkins() {
    FreeAll(skins);
}
void FreeAllResourceTables() {
    FreeAllSkins();
    FreeAllMeshes();
    FreeAllTextures();
}

// A missing skin gives -1 here and in FindFreeSkinInstance, while SetSkinInstanceAnimation gives
// 0.
int AddSkinInstance(uint16_t id) {
    CSkinMeshRecord* r = GetSkin(id);
    return r ? r->CreateInstance() : -1;
}

int AddSkinInstanceEx(int maxOutputs, int maxSets, int maxTracks, int maxEvents, uint16_t id) {
    CSkinMeshRecord* r = GetSkin(id);
    return r ? r->CreateInstanceEx(maxOutputs, maxSets, maxTracks, maxEvents) : -1;
}

void SetSkinInstanceInUse(uint32_t flag, int instance, uint16_t id) {
    if (CSkinMeshRecord* r = GetSkin(id)) r->SetInstanceInUse(flag, instance);
}

int FindFreeSkinInstance(uint16_t id) {
    CSkinMeshRecord* r = GetSkin(id);
    return r ? r->FindFreeInstance() : -1;
}

int SetSkinInstanceAnimation(int instance, int set, uint16_t id) {
    CSkinMeshRecord* r = GetSkin(id);
    return r ? r->SetInstanceAnimation(instance, set) : 0;
}

void ResetSkinInstanceTime(int instance, uint16_t id) {
    if (CSkinMeshRecord* r = GetSkin(id)) r->ResetInstanceTime(instance);
}

// Draws nothing when the id has no skin record, and the caller is not told.
void DrawSkinMesh(const CkldMatrix* world, int instance, double time, uint16_t id) {
    if (CSkinMeshRecord* r = GetSkin(id)) DrawSkin(r, world, instance, time);
}
