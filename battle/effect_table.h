// Effect definitions by 16-bit number: loading from disk or a pack, the binding of emitters
// and sounds to loaded resources, finding and freeing.
#pragma once

#include "battle/effect_file.h"

#include <cstddef>
#include <cstdint>

struct CEffectInstance;
struct CPackFile;
struct CkldVector3;

struct CEffectDefinition {
    char name[EFC_NAME_SIZE]; // empty until a load succeeds
    CEffectData data;

    CEffectDefinition() : name{}, data{} {}
    ~CEffectDefinition() { FreeEffectData(&data); }
    CEffectDefinition(const CEffectDefinition&) = delete;
    CEffectDefinition& operator=(const CEffectDefinition&) = delete;

    // Positive on success. The disk file must be a game path inside the game's folder.
    int ReadFile(const char* fileName, uint32_t check, const char* folder);
    int ReadPackEntry(const char* entryName, uint32_t check, const char* folder, const CPackFile* pack);
    // The same over the bytes of a whole file.
    int ReadBytes(const uint8_t* bytes, size_t size, const char* name, uint32_t check, const char* folder);
    // A new instance of this definition, not linked into the effect list (effect_instance.cpp);
    // null when it cannot be allocated.
    CEffectInstance* MakeInstance(const CkldVector3* position, const CkldVector3* direction,
                                  uint32_t release);
};

void ResizeEffectTable(uint16_t n);
uint16_t GetEffectTableCount();
// A failed load leaves the slot empty.
bool LoadEffectDefinition(const char* entryName, uint16_t number, uint32_t check, const char* folder,
                          const CPackFile* pack);
bool LoadEffectDefinitionFile(const char* fileName, uint16_t number, uint32_t check, const char* folder);
// Also ends every live instance spawned from the definition.
void FreeEffectDefinition(uint16_t number);
CEffectDefinition* GetEffectDefinition(uint16_t number);
uint16_t FindEffectDefinition(const char* name);
void FreeAllEffectDefinitions();

// Binds emitters to textures or meshes and sounds to sound slots by folder + file name. With a
// message buffer the reason of a failure is written into it (CP936); failIndex gets the record.
int ResolveEffectReferences(CEffectData* data, uint32_t check, const char* folder, char* message,
                            size_t messageSize, int* failIndex);
