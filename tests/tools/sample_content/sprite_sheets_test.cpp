// The sample sprite sheets against the game's own sprite tables: every rectangle the game
// draws from shows something, and the ones that must tell apart do.
#include "tools/sample_content/sprite_sheets.h"
#include "tools/sample_content/placeholder_art.h"
#include "battle/battle_resources.h"
#include "shell/confirm_overlay.h"
#include "shell/loading_screens.h"
#include "shell/scene_draw.h"
#include "shell/title_sprites.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {
constexpr uint32_t kSide = 1024;

struct Sheet {
    std::string entry;
    std::vector<uint32_t> px;
};

Sheet Paint(const std::string& entry) {
    return {entry, PaintSheet(kSide, kSide, entry, SheetAreas(entry))};
}

// The texels of a rectangle, row after row.
std::vector<uint32_t> Cut(const Sheet& s, const TexelRect& r) {
    std::vector<uint32_t> out;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            out.push_back(s.px[size_t(y) * kSide + size_t(x)]);
    return out;
}

// Something painted: a texel that is neither the clear ground nor the entry's own ground
// colour (what a rectangle without an area would keep).
bool ShowsSomething(const Sheet& s, const TexelRect& r) {
    const uint32_t ground = LabelBackground(s.entry);
    for (uint32_t p : Cut(s, r))
        if (p != 0 && p != ground) return true;
    return false;
}

// Every rectangle of the title scene's tables, by the sheet it is cut from.
std::vector<TexelRect> TitleRects() {
    std::vector<TexelRect> r = {TitleLogo.rect,       TitleFooter.rect,       FirstLogo.rect,
                                VolumeWord.rect,      VolumeFrame.rect,       VolumeBar.rect,
                                KeySettingsWord.rect, KeySettingsCursor.rect, KeysButtonWord};
    for (const TitleMenuLabel& l : TitleMenuLabels) {
        r.push_back(l.normal);
        r.push_back(l.selected);
    }
    for (const TitleSettingsRow& row : SettingsRows) {
        if (!row.drawn) continue;
        r.push_back(row.label.rect);
        for (uint32_t k = 0; k < row.choiceCount; ++k)
            r.push_back(row.choices[k].sprite.rect);
    }
    for (const TitleSprite& s : KeysRows)
        r.push_back(s.rect);
    for (const TitleChoice& c : KeysMethodChoices)
        r.push_back(c.sprite.rect);
    for (const TexelRect& n : KeysButtonNumbers)
        r.push_back(n);
    return r;
}

TEST(SpriteSheets, EveryRectangleTheGameDrawsShowsSomething) {
    const std::vector<TexelRect> loading = {LoadingPictureRect, LoadingLabelRect, LoadingDotRect,
                                            LoadingKeyPromptRect};
    std::vector<TexelRect> message = loading;
    message.push_back(SecondLogo.rect);
    std::vector<TexelRect> window(WindowFrameParts, WindowFrameParts + 9);
    struct Row {
        std::string entry;
        std::vector<TexelRect> rects;
    };
    const Row rows[] = {
        {"Texture\\Title\\Title_01.dds", TitleRects()},
        {"Texture\\Title\\Message_01.dds", message},
        {"Texture\\Battle\\Select_01.dds",
         {OptionsBackground, SettingsTitle.rect, KeysPlayerTitles[0].rect, KeysPlayerTitles[1].rect,
          KeysTitle.rect}},
        {"Texture\\Battle\\Console_01.dds",
         {ConfirmFrameTop, ConfirmFrameMiddle, ConfirmFrameBottom, ConfirmCursorMark, ConfirmRowTexts[0],
          ConfirmRowTexts[1], ConfirmRowTexts[2]}},
        {"Texture\\Battle\\Select_07.dds", window},
        {GetLoadingPicture(0).entry, loading},
        {GetLoadingPicture(LOADING_PICTURE_COUNT - 1).entry, loading},
    };
    for (const Row& row : rows) {
        const Sheet sheet = Paint(row.entry);
        for (const TexelRect& r : row.rects)
            EXPECT_TRUE(ShowsSomething(sheet, r))
                << row.entry << " (" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
    }
}

TEST(SpriteSheets, PicturesTheGameDrawsWholeAreNotSheets) {
    EXPECT_TRUE(SheetAreas("Effect\\Efc_aura_01.dds").empty());
    EXPECT_TRUE(SheetAreas("Texture\\Title\\Title_02.dds").empty());
    EXPECT_FALSE(SheetAreas("Texture\\Battle\\Select_02.dds").empty()); // the decoration planes
}

TEST(SpriteSheets, ChoicesThatMustTellApartDiffer) {
    const Sheet title = Paint("Texture\\Title\\Title_01.dds");
    // Each menu entry looks different under the cursor, and from every other entry.
    std::set<std::vector<uint32_t>> labels;
    for (const TitleMenuLabel& l : TitleMenuLabels) {
        const TexelRect n = l.normal, s = l.selected;
        const TexelRect sameSize = {s.left, s.top, s.left + (n.right - n.left), s.top + (n.bottom - n.top)};
        EXPECT_NE(Cut(title, n), Cut(title, sameSize)) << "label at " << n.left << ", " << n.top;
        labels.insert(Cut(title, {n.left, n.top, n.left + 96, n.top + 48}));
    }
    EXPECT_EQ(labels.size(), size_t(TITLE_LABEL_COUNT));
    // Every button number cell shows its own number.
    std::set<std::vector<uint32_t>> numbers;
    for (const TexelRect& n : KeysButtonNumbers)
        numbers.insert(Cut(title, {n.left, n.top, n.left + 32, n.bottom}));
    EXPECT_EQ(numbers.size(), size_t(KEYS_BUTTON_NUMBERS));
    // The three choices of the screen size and the four difficulties.
    std::set<std::vector<uint32_t>> sizes;
    for (uint32_t k = 0; k < SettingsRows[0].choiceCount; ++k) {
        const TexelRect c = SettingsRows[0].choices[k].sprite.rect;
        sizes.insert(Cut(title, {c.left, c.top, c.left + 128, c.bottom}));
    }
    EXPECT_EQ(sizes.size(), size_t(SettingsRows[0].choiceCount));
}
} // namespace
