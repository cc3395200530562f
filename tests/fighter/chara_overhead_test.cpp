// The markers over the fighters' heads at their screen place (HP strip, team badge, name plate),
// drawn in colour then into depth, and the chat labels handed to the network's label drawer.
#include "engine/graphics/camera.h"
#include "fighter/hud_atlas.h"
#include "fighter/net_senders.h"
#include "fighter/player_chara.h"
#include "platform/gfx/gfx.h"
#include "tests/support/battle_view_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// One recorded call of the label hook. The strings are copied, so the checks do not depend on the
// caller's buffers after the draw returns.
struct Label {
    float x, y, depth, scale;
    uint8_t alpha;
    std::string name, text;
    uint8_t fighter;
};
// Global because the hook is a plain function without a context argument. It keeps growing until
// cleared, so tests empty it between draws.
std::vector<Label> Labels;

void RecordLabel(float x, float y, float depth, float scale, uint8_t alpha, const char* name,
                 const char* text, uint8_t fighter) {
    Labels.push_back({x, y, depth, scale, alpha, name, text, fighter});
}

class Overhead : public BattleView {
  protected:
    CPlayerChara* f = nullptr;
    float sx = 0, sy = 0, depth = 0;
    // The head's screen place is worked out here through the same camera the markers are drawn
    // with, so the camera has to be set before the projection. The pixel offsets in the tests
    // count from sx and sy.
    void SetUp() override {
        BattleView::SetUp();
        f = AddFighter(0, 0, 0);
        ASSERT_NE(f, nullptr);
        f->position.Set(0, -4, 0);
        // An empty name makes the label fall back to the character's own.
        f->name[0] = 0;
        LookAt(CkldVector3::Make(0, 0, -30), CkldVector3());
        const CkldVector3 head = f->position + CkldVector3::Make(0, f->height, 0);
        GetCurrentCamera()->ProjectToScreen(&head, &sx, &sy, &depth);
        CNetSenderHooks hooks{};
        hooks.drawOverheadLabel = RecordLabel;
        SetNetSenderHooks(&hooks);
        Labels.clear();
    }
    void TearDown() override {
        SetNetSenderHooks(nullptr);
        BattleView::TearDown();
    }
    // Clearing to opaque black means that any other colour in the frame came from a marker. Depth
    // is cleared too, so an earlier draw cannot hide this one.
    std::vector<uint32_t> DrawMarkers() {
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        CChara* list[1] = {f};
        DrawFighterOverlays(list, 1);
        return ReadFrame();
    }
};
} // namespace

TEST_F(Overhead, MarkerAtTheHead) {
    ASSERT_GT(depth, 0.0f);
    ASSERT_LT(depth, 1.0f);
    const std::vector<uint32_t> frame = DrawMarkers();
    const int x = int(sx), y = int(sy);
    EXPECT_LT(ColourDistance(PixelAt(frame, x + 16 + 20, y + 1), 0xFF40FF40), 30) << "the HP strip, whole";
    EXPECT_LT(ColourDistance(PixelAt(frame, x + 2, y - 14), HudTeamColour(0)), 30) << "the team badge";
    EXPECT_NE(PixelAt(frame, x + 16 + 10, y - 8), 0xFF000000u) << "the name plate";
    // The depth pass must not leave its settings behind: all four colour channels are writable
    // again, with the depth test and fog on.
    EXPECT_EQ(GfxGetRenderState(GFXRS_COLORWRITEENABLE), 0x0Fu);
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZENABLE), 1u);
    EXPECT_EQ(GfxGetRenderState(GFXRS_FOGENABLE), 1u);
    // Half of the second sixth: half the strip, one pip.
    f->hp = 249;
    // The strip shows only the fill of the current sixth. It starts 16 pixels right of the head,
    // so a sample 5 pixels in is still green while one 30 pixels in is past the fill.
    const std::vector<uint32_t> half = DrawMarkers();
    EXPECT_LT(ColourDistance(PixelAt(half, x + 16 + 5, y + 1), 0xFF40FF40), 30);
    EXPECT_GT(ColourDistance(PixelAt(half, x + 16 + 30, y + 1), 0xFF40FF40), 30);
    // Out of the fight: no marker.
    for (uint8_t s : {uint8_t(0), uint8_t(CHARA_DOWN)}) {
        // Each pass tests one cause alone: first no HP, then full HP in the down state.
        f->hp = s ? f->maxHp : 0;
        f->state = s;
        const std::vector<uint32_t> none = DrawMarkers();
        EXPECT_EQ(Count(none, x - 10, y - 20, x + 60, y + 10, [](uint32_t p) { return p != 0xFF000000u; }), 0)
            << int(s);
    }
}

TEST_F(Overhead, ChatLabelsFadeOutAndNameTheCharacter) {
    f->SetChatText("HELLO");
    f->chatTime = 0.2f;
    DrawMarkers();
    ASSERT_EQ(Labels.size(), 2u) << "once in colour, once into depth";
    const Label& l = Labels[0];
    EXPECT_FLOAT_EQ(l.x, sx + 16);
    EXPECT_FLOAT_EQ(l.y, sy - 32);
    EXPECT_FLOAT_EQ(l.depth, depth);
    EXPECT_FLOAT_EQ(l.scale, 0.6f);
    // 153 is 0.6 of 255, whereas a full second left, further down, gives 255.
    EXPECT_EQ(l.alpha, 153) << "0.2 s left: fading";
    EXPECT_EQ(l.name, std::string(f->characterName).substr(0, 32)) << "no name: the character's own";
    EXPECT_EQ(l.text, "HELLO");
    EXPECT_EQ(l.fighter, 0);
    Labels.clear();
    f->chatTime = 1.0f;
    f->SetName("Ann");
    // Called directly, the chat text is placed at the head itself, not 32 pixels above it as in
    // the overlay pass.
    f->DrawChatText();
    ASSERT_EQ(Labels.size(), 2u);
    EXPECT_EQ(Labels[0].alpha, 255);
    EXPECT_EQ(Labels[0].name, "Ann");
    EXPECT_FLOAT_EQ(Labels[0].y, sy) << "the chat line sits at the head";
    Labels.clear();
    // With no time left, neither path may call the hook, even though the text is still set.
    f->chatTime = 0;
    f->DrawChatText();
    DrawMarkers();
    EXPECT_TRUE(Labels.empty());
}
