// The lobby screens' chat log on a recording device with fixed glyphs: which row each line's
// name and text take, and where the drawing stops.
#include "lobby/lobby_client.h"
#include "lobby/lobby_scene_base.h"
#include "platform/gfx/gfx.h"
#include "ui/font_texture.h"
#include "tests/support/fake_glyph_source.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/ui_recording_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {
class ChatScene : public CLobbySceneBase {
  public:
    LIBRARY_CLASS_SLOTS(ChatScene, "ChatScene", 92)
};

class ChatRowsTest : public GraphicsTest {
  protected:
    FakeGlyphSource fake;
    CFontTexture font;
    UiRecordingDevice rec;
    tag_KLDLOBBYCONTEXT context;
    ChatScene scene;
    tag_KLDCHATLOG log{};

    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_EQ(font.Create(512, 512, GFXFMT_A8R8G8B8, "SIMHEI", 24), 1);
        font.glyphs = fake.Source();
        font.fontHeight = 10;
        context.font = &font;
        scene.context = &context;
        scene.state.scale = CkldVector2::Make(1.0f, 1.0f);
    }
    void Add(const std::string& name, const std::string& text) {
        tag_KLDCHATLINE& line = log.lines[log.count++];
        snprintf(line.name, sizeof line.name, "%s", name.c_str());
        snprintf(line.text, sizeof line.text, "%s", text.c_str());
    }
    // The characters drawn on each row of 20 units from y 0 (a name in brackets is 3).
    std::map<int, int> Rows() const {
        std::map<int, int> rows;
        for (const RecordedDraw& d : rec.draws)
            if (!d.textured.empty()) ++rows[int(std::floor((d.textured[0].y + 1.0f) / 20.0f))];
        return rows;
    }
};

TEST_F(ChatRowsTest, AnEmptyLineTakesNoRow) {
    Add("a", "x");
    Add("b", "");
    Add("c", "yy");
    scene.DrawChatRows(log, 0, 0, 0, 24);
    EXPECT_EQ(Rows(), (std::map<int, int>{{0, 3}, {1, 1}, {2, 3}, {3, 2}}));
}

TEST_F(ChatRowsTest, ANameOnTheLastRowIsDrawnWithoutItsText) {
    // A text of 41 bytes takes two rows; then ten lines of two rows: rows 0 to 22.
    Add("a", std::string(41, 'x'));
    for (int i = 0; i < 10; ++i)
        Add("b", "y");
    Add("c", "zzzz");
    Add("d", "w");
    scene.DrawChatRows(log, 0, 0, 0, 24);
    const std::map<int, int> rows = Rows();
    EXPECT_EQ(rows.at(1), 40);
    EXPECT_EQ(rows.at(2), 1);
    EXPECT_EQ(rows.at(23), 3) << "the name of the last line that fits";
    EXPECT_EQ(rows.rbegin()->first, 23) << "its text or a later line drawn";
}

TEST_F(ChatRowsTest, ATextPastTheLastRowIsDrawnWholeThenTheDrawingStops) {
    for (int i = 0; i < 11; ++i)
        Add("b", "y");               // rows 0 to 21
    Add("c", std::string(100, 'z')); // the name on row 22, the text on rows 23 to 25
    Add("d", "w");
    scene.DrawChatRows(log, 0, 0, 0, 24);
    const std::map<int, int> rows = Rows();
    EXPECT_EQ(rows.at(22), 3);
    EXPECT_EQ(rows.at(23), 40);
    EXPECT_EQ(rows.at(24), 40);
    EXPECT_EQ(rows.at(25), 20);
    EXPECT_EQ(rows.rbegin()->first, 25) << "a line after the one that ran over was drawn";
}

TEST_F(ChatRowsTest, TheViewSkipsTheLinesBeforeIt) {
    Add("a", "x");
    Add("b", "yy");
    scene.DrawChatRows(log, 1, 0, 0, 24);
    EXPECT_EQ(Rows(), (std::map<int, int>{{0, 3}, {1, 2}}));
}
} // namespace
