// A character's battle resources: its skinned model with hit spheres, weapon and form models,
// texture variants, bit bones and voices, taken from the slot counters and given back after
// the battle; the characters that bring partners with them; the records by character id.
#include "engine/config.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/model/model_texture.h"
#include "engine/model/skin_mesh_record.h"
#include "engine/pack_file.h"
#include "engine/sound/sound.h"
#include "fighter/chara_record.h"

#include <cstdlib>
#include <cstring>

namespace {
const uint8_t kVoiceCopies = 4;

struct PartnerRow {
    uint8_t chara;
    uint8_t pack;
    uint8_t count;
    uint8_t partners[5];
};

const PartnerRow kPartners[] = {
    {1, PACK_CHARADATA, 1, {16}},
    {16, PACK_CHARADATA, 1, {1}},
    {11, PACK_CHARADATA, 3, {0, 1, 16}},
    {3, PACK_CHARADATA, 1, {4}},
    {4, PACK_CHARADATA, 1, {3}},
    {7, PACK_EXDATA01, 1, {17}},
    {17, PACK_EXDATA01, 1, {7}},
    {13, PACK_EXDATA02, 1, {20}},
    {20, PACK_EXDATA02, 1, {13}},
    {14, PACK_EXDATA02, 1, {21}},
    {21, PACK_EXDATA02, 1, {14}},
    {15, PACK_EXDATA01, 5, {24, 22, 25, 23, 26}},
    {22, PACK_EXDATA01, 5, {15, 24, 25, 23, 26}},
    {23, PACK_EXDATA01, 5, {15, 24, 22, 25, 26}},
    {24, PACK_EXDATA01, 5, {15, 22, 25, 23, 26}},
    {25, PACK_EXDATA01, 5, {15, 24, 22, 23, 26}},
    {26, PACK_EXDATA01, 5, {15, 24, 22, 25, 23}},
};

CHierarchyMeshContainer* FirstContainer(CSkinMeshRecord* skin) {
    CHierarchyMeshContainer** list = skin ? skin->GetMeshContainers() : nullptr;
    return list ? list[0] : nullptr;
}

// A slot of the counter for a new load; false when the counter has run out of ids.
bool TakeSlot(uint16_t* counter, uint16_t* slot) {
    if (*counter >= kNoResource) return false;
    *slot = (*counter)++;
    return true;
}

// The model of the row's name where one is loaded, else a new slot loaded from the pack.
// A name that is empty never matches (an empty slot has no name either).
bool LoadWeaponModel(tag_KLDWEAPON* w, const CPackFile* pack, uint16_t* skinCounter, uint16_t* meshCounter) {
    const bool skinned = w->animated != 0;
    const uint16_t found = !w->modelFile[0] ? kNoResource
                           : skinned        ? FindSkin(w->modelFile)
                                            : FindMesh(w->modelFile);
    if (found != kNoResource) {
        w->modelId = found;
    } else {
        uint16_t slot;
        if (!TakeSlot(skinned ? skinCounter : meshCounter, &slot)) return false;
        // A failed load leaves an empty record in the slot: it goes too.
        w->modelId = slot;
        w->ownsModel = 1;
        if (!(skinned ? LoadSkinPack(pack, w->modelFile, slot) : LoadMeshPack(pack, w->modelFile, slot)))
            return false;
    }
    if (skinned) {
        CHierarchyMeshContainer* c = FirstContainer(GetSkin(w->modelId));
        w->ownTexture = c && c->materialCount ? c->textures[0] : nullptr;
    }
    return true;
}

// Entries 1 and up of a variant list from the pack: an absent file leaves the entry without
// a texture, bytes that are not a texture fail the load.
bool LoadVariantTextures(tag_KLDTEXTUREVARIANT* list, uint8_t count, const CPackFile* pack) {
    for (uint8_t i = 1; i < count; ++i) {
        const tag_KLDPACKENTRY* entry = list[i].fileName[0] ? pack->FindEntry(list[i].fileName) : nullptr;
        if (!entry) continue;
        uint8_t* bytes = pack->ReadEntry(entry);
        if (!bytes) return false;
        list[i].texture = LoadModelTextureBytes(bytes, entry->size);
        free(bytes);
        if (!list[i].texture) return false;
    }
    return true;
}

bool LoadVariants(CCharaRecord* r, CHierarchyMeshContainer* model, const CPackFile* pack) {
    for (uint32_t k = 0; k < CHARA_VARIANT_LISTS && k < model->materialCount; ++k)
        r->modelTextures[k] = model->textures[k];
    for (uint32_t k = 0; k < CHARA_MODEL_VARIANT_LISTS && k < model->materialCount; ++k) {
        if (!r->textureVariantCounts[k]) continue;
        r->textureVariants[k][0].texture = model->textures[k];
        if (!LoadVariantTextures(r->textureVariants[k], r->textureVariantCounts[k], pack)) return false;
    }
    const int k = CHARA_VARIANT_LISTS - 1;
    if (r->textureVariantCounts[k] && r->weaponCount && r->weapons[0].animated) {
        r->textureVariants[k][0].texture = r->weapons[0].ownTexture;
        if (!LoadVariantTextures(r->textureVariants[k], r->textureVariantCounts[k], pack)) return false;
    }
    return true;
}

void FindBitBones(CCharaRecord* r, CSkinMeshRecord* skin) {
    for (uint8_t i = 0; i < r->bitCount; ++i) {
        tag_KLDBITDEF& b = r->bitDefs[i];
        if (!b.boneName[0]) continue;
        if ((b.bone = skin->FindBone(b.boneName))) {
            b.model = skin;
            r->modelHasBits = 1;
            continue;
        }
        for (uint8_t j = 0; j < r->weaponCount; ++j) {
            tag_KLDWEAPON& w = r->weapons[j];
            CSkinMeshRecord* model = w.animated ? GetSkin(w.modelId) : nullptr;
            if (model && (b.bone = model->FindBone(b.boneName))) {
                b.model = model;
                w.hasBones = 1;
                break;
            }
        }
    }
}

bool LoadVoice(tag_KLDVOICEENTRY* v, CPackFile* pack, uint16_t* soundCounter, int32_t volume) {
    const uint16_t found = v->fileName[0] ? FindSound(v->fileName) : SOUND_NOT_FOUND;
    if (found != SOUND_NOT_FOUND) {
        v->soundId = found;
    } else {
        uint16_t slot;
        if (!TakeSlot(soundCounter, &slot)) return false;
        v->soundId = slot;
        v->ownsSound = 1;
        if (!LoadSoundPack(pack, v->fileName, 0, slot, kVoiceCopies)) return false;
    }
    SetSoundMasterVolume(v->soundId, volume);
    return true;
}

// No resources, no slots: the state before a load.
void ClearLoaderFields(CCharaRecord* r) {
    r->skinId = kNoResource;
    r->modelHasBits = 0;
    memset(r->modelTextures, 0, sizeof r->modelTextures);
    for (int k = 0; k < CHARA_VARIANT_LISTS; ++k)
        for (uint8_t i = 0; i < r->textureVariantCounts[k]; ++i)
            r->textureVariants[k][i].texture = nullptr;
    for (uint8_t i = 0; i < r->weaponCount; ++i) {
        tag_KLDWEAPON& w = r->weapons[i];
        w.modelId = kNoResource;
        w.hasBones = 0;
        w.ownsModel = 0;
        w.ownTexture = nullptr;
    }
    for (uint8_t i = 0; i < r->bitCount; ++i) {
        r->bitDefs[i].bone = nullptr;
        r->bitDefs[i].model = nullptr;
    }
    for (uint16_t i = 0; i < r->voiceCount; ++i) {
        r->voices[i].soundId = kNoResource;
        r->voices[i].ownsSound = 0;
    }
}

// The model and the weapon models show their own textures again (the drawing points their
// materials at variant textures).
void RestoreModelTextures(CCharaRecord* r) {
    if (CHierarchyMeshContainer* c = FirstContainer(GetSkin(r->skinId)))
        for (uint32_t k = 0; k < CHARA_VARIANT_LISTS && k < c->materialCount; ++k)
            c->textures[k] = r->modelTextures[k];
    for (uint8_t i = 0; i < r->weaponCount; ++i) {
        const tag_KLDWEAPON& w = r->weapons[i];
        CSkinMeshRecord* model = w.animated ? GetSkin(w.modelId) : nullptr;
        // Only the model this row found: a slot loaded again since holds another.
        if (!model || strcmp(model->name, w.modelFile) != 0) continue;
        CHierarchyMeshContainer* c = FirstContainer(model);
        if (c && c->materialCount) c->textures[0] = w.ownTexture;
    }
}

// Releases the variant textures and frees the slots the record took; a failed load has
// pointed no material anywhere, so only a loaded record restores textures.
void ReleaseTaken(CCharaRecord* r, bool restore) {
    if (restore) RestoreModelTextures(r);
    for (int k = 0; k < CHARA_VARIANT_LISTS; ++k)
        for (uint8_t i = 1; i < r->textureVariantCounts[k]; ++i)
            ReleaseModelTexture(r->textureVariants[k][i].texture);
    if (r->skinId != kNoResource) FreeSkin(r->skinId);
    for (uint8_t i = 0; i < r->weaponCount; ++i) {
        const tag_KLDWEAPON& w = r->weapons[i];
        if (!w.ownsModel) continue;
        if (w.animated)
            FreeSkin(w.modelId);
        else
            FreeMesh(w.modelId);
    }
    for (uint16_t i = 0; i < r->voiceCount; ++i)
        if (r->voices[i].ownsSound) FreeSound(r->voices[i].soundId);
    ClearLoaderFields(r);
}

bool LoadAll(CCharaRecord* r, CPackFile* pack, uint16_t* skinCounter, uint16_t* meshCounter,
             uint16_t* soundCounter, int32_t voiceVolume) {
    uint16_t slot;
    if (!TakeSlot(skinCounter, &slot)) return false;
    r->skinId = slot;
    if (!LoadSkinPack(pack, r->modelFile, slot)) return false;
    CSkinMeshRecord* skin = GetSkin(slot);
    if (!skin) return false;
    skin->SetInstanceInUse(1, 0);
    skin->SetHitSphereCount(r->hitSphereCount);
    for (uint8_t i = 0; i < r->hitSphereCount; ++i) {
        const tag_KLDHITSPHERE& s = r->hitSpheres[i];
        // A bone the model lacks leaves that sphere unplaced.
        skin->SetHitSphere(s.boneName, s.radius, s.mask, i);
    }
    for (uint8_t i = 0; i < r->weaponCount; ++i)
        if (!LoadWeaponModel(&r->weapons[i], pack, skinCounter, meshCounter)) return false;
    CHierarchyMeshContainer* model = FirstContainer(skin);
    if (!model || !LoadVariants(r, model, pack)) return false;
    FindBitBones(r, skin);
    for (uint16_t i = 0; i < r->voiceCount; ++i)
        if (!LoadVoice(&r->voices[i], pack, soundCounter, voiceVolume)) return false;
    return true;
}

const PartnerRow* FindPartners(uint32_t c) {
    for (const PartnerRow& row : kPartners)
        if (row.chara == c) return &row;
    return nullptr;
}
} // namespace

CCharaRecord* GetCharaRecord(uint32_t n) {
    CGameProfile* p = GetGameProfile();
    return n < p->CharaCount && p->CharaRecords ? &p->CharaRecords[n] : nullptr;
}

uint8_t GetCharaPack(uint32_t c) {
    switch (c) {
    case 5:
    case 6:
    case 7:
    case 15:
    case 17:
    case 18:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
        return PACK_EXDATA01;
    case 11:
    case 12:
    case 13:
    case 14:
    case 20:
    case 21:
        return PACK_EXDATA02;
    default:
        return PACK_CHARADATA;
    }
}

const uint8_t* GetCharaPartners(uint32_t c, uint8_t* count, uint8_t* pack) {
    const PartnerRow* row = FindPartners(c);
    *count = row ? row->count : 0;
    *pack = row ? row->pack : uint8_t(PACK_CHARADATA);
    return row ? row->partners : nullptr;
}

int LoadCharaModels(CCharaRecord* r, CPackFile* pack, uint16_t* skinCounter, uint16_t* meshCounter,
                    uint16_t* soundCounter, int32_t voiceVolume) {
    if (!r || !pack || !skinCounter || !meshCounter || !soundCounter) return 0;
    if (r->resourcesLoaded) return 1;
    const uint16_t skins = *skinCounter, meshes = *meshCounter, sounds = *soundCounter;
    ClearLoaderFields(r);
    if (!LoadAll(r, pack, skinCounter, meshCounter, soundCounter, voiceVolume)) {
        // Exactly what this call took goes back, and its slots are free for the next load.
        ReleaseTaken(r, false);
        *skinCounter = skins;
        *meshCounter = meshes;
        *soundCounter = sounds;
        return 0;
    }
    r->resourcesLoaded = 1;
    return 1;
}

int LoadCharaResources(uint32_t c) {
    CCharaRecord* record = GetCharaRecord(c);
    if (!record) return 0;
    CPackFile* packs = GetPackFiles();
    uint16_t* counters = GetGameProfile()->ResourceSlotCounters;
    const int32_t volume = GetVoiceVolume();
    if (!LoadCharaModels(record, &packs[GetCharaPack(c)], &counters[2], &counters[1], &counters[4], volume))
        return 0;
    uint8_t count, pack;
    const uint8_t* partners = GetCharaPartners(c, &count, &pack);
    for (uint8_t i = 0; i < count; ++i) {
        // Partners the index does not hold are left out.
        CCharaRecord* partner = GetCharaRecord(partners[i]);
        if (partner &&
            !LoadCharaModels(partner, &packs[pack], &counters[2], &counters[1], &counters[4], volume))
            return 0;
    }
    return 1;
}

void ReleaseCharaModels(CCharaRecord* r) {
    if (!r || !r->resourcesLoaded) return;
    ReleaseTaken(r, true);
    r->resourcesLoaded = 0;
}
