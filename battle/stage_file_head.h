// The stage record as far as the stage index needs it, and the reader of a stage file's header.
#pragma once

#include <cstdint>

enum { STAGE_HEADER_BYTES = 836, STAGE_FILE_NAME_SIZE = 260 };

struct CStage {
    char modelFile[STAGE_FILE_NAME_SIZE];
    char collisionFile[STAGE_FILE_NAME_SIZE];
    char shadedFile[STAGE_FILE_NAME_SIZE];
    uint32_t collisionFlag;
    uint8_t objectCount;
    uint32_t loaded;

    // Reads the stage file (a loose file, game path); 0, with the record untouched, when it
    // does not open or its header is short or damaged.
    int ReadFile(const char* path);
    void Destroy();
};
