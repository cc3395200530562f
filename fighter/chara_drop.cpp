// A fighter put at a random free point of the stage: anywhere in the box over a column that
// holds no floor, or near the centre on top of the floor below.
#include "fighter/chara.h"
#include "fighter/chara_geometry.h"
#include "platform/sys/sys.h"

namespace {
// Draws before a stage without a fitting point gives up and takes its first start point.
const uint32_t kDropDraws = 10000;
const int kCentreSpan = 400;

float RandomNearCentre() {
    return float(SysRand() % kCentreSpan - kCentreSpan / 2);
}

// What both drops leave: one HP, full MP, no burst, free, facing the stage centre.
void Settle(CChara* f) {
    f->burst = 0;
    f->hp = f->shownHp = 1;
    f->mp = 100;
    const CkldVector3 toCentre = -f->position.Normalized();
    f->TurnYawToward(&toCentre, 0);
    f->state = CHARA_FREE;
    f->request = REQUEST_NONE;
}

void FallBackToStart(CChara* f, CStage* stage) {
    f->position = *stage->GetStartPosition(0);
}
} // namespace

uint32_t CChara::DropAtRandomStagePoint(CStage* stage) {
    if (!stage) return 0;
    const CkldVector3 e = *stage->GetHalfExtents();
    bool placed = false;
    for (uint32_t draw = 0; draw < kDropDraws && !placed; ++draw) {
        const float x = RandomAcross(e.x), z = RandomAcross(e.z);
        position.Set(x, e.y - height, z);
        const CkldVector3 bottom = CkldVector3::Make(x, -height, z);
        const float box[6] = {x - radius, -height - radius, z - radius, x + radius, e.y - height, z + radius};
        placed = !WalkStageTriangles(stage, box, [&](const CStageTriangle& t) {
            return IntersectSegmentTriangleSlide(&position, &bottom, &t.a, &t.b, &t.c, nullptr, nullptr,
                                                 nullptr) != 0;
        });
    }
    if (!placed) FallBackToStart(this, stage);
    position.y = -height;
    Settle(this);
    return 1;
}

uint32_t CChara::DropAtRandomCentrePoint(CStage* stage) {
    if (!stage) return 0;
    const CkldVector3 e = *stage->GetHalfExtents();
    bool placed = false;
    for (uint32_t draw = 0; draw < kDropDraws && !placed; ++draw) {
        const float x = RandomNearCentre(), z = RandomNearCentre();
        position.Set(x, e.y - height, z);
        const CkldVector3 bottom = CkldVector3::Make(x, -e.y, z);
        const float box[6] = {x - radius, -e.y - radius, z - radius, x + radius, e.y - height, z + radius};
        placed = WalkStageTriangles(stage, box, [&](const CStageTriangle& t) {
            CkldVector3 hit;
            if (!IntersectSegmentTriangle(&position, &bottom, &t.a, &t.b, &t.c, &hit)) return false;
            position = hit;
            position.y = hit.y - (radius - 2);
            return true;
        });
    }
    if (!placed) FallBackToStart(this, stage);
    homePosition = position;
    Settle(this);
    return 1;
}
