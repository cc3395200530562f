// The header of a stage file: its three file names, the collision flag and the object count.
#include "battle/stage_file_head.h"
#include "platform/sys.h"

#include <cstring>

int CStage::ReadFile(const char* path) {
    // Only regular files: a device or pipe named by a damaged index could block the read.
    if (!path || !SysFileExists(path)) return 0;
    FILE* f = SysOpenFile(path, "rb");
    if (!f) return 0;
    uint8_t head[STAGE_HEADER_BYTES];
    bool ok = fread(head, 1, sizeof(head), f) == sizeof(head);
    fclose(f);
    for (int i = 0; ok && i < 3; ++i)
        ok = memchr(head + 32 + 260 * i, 0, STAGE_FILE_NAME_SIZE) != nullptr;
    if (!ok) return 0;
    memcpy(modelFile, head + 32, STAGE_FILE_NAME_SIZE);
    memcpy(collisionFile, head + 292, STAGE_FILE_NAME_SIZE);
    memcpy(shadedFile, head + 552, STAGE_FILE_NAME_SIZE);
    collisionFlag = uint32_t(head[824]) | uint32_t(head[825]) << 8 | uint32_t(head[826]) << 16 |
                    uint32_t(head[827]) << 24;
    objectCount = head[828];
    loaded = 0;
    return 1;
}

void CStage::Destroy() {
    loaded = 0;
}
