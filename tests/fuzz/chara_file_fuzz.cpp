// Damaged character definition files: the whole input is the file.
#include "fighter/chara_record.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CCharaRecord record{};
    if (ReadCharaRecordBytes(&record, data, size, 0)) FreeCharaRecord(&record);
    return 0;
}
