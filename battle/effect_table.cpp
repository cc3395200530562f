// The effect definition table and the binding of definitions to loaded resources.
#include "battle/effect_table.h"
#include "battle/effect_instance.h"
#include "engine/graphics/resource_tables.h"
#include "engine/helpers/file_name.h"
#include "engine/pack_file.h"
#include "engine/sound/sound.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {
// Keeps the numbered table of effect definitions and fills its slots from disk files or pack
// entries. Both loaders pass through LoadInto, which grows the table, empties the slot and stores
// a new definition only once its bytes are parsed and, if check is set, its references resolved.
// Table and TableCount are the shared state, and ResizeEffectTable alone changes them as a pair. A
// definition leaves the table through DeleteDefinition, so its live instances end before its data
// goes.
CEffectDefinition** Table = nullptr;
uint16_t TableCount = 0;

// Ends the live instances first, while the data they were spawned from still exists. Null is
// accepted because ResizeEffectTable passes empty slots too.
void DeleteDefinition(CEffectDefinition* def) {
    if (!def) return;
    KillEffectsOf(&def->data);
    delete def;
}

// "folder + file part" of a record's name; the name unchanged without a folder. False when the
// result does not fit a name field.
bool BuildLookupName(const char* folder, const char* name, std::string* out) {
    *out = folder ? std::string(folder) + GetFileName(name) : std::string(name);
    // Strictly less, so that the terminating zero fits as well.
    return out->size() < EFC_NAME_SIZE;
}

// The reason of a failed lookup, formatted only when the caller gave a buffer.
#define REPORT(message, size, ...)                                                                           \
    do {                                                                                                     \
        if (message && size) snprintf(message, size, __VA_ARGS__);                                           \
    } while (0)

// Returns 1 when there is nothing to look up: an emitter without a file name, or of a kind that is
// neither mesh nor texture, keeps the resourceId it has.
int ResolveEmitterResource(CEffectData* d, int i, const char* folder, char* message, size_t size) {
    if (i < 0 || i >= d->emitterCount) {
        // "效果序列号[%d]不存在"
        REPORT(message, size, "\xD0\xA7\xB9\xFB\xD0\xF2\xC1\xD0\xBA\xC5[%d]\xB2\xBB\xB4\xE6\xD4\xDA", i);
        return 0;
    }
    tag_KLDEFCEMITTER* e = &d->emitters[i];
    if (!e->file[0]) return 1;
    if (e->kind != EFC_KIND_MESH && e->kind != EFC_KIND_TEXTURE) return 1;
    std::string name;
    bool fits = BuildLookupName(folder, e->file, &name);
    // A name that is too long skips the search and counts as not found, so it is reported by the
    // same messages below.
    uint16_t id = !fits                      ? kNoResource
                  : e->kind == EFC_KIND_MESH ? FindMesh(name.c_str())
                                             : FindTexture(name.c_str());
    // Stored even when the lookup failed, so a stale id does not survive.
    e->resourceId = id;
    if (id != kNoResource) return 1;
    if (e->kind == EFC_KIND_MESH)
        REPORT(message, size, "\xB2\xCB\xB5\xA5[%s]\xD5\xD2\xB2\xBB\xB5\xBD",
               name.c_str()); // "菜单[%s]找不到"
    else
        REPORT(message, size, "Texture[%s]\xD5\xD2\xB2\xBB\xB5\xBD", name.c_str()); // "Texture[%s]找不到"
    return 0;
}

// Works like ResolveEmitterResource, with 0xFFFF as the id of a sound that was not found; an empty
// file name succeeds and leaves soundId alone.
int ResolveEffectSound(CEffectData* d, int j, const char* folder, char* message, size_t size) {
    if (j < 0 || j >= d->soundCount) {
        // "声音番号[%d]不存在"
        REPORT(message, size, "\xC9\xF9\xD2\xF4\xB7\xAC\xBA\xC5[%d]\xB2\xBB\xB4\xE6\xD4\xDA", j);
        return 0;
    }
    tag_KLDEFCSOUND* s = &d->sounds[j];
    if (!s->file[0]) return 1;
    std::string name;
    uint16_t id = BuildLookupName(folder, s->file, &name) ? FindSound(name.c_str()) : 0xFFFF;
    s->soundId = id;
    if (id <= 0xFFFE) return 1;
    REPORT(message, size, "\xC9\xF9\xD2\xF4[%s]\xD5\xD2\xB2\xBB\xB5\xBD", name.c_str()); // "声音[%s]找不到"
    return 0;
}

// Puts a new definition into the slot and reads it with read; a failed read leaves the slot empty.
template <typename Read> bool LoadInto(uint16_t number, Read read) {
    if (number >= TableCount) {
        // Adding 1 to 0xFFFF would wrap to 0 in 16 bits, and resizing to 0 frees the whole table.
        // The number also serves as the "not found" result of FindEffectDefinition.
        if (number == 0xFFFF) return false;
        ResizeEffectTable(uint16_t(number + 1));
        // A resize that could not allocate keeps the old table, so the slot may still not exist.
        if (number >= TableCount) return false;
    }
    // Done before the new definition is read, so the previous one and its instances are gone even
    // when the load then fails.
    FreeEffectDefinition(number);
    CEffectDefinition* def = new (std::nothrow) CEffectDefinition;
    if (!def) return false;
    if (read(def) > 0) {
        Table[number] = def;
        return true;
    }
    delete def;
    return false;
}
} // namespace

// A source name that is null or too long is refused before the old data is touched. After that the
// name stays empty until parsing and resolving have both succeeded. With check 0
// ResolveEffectReferences is not called at all, so no bounding spheres are computed either.
int CEffectDefinition::ReadBytes(const uint8_t* bytes, size_t size, const char* sourceName, uint32_t check,
                                 const char* folder) {
    if (!sourceName || strlen(sourceName) >= EFC_NAME_SIZE) return 0;
    FreeEffectData(&data);
    name[0] = 0;
    if (!ParseEffectData(bytes, size, &data)) return 0;
    if (check && !ResolveEffectReferences(&data, 1, folder, nullptr, 0, nullptr)) return 0;
    // The length test at the top guarantees that this fits, terminator included.
    strcpy(name, sourceName);
    return 1;
}

int CEffectDefinition::ReadFile(const char* fileName, uint32_t check, const char* folder) {
    // Names come from data files: only regular files below the game folder.
    if (!IsContainedName(fileName) || !SysFileExists(fileName)) return 0;
    FILE* f = SysOpenFile(fileName, "rb");
    if (!f) return 0;
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    size_t got;
    // Gathers the file in 16 KB chunks until fread returns 0, so its size need not be known
    // beforehand.
    while ((got = fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(f);
    return ReadBytes(bytes.data(), bytes.size(), fileName, check, folder);
}

int CEffectDefinition::ReadPackEntry(const char* entryName, uint32_t check, const char* folder,
                                     const CPackFile* pack) {
    if (!pack || !entryName) return 0;
    const tag_KLDPACKENTRY* entry = pack->FindEntry(entryName);
    if (!entry) return 0;
    uint32_t size = entry->size;
    // The entry's bytes come back in a buffer that this method owns and must release with free,
    // whether or not ReadBytes succeeds.
    uint8_t* bytes = pack->ReadEntry(entry);
    if (!bytes) return 0;
    int ok = ReadBytes(bytes, size, entryName, check, folder);
    free(bytes);
    return ok;
}

// Moves the pointers below n into a new array and deletes the definitions at n and above. Going
// from 10 slots to 4 keeps 0 to 3 and ends the effects of 4 to 9.
void ResizeEffectTable(uint16_t n) {
    CEffectDefinition** table = nullptr;
    if (n) {
        // The trailing parentheses null the slots, which marks added ones as empty. On a failed
        // allocation the old table stays as it was.
        table = new (std::nothrow) CEffectDefinition*[n]();
        if (!table) return;
    }
    for (uint32_t i = 0; i < TableCount; ++i) {
        if (i < n)
            table[i] = Table[i];
        else
            DeleteDefinition(Table[i]);
    }
    delete[] Table;
    Table = table;
    TableCount = n;
}

uint16_t GetEffectTableCount() {
    return TableCount;
}

bool LoadEffectDefinition(const char* entryName, uint16_t number, uint32_t check, const char* folder,
                          const CPackFile* pack) {
    return LoadInto(
        number, [&](CEffectDefinition* def) { return def->ReadPackEntry(entryName, check, folder, pack); });
}

bool LoadEffectDefinitionFile(const char* fileName, uint16_t number, uint32_t check, const char* folder) {
    return LoadInto(number, [&](CEffectDefinition* def) { return def->ReadFile(fileName, check, folder); });
}

void FreeEffectDefinition(uint16_t number) {
    if (number >= TableCount || !Table[number]) return;
    DeleteDefinition(Table[number]);
    Table[number] = nullptr;
}

CEffectDefinition* GetEffectDefinition(uint16_t number) {
    return number < TableCount ? Table[number] : nullptr;
}

// Compares case and folder exactly with the name given at load time; of duplicates the lowest
// number wins.
uint16_t FindEffectDefinition(const char* name) {
    if (!name) return 0xFFFF;
    for (uint32_t i = 0; i < TableCount; ++i)
        if (Table[i] && strcmp(Table[i]->name, name) == 0) return uint16_t(i);
    return 0xFFFF;
}

void FreeAllEffectDefinitions() {
    // A size of 0 allocates nothing, so this cannot stop early for lack of memory.
    ResizeEffectTable(0);
}

// Runs in the order emitters, bounding spheres, sounds, and stops at the first failure. A missing
// texture therefore leaves the spheres and sounds untouched, while a missing sound comes after the
// emitters are bound. With check 0 the lookups are skipped and only the spheres are computed, from
// the ids already stored.
int ResolveEffectReferences(CEffectData* d, uint32_t check, const char* folder, char* message,
                            size_t messageSize, int* failIndex) {
    if (!d) return 0;
    for (int i = 0; check && i < d->emitterCount; ++i) {
        if (!ResolveEmitterResource(d, i, folder, message, messageSize)) {
            if (failIndex) *failIndex = i;
            return 0;
        }
    }
    for (int i = 0; i < d->emitterCount; ++i) {
        tag_KLDEFCEMITTER* e = &d->emitters[i];
        if (e->kind != EFC_KIND_MESH || !e->queue) continue;
        // Needs the resourceId bound by the loop above; without a mesh the stored centre and
        // radius remain.
        if (const CMeshRecord* mesh = GetMesh(e->resourceId))
            mesh->ComputeBoundingSphere(&e->centre, &e->radius);
    }
    for (int j = 0; check && j < d->soundCount; ++j) {
        if (!ResolveEffectSound(d, j, folder, message, messageSize)) {
            // An emitter and a sound share this index, so only the message tells which of them
            // failed.
            if (failIndex) *failIndex = j;
            return 0;
        }
    }
    return 1;
}
