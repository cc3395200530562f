// The area bursts: their radius follows the time of their first effect, piece by piece by
// type, and some shake the stage while they grow.
#include "battle/shot_behaviour.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "fighter/chara.h"

#include <cfloat>

namespace {
// radius = base + slope x (t - from), while t is below `until` (or at it, when inclusive).
struct AreaPiece {
    float until;
    // Decides which piece owns the boundary: type 78 at exactly 0.5 still uses its first piece.
    uint8_t inclusive;
    float base, slope, from;
};

// One curve shared by up to three types. Pieces are tried in order and the first that covers t
// decides, so they must stand in rising order of until.
struct AreaRow {
    uint8_t types[3];
    // Unused entries of types are 0, and this count keeps them from matching type 0.
    uint8_t typeCount;
    float quake; // seconds of stage quake each frame; 0 none
    AreaPiece pieces[4];
};

const float Always = FLT_MAX;

// For type 78 the radius grows to 192 x 0.5 = 96 in the first half second, then by 32 a second,
// giving 128 at 1.5. A last piece of zeros ends the burst's reach there.
const AreaRow AreaRows[] = {
    {{78}, 1, 0.1f, {{0.5f, 1, 0, 192, 0}, {Always, 0, 96, 80.0f / 2.5f, 0.5f}}},
    {{79, 93},
     2,
     0.4f,
     {{0.7f, 0, 0, 432.0f / 0.7f, 0}, {1.2f, 0, 432, 595.2f, 0.7f}, {Always, 0, 730, 326.4f / 1.2f, 1.2f}}},
    {{100}, 1, 0.1f, {{1.0f, 0, 0, 100, 0}, {Always, 0, 0, 0, 0}}},
    {{129, 130, 139}, 3, 0.1f, {{0.5f, 1, 0, 115.2f, 0}, {Always, 0, 0, 0, 0}}},
    {{131, 132}, 2, 0.0f, {{0.5f, 1, 0, 70, 0}, {Always, 0, 0, 0, 0}}},
    {{133, 135}, 2, 0.3f, {{1.4f, 1, 0, 384.0f / 1.4f, 0}, {Always, 0, 384, 134.4f, 1.4f}}},
    {{134}, 1, 0.4f, {{1.4f, 1, 0, 768.0f / 1.4f, 0}, {Always, 0, 768, 230.4f, 1.4f}}},
    {{136}, 1, 0.1f, {{0.5f, 0, 0, 200, 0}, {Always, 0, 100, 0, 0}}},
    {{137}, 1, 0.1f, {{0.5f, 0, 0, 200, 0}, {Always, 0, 100, 100.0f / 1.9f, 0.5f}}},
    {{138}, 1, 0.1f, {{0.5f, 1, 0, 240, 0}, {Always, 0, 0, 0, 0}}},
    {{140}, 1, 0.1f, {{0.2f, 0, 0, 500, 0}, {Always, 0, 0, 0, 0}}},
    {{141},
     1,
     0.4f,
     {{0.2f, 1, 760, 340, 1.4f},
      {0.9f, 0, 0, 450.0f / 0.7f, 0.2f},
      {1.4f, 0, 450, 620, 0.9f},
      {Always, 0, 760, 340, 1.4f}}},
    {{142, 143}, 2, 0.0f, {{0.2f, 1, 0, 15.0f / 0.17f, 0}, {Always, 0, 0, 0, 0}}},
};

const AreaRow* FindAreaRow(uint8_t type) {
    for (const AreaRow& r : AreaRows)
        for (uint8_t i = 0; i < r.typeCount; ++i)
            if (r.types[i] == type) return &r;
    return nullptr;
}
} // namespace

float GetAreaShotRadius(uint8_t type, float t, float* quake) {
    if (quake) *quake = 0;
    // Past 2.4 seconds the rows no longer count: the radius is 0 and the quake stays 0, except
    // that type 136 holds 100 until 4 seconds.
    if (t > 2.4f) return type == 136 && t < 4.0f ? 100.0f : 0.0f;
    const AreaRow* row = FindAreaRow(type);
    if (!row) return 0.0f;
    if (quake) *quake = row->quake;
    for (const AreaPiece& p : row->pieces)
        if (t < p.until || (p.inclusive && t <= p.until)) return p.base + p.slope * (t - p.from);
    // Each row ends with an Always piece, so only a t that is NaN gets here.
    return 0.0f;
}

// The effect is the burst's clock, so a shot without one is destroyed at once.
void CShot::UpdateAreaShot() {
    CEffectInstance* e = Effect(0);
    if (!e) {
        Destroy();
        return;
    }
    float quake = 0;
    param.radius = GetAreaShotRadius(param.type, e->GetTime(), &quake);
    // Requested again on each update while the row has a quake, which keeps the stage shaking
    // until the 2.4 second limit.
    if (quake > 0.0f)
        if (CStage* stage = GetBattleStage()) stage->StartQuake(quake);
    // Checked last, after the radius and quake have been taken from the effect's final time.
    if (e->IsFinished()) Destroy();
}
