// Damaged and hostile packs: the directory read, lookups and entry reads.
#include "engine/pack_file.h"
#include "tests/support/temp_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempFolder dir;
    const std::string path = dir.File("fuzz.gdp");
    if (!WriteFileBytes(path, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    CPackFile pack;
    if (!pack.Open(path.c_str())) return 0;
    for (uint32_t i = 0; i < pack.entryCount && i < 64; ++i) {
        const tag_KLDPACKENTRY* e = pack.FindEntry(pack.entries[i].name);
        if (!e) abort(); // every name of the directory is found
        free(pack.ReadEntry(e));
    }
    (void)pack.FindEntry("Data\\Efc_aura.efc");
    pack.Close();
    return 0;
}
