// One human's battle view on the offscreen device: which fighters near the eye are drawn
// through the translucent queue (half clear, grey) and which are drawn plainly while the
// viewer's skill camera is on.
#include "engine/graphics/resource_tables.h"
#include "engine/model/skin_mesh_record.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "modes/battle_view.h"
#include "tests/support/battle_view_fixture.h"

#include <gtest/gtest.h>

namespace {
class BattleViewDraw : public BattleView {
  protected:
    void SetUp() override {
        BattleView::SetUp();
        Current = this;
        ASSERT_TRUE(UseStage(0));
        viewer = AddFighter(0, 0, 0);
        other = AddFighter(1, 1, 1);
        ASSERT_NE(viewer, nullptr);
        ASSERT_NE(other, nullptr);
        ASSERT_NE(viewer->skinId, other->skinId);
    }
    void TearDown() override {
        Current = nullptr;
        BattleView::TearDown();
    }
    static uint8_t Role(uint8_t slot) { return Current->fighters[slot] ? ROLE_HUMAN : ROLE_OUT; }
    static CBattleCamera* Camera(uint8_t slot) { return &Current->cameras[slot]; }
    // The red of the fighter's model as its last draw left it: 0.5 for the near look of the
    // translucent queue, 1 drawn plainly.
    static float ModelRed(const CChara* f) {
        CSkinMeshRecord* skin = GetSkin(f->skinId);
        if (!skin || !skin->meshContainers || !skin->meshContainerCount) return -1;
        const CHierarchyMeshContainer* c = skin->meshContainers[0];
        return c->materialCount ? c->materials[0].diffuse[0] : -1;
    }
    void Draw() {
        const CBattleRoster r{fighters, count, stage, Role, Camera, nullptr};
        DrawBattleView(r, 0, TexelRect{0, 0, int32_t(kWidth), int32_t(kHeight)}, false, 60, 0, false);
    }

    static BattleViewDraw* Current;
    CPlayerChara* viewer = nullptr;
    CPlayerChara* other = nullptr;
};
BattleViewDraw* BattleViewDraw::Current = nullptr;
} // namespace

// The viewer and the fighter it holds, both near the eye: plain while the skill camera is on,
// through the queue (half clear) while a skill runs without it, as when no skill runs.
TEST_F(BattleViewDraw, OnlyAnActiveSkillCameraDrawsTheViewerAndItsHeldFighterPlainly) {
    const struct {
        const char* row;
        uint8_t state;
        uint32_t active;
        float red;
    } rows[] = {
        {"no skill", CHARA_FREE, 0, 0.5f},
        {"a skill without its camera", CHARA_SKILL, 0, 0.5f},
        {"a skill with its camera", CHARA_SKILL, 1, 1.0f},
    };
    for (const auto& r : rows) {
        viewer->state = r.state;
        viewer->skillCamera.active = r.active;
        other->owner = viewer;
        other->state = CHARA_HELD;
        viewer->owner = other;
        other->position = viewer->position + CkldVector3::Make(3, 0, 0);
        viewer->UpdatePose();
        other->UpdatePose();
        CkldVector3 centre;
        viewer->GetBodyCentre(&centre);
        const CkldVector3 eye = centre + CkldVector3::Make(0, 0, 4);
        cameras[0].eye = cameras[0].goalEye = eye;
        cameras[0].lookAt = cameras[0].goalLookAt = centre;
        cameras[0].up = CkldVector3::Make(0, 1, 0);
        viewer->skillCamera.eye = eye;
        viewer->skillCamera.lookAt = centre;
        viewer->skillCamera.up = CkldVector3::Make(0, 1, 0);
        Draw();
        EXPECT_FLOAT_EQ(ModelRed(viewer), r.red) << r.row;
        EXPECT_FLOAT_EQ(ModelRed(other), r.red) << r.row;
    }
}
