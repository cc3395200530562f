// The computer opponent's random draws.
#include "battle/com_chara.h"
#include "platform/sys/sys.h"

namespace {
ComRandSource Source = nullptr;
} // namespace

void SetComRandSource(ComRandSource source) {
    Source = source;
}

int ComRand() {
    return Source ? Source() : SysRand();
}
