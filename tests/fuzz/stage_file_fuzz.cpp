// Stage files from damaged or modded packs: read, collide and release without harm.
#include "battle/stage_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CStage stage{};
    if (stage.ReadBytes(data, size)) {
        CkldVector3 p = CkldVector3::Make(1e6f, 0, -1e6f), d = CkldVector3::Make(0, -1, 0);
        stage.Intersect(&p, &d);
        KeepInStage(&stage, &p, 5.0f);
        for (uint8_t i = 0; i < 33; ++i)
            if (CkldVector3* s = stage.GetStartPosition(i)) p = *s;
    }
    stage.Destroy();
    return 0;
}
