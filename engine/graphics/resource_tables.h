// The texture, mesh and skin tables by caller-chosen 16-bit id: loads grow a table to the
// id, a load into an occupied slot destroys the occupant first, lookups by name give the
// lowest id.
#pragma once

#include "engine/graphics/texture_record.h"
#include "engine/math/matrix.h"
#include "engine/model/mesh_record.h"
#include "engine/model/skin_mesh_record.h"

#include <cstdint>

struct CPackFile;

const uint16_t kNoResource = 0xFFFF;

void ResizeTextureTable(uint16_t n);
void ResizeMeshTable(uint16_t n);
void ResizeSkinTable(uint16_t n);
uint16_t GetTextureTableCount();
uint16_t GetMeshTableCount();
uint16_t GetSkinTableCount();

bool LoadTextureFile(const char* path, uint16_t id);
bool LoadMeshFile(const char* path, uint16_t id);
bool LoadSkinFile(const char* path, uint16_t id);
bool LoadTexturePack(const CPackFile* pack, const char* entryName, uint16_t id);
bool LoadMeshPack(const CPackFile* pack, const char* entryName, uint16_t id);
bool LoadSkinPack(const CPackFile* pack, const char* entryName, uint16_t id);

CTextureRecord* GetTexture(uint16_t id);
CMeshRecord* GetMesh(uint16_t id);
CSkinMeshRecord* GetSkin(uint16_t id);
uint16_t FindTexture(const char* name);
uint16_t FindMesh(const char* name);
uint16_t FindSkin(const char* name);
void FreeTexture(uint16_t id);
void FreeMesh(uint16_t id);
void FreeSkin(uint16_t id);
void FreeAllTextures();
void FreeAllMeshes();
void FreeAllSkins();
// All three tables (what graphics shut-down frees).
void FreeAllResourceTables();

// Skinned-model instances by skin id (the id last).
int AddSkinInstance(uint16_t id);
int AddSkinInstanceEx(int maxOutputs, int maxSets, int maxTracks, int maxEvents, uint16_t id);
void SetSkinInstanceInUse(uint32_t flag, int instance, uint16_t id);
int FindFreeSkinInstance(uint16_t id);
int SetSkinInstanceAnimation(int instance, int set, uint16_t id);
void ResetSkinInstanceTime(int instance, uint16_t id);
void DrawSkinMesh(const CkldMatrix* world, int instance, double time, uint16_t id);
