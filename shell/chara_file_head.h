// The character record as far as the character index needs it, and the reader of the head
// of a character definition file.
#pragma once

#include <cstdint>

enum { CHARA_FIXED_BLOCK_BYTES = 1300, CHARA_NAME_SIZE = 32, CHARA_MODEL_FILE_SIZE = 260 };

struct CCharaRecord {
    char characterName[CHARA_NAME_SIZE];
    char modelFile[CHARA_MODEL_FILE_SIZE];
    uint8_t rosterIndex;
    uint32_t resourcesLoaded;
    uint8_t formId; // position in the character index
};

// Reads the character file (a loose file, game path) into the record; 0 when it does not open
// or its fixed block is short or damaged.
int LoadCharaRecord(CCharaRecord* record, const char* fileName, uint8_t index);
// Frees the record's battle resources (none are loaded yet by this reader).
void ReleaseCharaModels(CCharaRecord* record);
void FreeCharaRecord(CCharaRecord* record);
