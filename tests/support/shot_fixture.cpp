// The shot tests' fixture (apart from the helpers, which the fuzz targets use without GoogleTest).
#include "battle/effect_instance.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"
#include "tests/support/shot_kit.h"

void ShotTest::SetUp() {
    ASSERT_TRUE(kit.Load(FighterKit::Chara()));
    ASSERT_EQ(InitShots(), 1);
    // A fixed frame time and seed make each test start from the same conditions.
    SetFrameTime(17);
    SysSrand(1);
}

void ShotTest::TearDown() {
    ReleaseShots();
    KillAllEffects();
}

CChara* ShotTest::FighterAt(float x, float y, float z, uint8_t slot, uint8_t team) {
    // The slot becomes a one-bit mask: slot 2 gives 1u << 2 = 4.
    CChara* f = kit.Fighter(1u << slot, team, 0);
    f->position.Set(x, y, z);
    // Posed after the move, because the hit sphere centres are worked out from the position.
    PoseFighter(f);
    return f;
}

CShot* ShotTest::Make(uint8_t type, const CkldVector3& at, const CkldVector3* dir, float value, CChara* owner,
                      CChara* target) {
    return CreateShot(&at, dir, value, type, owner, target, 0xFFFF);
}
