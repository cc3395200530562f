// A versus battle of the sample characters in the real game's window: each fighter one
// connected figure, taller than it is wide, picked out of the screenshot against a stage
// whose pictures are one plain colour, with a HUD and effects that draw nothing; the two
// characters told apart by their colours; and no surface of theirs or of the stage showing a
// picture of its own name.
#include "tests/support/pack_fixture.h"
#include "tests/support/windowed_game.h"
#include "tools/sample_content/effect_art.h"
#include "tools/sample_content/sample_builder.h"
#include "tools/writers/file_bytes.h"
#include "tools/writers/image_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace {
// The stage's pictures, the ground shadow, the menus' backdrop and the slot set-up's sheet each
// one plain colour of its own; the HUD's atlases wholly clear, so that neither the target's
// plate nor a gauge covers or cuts a figure.
const uint32_t kStageColour = 0xFF204060, kClearHud = 0x00E0C020, kSlotsColour = 0xFF2040E0,
               kBackdropColour = 0xFF30C040;
// The effects' and shots' pictures black and clear: a glow is neither a figure nor joins one.
const uint32_t kClearEffect = 0x00000001;
// The computer's figure: the camera looks at it from behind the player, and near enough it is
// far larger than any loose part of the player's own figure (a hair tip, the staff).
const size_t kOpponentPixels = 1500;

bool Near(uint32_t a, uint32_t b, int tolerance = 12) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// Every entry of the pack the test names replaced by a flat picture of its colour: the sprite
// sheets as large as the game cuts them, the stage's pictures small.
bool MarkEntries(const TempFolder& folder, const char* pack,
                 const std::function<uint32_t(const std::string&)>& mark, uint32_t side) {
    return EditPack(folder.File(pack), [&](std::vector<TestPackEntry>* entries) {
        for (TestPackEntry& e : *entries)
            if (const uint32_t colour = mark(e.name)) {
                const ImageBytes dds = WriteDdsMasked(side, side, std::vector<uint32_t>(side * side, colour),
                                                      32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
                e.data.assign(dds.begin(), dds.end());
            }
    });
}

// The stages without fog, so their plain pictures stay plain however far they are, and with the
// second start place 14 units from the first on the line between them (the two fighters still
// face each other): the computer starts near the player, where its figure is large.
bool ClearFogAndBringStartsTogether(const TempFolder& folder) {
    const size_t fog = 852, starts = 904;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("Data/Stage"))) {
        std::string bytes;
        if (!ReadFileBytes(entry.path().string(), &bytes) || bytes.size() < starts + 24) return false;
        const float far[2] = {100000.0f, 200000.0f};
        memcpy(&bytes[fog], far, sizeof far);
        float first[3], second[3];
        memcpy(first, &bytes[starts], sizeof first);
        memcpy(second, &bytes[starts + 12], sizeof second);
        const float d[3] = {second[0] - first[0], second[1] - first[1], second[2] - first[2]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (!(length > 14)) return false;
        for (int k = 0; k < 3; ++k)
            second[k] = first[k] + d[k] * 14 / length;
        memcpy(&bytes[starts + 12], second, sizeof second);
        if (!WriteFileBytes(entry.path().string(), bytes)) return false;
    }
    return true;
}

struct Figure {
    int left, top, right, bottom;
    size_t pixels;
    uint32_t colour; // the mean
};

// The figures of a 640 x 480 view: the pixels not of the stage (nor in the HUD's corners),
// joined where they touch or nearly touch, largest first.
std::vector<Figure> FiguresOf(const XScreenshot& shot) {
    const int w = shot.width, h = shot.height;
    const auto hud = [&](int x, int y) {
        return (x < 110 && y < 50) || (x > 490 && y < 135) || (y > 345 && x < 310) || (y > 415 && x > 475);
    };
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = shot.At(x, y);
            mask[size_t(y) * size_t(w) + size_t(x)] = !hud(x, y) && !Near(p, kStageColour);
        }
    std::vector<int> label(mask.size(), -1);
    std::vector<Figure> figures;
    std::vector<size_t> stack;
    for (size_t start = 0; start < mask.size(); ++start) {
        if (!mask[start] || label[start] >= 0) continue;
        Figure f{w, h, 0, 0, 0, 0};
        uint64_t sum[3] = {};
        stack = {start};
        label[start] = int(figures.size());
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const int x = int(i % size_t(w)), y = int(i / size_t(w));
            f.left = std::min(f.left, x), f.right = std::max(f.right, x + 1);
            f.top = std::min(f.top, y), f.bottom = std::max(f.bottom, y + 1);
            ++f.pixels;
            for (int k = 0; k < 3; ++k)
                sum[k] += shot.At(x, y) >> (16 - 8 * k) & 0xFF;
            // Neighbours up to two pixels away: a thin gap between a limb and the body joins.
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const size_t n = size_t(ny) * size_t(w) + size_t(nx);
                    if (mask[n] && label[n] < 0) {
                        label[n] = int(figures.size());
                        stack.push_back(n);
                    }
                }
        }
        f.colour = 0xFF000000u | uint32_t(sum[0] / f.pixels) << 16 | uint32_t(sum[1] / f.pixels) << 8 |
                   uint32_t(sum[2] / f.pixels);
        figures.push_back(f);
    }
    std::sort(figures.begin(), figures.end(),
              [](const Figure& a, const Figure& b) { return a.pixels > b.pixels; });
    return figures;
}

int ColourGap(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {16, 8, 0})
        d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    return d;
}

class WindowedFiguresTest : public OneWindowedGame {
  protected:
    void SetUp() override {
        OneWindowedGame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const auto dds = [](const std::string& n) {
            return n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".dds") == 0;
        };
        const auto stagePicture = [&](const std::string& n) {
            return n.rfind("Stage\\", 0) == 0 && dds(n) ? kStageColour : 0u;
        };
        const auto effectPicture = [&](const std::string& n) {
            return IsEffectPicture(n) && dds(n) ? kClearEffect : 0u;
        };
        for (const char* pack : {"Data/StageData.gdp", "Data/ExData01.gdp", "Data/ExData02.gdp"})
            ASSERT_TRUE(MarkEntries(g.folder, pack, stagePicture, 64)) << pack;
        for (const char* pack : {"Data/GameData.gdp", "Data/ExData01.gdp", "Data/ExData02.gdp"})
            ASSERT_TRUE(MarkEntries(g.folder, pack, effectPicture, 8)) << pack;
        ASSERT_TRUE(MarkEntries(
            g.folder, "Data/GameData.gdp",
            [](const std::string& n) {
                if (n == "Texture\\Trace\\Shadow.dds") return kStageColour;
                if (n == "Texture\\Battle\\Console_01.dds" || n == "Texture\\Battle\\Console_02.dds")
                    return kClearHud;
                if (n == "Texture\\Battle\\Select_04.dds") return kSlotsColour;
                if (n == "Texture\\Battle\\Select_01.dds") return kBackdropColour;
                return 0u;
            },
            1024));
        ASSERT_TRUE(ClearFogAndBringStartsTogether(g.folder));
    }
};

TEST_F(WindowedFiguresTest, TwoCharactersInABattleAreEachOneFigureInTheirOwnColours) {
    // The pictures the builder made of nothing but their names: none is a fighter's or a stage's.
    {
        TempFolder scratch(true);
        std::string reason;
        ASSERT_EQ(BuildSampleContent(scratch.Path(), &reason), 1) << reason;
        for (const std::string& name : LastBuildLabelledPictures())
            EXPECT_FALSE(name.rfind("Model\\", 0) == 0 || name.rfind("Stage\\", 0) == 0) << name;
    }
    ASSERT_TRUE(g.Start()) << g.Failure();
    ASSERT_TRUE(g.EnterTitleMenu()) << g.Failure();
    ASSERT_TRUE(g.ChooseTitleEntry(1)) << g.Failure();
    const std::string slots = "scene=versus state=select sub=1 editing=0 anim=0";
    XScreenshot shot;
    ASSERT_TRUE(g.WaitShown(
        "the slot set-up", [](const XScreenshot& s) { return Shows(s.At(100, 30), kSlotsColour); }, &shot))
        << g.Failure();
    // The computer's slot (two to the right, past the start button) takes the fourth character:
    // the wheel (down from the slot's row) turned three to the right.
    const auto face = [](const XScreenshot& s) { return s.At(520, 150); };
    const uint32_t before = face(shot);
    ASSERT_TRUE(g.PressWhen(slots + " cursor=0", "Right")) << g.Failure();
    ASSERT_TRUE(g.PressWhen(slots + " cursor=4", "Right")) << g.Failure();
    ASSERT_TRUE(g.PressWhen(slots + " cursor=1", "z")) << g.Failure();
    const std::string wheel = "scene=versus state=select sub=1 cursor=1 editing=1 anim=0";
    ASSERT_TRUE(g.PressWhen(wheel + " column=0", "Down")) << g.Failure();
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(g.PressWhen(wheel + " column=1", "Right")) << g.Failure();
    ASSERT_TRUE(g.PressWhen(wheel + " column=1", "z")) << g.Failure();
    ASSERT_TRUE(g.WaitInput(slots + " cursor=1")) << g.Failure();
    ASSERT_TRUE(g.WaitShown("the computer's new face", [&](const XScreenshot& s) {
        return !Near(face(s), before);
    })) << g.Failure();
    // The battle settings (up from the first row wraps to the start row), the battle past its
    // intro.
    ASSERT_TRUE(g.PressWhen(slots, "Return")) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=versus state=select sub=5 cursor=0", "Up")) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=versus state=select sub=5 cursor=12", "z")) << g.Failure();
    ASSERT_TRUE(g.SkipBattleIntro()) << g.Failure();
    // The two largest figures, each taller than wide, apart and of colours of their own.
    std::vector<Figure> figures;
    const bool seen = g.WaitShown(
        "two figures taller than wide in their own colours",
        [&](const XScreenshot& s) {
            if (s.width < 640) return false;
            figures = FiguresOf(s);
            if (figures.size() < 2 || figures[1].pixels < kOpponentPixels) return false;
            for (int k = 0; k < 2; ++k)
                if (figures[size_t(k)].bottom - figures[size_t(k)].top <=
                    figures[size_t(k)].right - figures[size_t(k)].left)
                    return false;
            return ColourGap(figures[0].colour, figures[1].colour) > 40;
        },
        nullptr, "scene=versus state=battle");
    ASSERT_TRUE(seen) << g.Failure() << "\n  " << figures.size() << " parts, the two largest "
                      << (figures.empty() ? 0 : figures[0].pixels) << " and "
                      << (figures.size() < 2 ? 0 : figures[1].pixels) << " pixels";
    EXPECT_EQ(g.Quit(), 0) << g.Failure();
}
} // namespace
