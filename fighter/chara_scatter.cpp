// Ownerless attack objects scattered over the stage before a battle: each at a random point
// inside the stage, off its collision mesh, at least 65 units from every fighter and from the
// objects placed before it.
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "fighter/chara.h"
#include "fighter/chara_geometry.h"
#include "fighter/net_senders.h"
#include "platform/sys/sys.h"

#include <vector>

namespace {
// Objects by the scatter setting 0 to 4.
const uint8_t kObjectCounts[] = {0, 10, 15, 20, 30};
const float kSpacing = 65;
// Draws for one object before a stage that has no room left for it ends the scatter.
const uint32_t kDrawsPerObject = 10000;
const size_t kFlushEvery = 5; // points in the list, the fighters' included

bool KeepsApart(const std::vector<CkldVector3>& points, const CkldVector3& p) {
    for (const CkldVector3& q : points)
        if ((q - p).Length() < kSpacing) return false;
    return true;
}
} // namespace

void ScatterStageShots(CStage* stage, CChara** fighters, uint8_t count, uint8_t setting, uint8_t baseType) {
    if (!stage || setting == 0 || setting >= sizeof kObjectCounts) return;
    const CkldVector3 h = *stage->GetHalfExtents();
    std::vector<CkldVector3> points;
    for (uint8_t i = 0; fighters && i < count; ++i)
        if (fighters[i]) points.push_back(*fighters[i]->GetPosition());
    CChara* target = fighters && count > 0 ? fighters[0] : nullptr;
    for (uint8_t n = 0; n < kObjectCounts[setting]; ++n) {
        CkldVector3 p;
        bool found = false;
        for (uint32_t draw = 0; draw < kDrawsPerObject && !found; ++draw) {
            p.x = RandomAcross(h.x);
            p.z = RandomAcross(h.z);
            p.y = RandomAcross(h.y);
            KeepInStage(stage, &p, kSpacing);
            found = KeepsApart(points, p);
        }
        if (!found) return;
        points.push_back(p);
        CreateShot(&p, nullptr, 0, uint8_t(baseType + SysRand() % 2), nullptr, target, 0xFFFF);
        if (points.size() % kFlushEvery == 0) FlushNetMessages();
    }
}
