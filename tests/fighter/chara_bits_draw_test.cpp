// A model with bits drawn: a bit away from its bone puts that bone's part where it flies; a
// docked one leaves the model as posed and reports where it sits and how it points.
#include "engine/graphics/resource_tables.h"
#include "engine/model/skin_mesh_record.h"
#include "fighter/player_chara.h"
#include "tests/support/battle_view_fixture.h"

#include <gtest/gtest.h>

namespace {
class BitsDraw : public BattleView {
  protected:
    CPlayerChara* f = nullptr;
    CkldMatrix world;
    void SetUp() override {
        BattleView::SetUp();
        f = AddFighter(0, 0, 0);
        ASSERT_NE(f, nullptr);
        ASSERT_GE(f->bitCount, 2);
        f->position.Set(10, 0, 0);
        world.SetTranslation(&f->position);
        LookAt(CkldVector3::Make(10, 5, -20), f->position);
    }
    static CkldVector3 Place(const CkldMatrix& m) { return CkldVector3::Make(m.m[12], m.m[13], m.m[14]); }
};
} // namespace

TEST_F(BitsDraw, DockedBitsReportTheirBoneAndBitsAwayMoveIt) {
    CSkinMeshRecord* skin = GetSkin(f->skinId);
    ASSERT_NE(skin, nullptr);
    const tag_KLDBITDEF& def = f->bitDefs[0];
    ASSERT_EQ(def.model, skin) << "bit 0 hangs on the body";
    ASSERT_NE(f->bitDefs[1].model, skin) << "bit 1 on the weapon";
    // Docked: the bone stays where the pose puts it (the head's bit, 9.6 up and 0.8 ahead).
    f->bits[0].type = 0;
    f->bits[1].returnPoint.Set(-1, -1, -1);
    f->DrawBitsModel(&world, skin, uint32_t(f->skinInstance));
    const CkldVector3 docked = Place(*def.bone->combinedMatrix);
    EXPECT_NEAR(docked.x, 10, 1e-3);
    EXPECT_NEAR(docked.y, 9.6f, 1e-3);
    EXPECT_NEAR(docked.z, -0.8f, 1e-3);
    EXPECT_NEAR((f->bits[0].returnPoint - docked).Length(), 0, 1e-4);
    // It points down its bone: 90 degrees past level, plus its angle offset.
    EXPECT_NEAR(f->bits[0].direction.x, 180.0f + def.bitAngleOffset.x, 1e-3);
    EXPECT_EQ(f->bits[1].returnPoint.x, -1.0f) << "a bit of another model is left to it";
    // Away: the bone's part is drawn at the bit, the rest of the model where it was.
    f->bits[0].type = 9;
    f->bits[0].position.Set(30, 4, 6);
    f->bits[0].direction.Set(0, 90, 0);
    f->DrawBitsModel(&world, skin, uint32_t(f->skinInstance));
    EXPECT_NEAR((Place(*def.bone->combinedMatrix) - f->bits[0].position).Length(), 0, 1e-3);
    EXPECT_NEAR((f->bits[0].returnPoint - docked).Length(), 0, 1e-4) << "its home is still the bone";
    const CSkinBone* head = skin->FindBone("Head");
    ASSERT_NE(head, nullptr);
    EXPECT_NEAR(Place(*head->combinedMatrix).y, 8.0f, 1e-3);
    // Nothing without a model or an instance.
    f->DrawBitsModel(&world, nullptr, 0);
    f->DrawBitsModel(nullptr, skin, 0);
    f->DrawBitsModel(&world, skin, 9999);
}
