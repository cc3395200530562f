// The versus screens' sample pictures.
#include "tools/sample_content/versus_art.h"
#include "modes/battle_pictures.h"
#include "modes/versus_pictures.h"

#include <cstdio>

namespace {
std::string Numbered(const char* format, int n) {
    char text[32];
    snprintf(text, sizeof text, format, n);
    return text;
}

// How a fixed picture is painted: frames, panels, bars, the ribbon and the highlights lie
// over other pictures; numbers fill their cells; the handicap pip is a gauge step.
SheetFill FillOf(uint8_t id) {
    if (id == VP_WHEEL_RING) return SHEET_PATTERN;
    if (id == VP_HANDICAP_PIP) return SHEET_BAR;
    if (id == VP_RANDOM_FACE || id == VP_RANDOM_STAGE || id == VP_RANDOM_SMALL_FACE) return SHEET_PICTURE;
    if (id == VP_FRAME || id == VP_RIBBON || id == VP_UPPER_BAR || id == VP_LOWER_BAR || id == VP_ROW_LINE)
        return SHEET_FRAME;
    if (id >= VP_KIND_HIGHLIGHT && id <= VP_PANEL_HIGHLIGHT) return SHEET_FRAME;
    if (id >= VP_PANEL_RED_0 && id < VP_SETTINGS_HEADING) return SHEET_FRAME;
    if ((id >= VP_TEAM_DIGIT_0 && id <= VP_TEAM_DIGIT_3) || (id >= VP_NUMBER_1 && id < VP_SCATTER_0))
        return SHEET_DIGITS;
    return SHEET_BUTTON;
}

void Add(std::vector<SheetArea>* areas, const ModePicture& p, SheetFill fill, const std::string& text,
         int index = -1) {
    if (p.rect.right <= p.rect.left) return;
    for (const SheetArea& a : *areas)
        if (a.rect.left == p.rect.left && a.rect.top == p.rect.top && a.rect.right == p.rect.right &&
            a.rect.bottom == p.rect.bottom)
            return;
    areas->push_back({p.rect, fill, text, index});
}

void AddPictures(uint16_t texture, std::vector<SheetArea>* areas) {
    for (uint8_t id = 0; id < VP_COUNT; ++id) {
        const ModePicture& p = VersusPicture(id);
        if (p.texture == texture && id != VP_MASK) Add(areas, p, FillOf(id), p.label ? p.label : "");
    }
    auto add = [&](const ModePicture& p, SheetFill fill, const std::string& text, int index = -1) {
        if (p.texture == texture) Add(areas, p, fill, text, index);
    };
    // The faces of the characters; the stages as the fighters see them.
    for (uint8_t c = 0; c < ATLAS_CHARACTERS; ++c) {
        add(LargeFacePicture(c), SHEET_PORTRAIT, "", c);
        add(SmallFacePicture(c), SHEET_PORTRAIT, "", c);
        add(NamePlatePicture(c), SHEET_BUTTON, Numbered("SAMPLE %02d", c + 1));
    }
    for (uint8_t t = 0; t < ATLAS_TYPES; ++t)
        add(TypeMarkPicture(t), SHEET_BUTTON, Numbered("TYPE %d", t + 1));
    for (uint8_t s = 0; s < ATLAS_STAGES; ++s)
        add(StagePicture(s), SHEET_STAGE_VIEW, "", s);
    for (uint8_t t = 0; t < ATLAS_TRACKS; ++t)
        add(MusicPlatePicture(t), SHEET_BUTTON, Numbered("BGM %02d", t + 1));
    for (uint8_t d = 0; d < 10; ++d)
        add(MusicDigitPicture(d), SHEET_DIGITS, Numbered("%d", d));
}
} // namespace

std::vector<SheetArea> VersusSheetAreas(const std::string& entry) {
    std::vector<SheetArea> areas;
    for (const VersusTexture& t : VersusTextures) {
        if (entry != t.entry) continue;
        if (t.slot == TEX_STENCIL_MASK) {
            // The face windows, opaque where the faces show; clear elsewhere.
            const TexelRect& m = VersusPicture(VP_MASK).rect;
            for (const TexelRect& w : FaceWindows)
                areas.push_back(
                    {{m.left + w.left, m.top + w.top, m.left + w.right, m.top + w.bottom}, SHEET_MASK, ""});
        } else {
            AddPictures(t.slot, &areas);
        }
    }
    return areas;
}

void AddVersusSheetAreas(const std::string& entry, std::vector<SheetArea>* areas) {
    if (entry == "Texture\\Battle\\Select_01.dds") AddPictures(TEX_BACKDROP, areas);
    if (entry != "Texture\\Battle\\Console_01.dds") return;
    // The window pieces and the cursor mark are the confirm overlay's too, painted with it.
    for (uint8_t id = 0; id < BP_COUNT; ++id) {
        if (id >= BP_WINDOW_TOP && id <= BP_CURSOR) continue;
        const ModePicture& p = BattlePicture(id);
        Add(areas, p, SHEET_BUTTON, p.label ? p.label : "");
    }
}
