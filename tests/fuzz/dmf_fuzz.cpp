// Any text into the dmf reader; what loads is also built and its items evaluated.
#include "engine/model/dmf_model.h"
#include "engine/token_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTokenReader reader;
    if (!reader.LoadMemory(data, uint32_t(size))) return 0;
    CDmfModel model;
    if (!ReadDmfModel(&reader, &model, "fuzz")) return 0;
    model.Build();
    for (const CDmfObject& o : model.objects)
        for (const CDmfObjectItem& item : o.items) {
            CDmfKey key;
            EvaluateDmfItemKey(&item, 12.5f, &key);
        }
    model.Free();
    return 0;
}
