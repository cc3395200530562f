// A knocked-out fighter comes back: a random spot of the stage box whose column holds no
// collision triangle, entered from the top of the box.
#include "battle/stage_file.h"
#include "engine/math/geometry.h"
#include "fighter/chara.h"
#include "fighter/chara_geometry.h"

#include "platform/sys/sys.h"

namespace {
// Draws before a stage without a free spot gives up and takes its first start point.
const uint32_t kRespawnDraws = 10000;

// The first triangle near the column that the vertical segment crosses.
bool ColumnBlocked(const CStage* stage, const CkldVector3& top, const CkldVector3& bottom, const float* box) {
    for (uint32_t i = 0, n = stage->GetTriangleCount(); i < n; ++i) {
        CkldVector3 a, b, c, hit;
        if (!stage->GetTriangle(i, &a, &b, &c)) continue;
        if (IsTriangleOutsideBox(&a, &b, &c, box)) continue;
        if (IntersectSegmentTriangle(&bottom, &top, &a, &b, &c, &hit)) return true;
    }
    return false;
}
} // namespace

uint32_t CChara::Respawn(CStage* stage) {
    if (!stage) return 0;
    const CkldVector3 h = *stage->GetHalfExtents();
    bool placed = false;
    for (uint32_t draw = 0; draw < kRespawnDraws && !placed; ++draw) {
        const float x = RandomAcross(h.x), z = RandomAcross(h.z);
        position.Set(x, h.y - height, z);
        const CkldVector3 bottom = CkldVector3::Make(x, -height, z);
        const float box[6] = {x - radius, -height - radius, z - radius, x + radius, h.y - height, z + radius};
        const bool crossed = ColumnBlocked(stage, position, bottom, box);
        position.y = 0;
        const bool moved = KeepInStage(stage, &position, height) != 0;
        placed = !moved && !crossed;
    }
    if (!placed) position = *stage->GetStartPosition(0);
    burst = 0;
    hp = shownHp = maxHp;
    mp = 100;
    state = CHARA_RESPAWN_DROP;
    request = REQUEST_NONE;
    position.y = h.y - height;
    return 1;
}
