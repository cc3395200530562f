// The head of a character definition file: the fixed block's name fields.
#include "shell/chara_file_head.h"
#include "platform/sys.h"

#include <cstring>

int LoadCharaRecord(CCharaRecord* record, const char* fileName, uint8_t index) {
    // Only regular files: a device or pipe named by a damaged index could block the read.
    if (!record || !fileName || !SysFileExists(fileName)) return 0;
    FILE* f = SysOpenFile(fileName, "rb");
    if (!f) return 0;
    uint8_t block[CHARA_FIXED_BLOCK_BYTES];
    bool ok = fread(block, 1, sizeof(block), f) == sizeof(block);
    fclose(f);
    ok = ok && memchr(block, 0, CHARA_NAME_SIZE) && memchr(block + 32, 0, CHARA_MODEL_FILE_SIZE);
    if (!ok) return 0;
    memcpy(record->characterName, block, CHARA_NAME_SIZE);
    memcpy(record->modelFile, block + 32, CHARA_MODEL_FILE_SIZE);
    record->rosterIndex = block[292];
    record->resourcesLoaded = 0;
    record->formId = index;
    return 1;
}

void ReleaseCharaModels(CCharaRecord* record) {
    if (record) record->resourcesLoaded = 0;
}

void FreeCharaRecord(CCharaRecord* record) {
    ReleaseCharaModels(record);
}
