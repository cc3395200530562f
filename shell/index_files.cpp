// The three index files: a u16 version, u8 counts, then 260-byte names.
#include "shell/index_files.h"
#include "battle/stage_file.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/token_reader.h"
#include "fighter/chara_record.h"
#include "modes/mission_file_head.h"
#include "platform/formats/byte_order.h"
#include "platform/sys/sys.h"

#include <cstdlib>
#include <cstring>

// Loads the character, stage and mission indexes into the game profile. Each loader reads the
// header, builds a zeroed table of its own, fills it name by name, and only when every entry has
// loaded frees the profile's old table and puts the new one in its place. A failure therefore
// frees just the new table. The profile owns the tables until a later load replaces them or the
// release at shut-down frees them.
const char CharaUnityPath[] = "Data\\CharaUnity.dat";
const char StageUnityPath[] = "Data\\StageUnity.dat";
const char MissionUnityPath[] = "Data\\MissionUnity.dat";

namespace {
// Opens an index and checks its version and its count bytes; null when any is missing or wrong.
FILE* OpenIndex(const char* path, uint16_t version, uint8_t* counts, size_t countBytes) {
    FILE* f = SysOpenFile(path, "rb");
    if (!f) return nullptr;
    uint8_t v[2];
    // The chain reads in file order and stops at the first mismatch, so the counts are read only
    // behind the right version. A character index of 3 names has 2 version bytes, 3 count bytes
    // and names at offsets 5, 265 and 525: 785 bytes.
    bool ok =
        fread(v, 1, 2, f) == 2 && GetLe16(v) == version && fread(counts, 1, countBytes, f) == countBytes;
    if (!ok) {
        fclose(f);
        return nullptr;
    }
    return f;
}

// The next name of an index; false when it is short or has no NUL.
bool ReadIndexName(FILE* f, char* name) {
    // Requiring a NUL within the 260 bytes limits a name to 259 characters and lets callers use
    // the buffer as a C string.
    return fread(name, 1, UNITY_NAME_SIZE, f) == UNITY_NAME_SIZE && memchr(name, 0, UNITY_NAME_SIZE);
}

// Also cleans up after a failed load: the table may be null with a nonzero count, or hold records
// that were never reached. Those are still zero from calloc, so FreeCharaRecord must accept a
// zeroed record.
void FreeCharaRecords(CCharaRecord* records, uint32_t count) {
    for (uint32_t i = 0; records && i < count; ++i)
        FreeCharaRecord(&records[i]);
    free(records);
}

// The table comes from calloc, not new, so each stage is destroyed by hand and the block goes to
// free, never delete.
void FreeStages(CStage* stages, uint32_t count) {
    for (uint32_t i = 0; stages && i < count; ++i)
        stages[i].Destroy();
    free(stages);
}

void FreeMissionInfos(CMissionInfo* infos, uint32_t count) {
    for (uint32_t i = 0; infos && i < count; ++i)
        FreeMissionInfo(&infos[i]);
    free(infos);
}

// The head of one mission file from the mission pack; 0 when its entry is missing.
int ReadMissionHead(const CPackFile* pack, CMissionInfo* info) {
    // The caller must have filled in fileName already, as it is the key for the lookup.
    const tag_KLDPACKENTRY* entry = pack->FindEntry(info->fileName);
    if (!entry) return 0;
    uint32_t size = entry->size;
    uint8_t* bytes = pack->ReadEntry(entry);
    if (!bytes) return 0;
    CTokenReader reader;
    int ok = reader.LoadMemory(bytes, size) ? ReadMissionRecord(&reader, info) : 0;
    // The reader is released before the buffer it was loaded from, on success and failure alike.
    reader.Free();
    free(bytes);
    return ok;
}
} // namespace

int LoadCharaUnity() {
    uint8_t counts[3];
    FILE* f = OpenIndex(CharaUnityPath, CHARA_UNITY_VERSION, counts, sizeof(counts));
    if (!f) return 0;
    CCharaRecord* records =
        counts[0] ? static_cast<CCharaRecord*>(calloc(counts[0], sizeof(CCharaRecord))) : nullptr;
    // A count of 0 is valid: the table stays null, the loop is skipped and the profile ends up
    // with an empty list. Null fails only when records were wanted.
    bool ok = counts[0] == 0 || records;
    for (uint32_t i = 0; ok && i < counts[0]; ++i) {
        char name[UNITY_NAME_SIZE];
        ok = ReadIndexName(f, name) && LoadCharaRecord(&records[i], name, uint8_t(i));
    }
    fclose(f);
    if (!ok) {
        FreeCharaRecords(records, counts[0]);
        return 0;
    }
    CGameProfile* p = GetGameProfile();
    // The old table must go while the profile still holds its own count; storing the new count
    // first would walk the old records with the wrong length.
    FreeCharaRecords(p->CharaRecords, p->CharaCount);
    p->CharaCount = counts[0];
    p->SelectableCharaCount = counts[1];
    p->StoryCharaCount = counts[2];
    p->CharaRecords = records;
    return 1;
}

int LoadStageUnity() {
    uint8_t counts[2];
    FILE* f = OpenIndex(StageUnityPath, STAGE_UNITY_VERSION, counts, sizeof(counts));
    if (!f) return 0;
    CStage* stages = counts[0] ? static_cast<CStage*>(calloc(counts[0], sizeof(CStage))) : nullptr;
    bool ok = counts[0] == 0 || stages;
    for (uint32_t i = 0; ok && i < counts[0]; ++i) {
        char name[UNITY_NAME_SIZE];
        // A short name stops the chain, so no stage file is opened from a partly read buffer.
        ok = ReadIndexName(f, name) && stages[i].ReadFile(name);
    }
    fclose(f);
    if (!ok) {
        FreeStages(stages, counts[0]);
        return 0;
    }
    CGameProfile* p = GetGameProfile();
    FreeStages(p->Stages, p->StageCount);
    p->StageCount = counts[0];
    p->SelectableStageCount = counts[1];
    p->Stages = stages;
    return 1;
}

int LoadMissionUnity() {
    uint8_t count;
    FILE* f = OpenIndex(MissionUnityPath, MISSION_UNITY_VERSION, &count, 1);
    if (!f) return 0;
    tag_KLDMISSIONRECORD* records = nullptr;
    CMissionInfo* infos = nullptr;
    bool ok = true;
    if (count) {
        records = static_cast<tag_KLDMISSIONRECORD*>(calloc(count, sizeof(tag_KLDMISSIONRECORD)));
        infos = static_cast<CMissionInfo*>(calloc(count, sizeof(CMissionInfo)));
        // Both tables are needed; if one allocation fails, the shared failure path frees the
        // other.
        ok = records && infos;
    }
    const CPackFile* pack = &GetPackFiles()[PACK_MISSIONDATA];
    // The name is read straight into the info, where ReadMissionHead then looks it up. The mission
    // records get no data here and stay zeroed.
    for (uint32_t i = 0; ok && i < count; ++i)
        ok = ReadIndexName(f, infos[i].fileName) && ReadMissionHead(pack, &infos[i]);
    fclose(f);
    if (!ok) {
        free(records);
        FreeMissionInfos(infos, count);
        return 0;
    }
    CGameProfile* p = GetGameProfile();
    free(p->MissionRecords);
    FreeMissionInfos(p->MissionInfos, p->MissionCount);
    p->MissionCount = count;
    p->MissionRecords = records;
    p->MissionInfos = infos;
    return 1;
}

// Pointers are cleared along with their counts, so a second call frees nothing and a later load
// finds no stale table to release.
void ReleaseIndexFiles() {
    CGameProfile* p = GetGameProfile();
    FreeCharaRecords(p->CharaRecords, p->CharaCount);
    p->CharaRecords = nullptr;
    p->CharaCount = 0;
    FreeStages(p->Stages, p->StageCount);
    p->Stages = nullptr;
    p->StageCount = 0;
    free(p->MissionRecords);
    p->MissionRecords = nullptr;
    FreeMissionInfos(p->MissionInfos, p->MissionCount);
    p->MissionInfos = nullptr;
    p->MissionCount = 0;
}
