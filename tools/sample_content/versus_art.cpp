// The versus screens' sample pictures.
#include "tools/sample_content/versus_art.h"
#include "modes/battle_pictures.h"
#include "modes/versus_pictures.h"
#include "shell/title_sprites.h"

#include <cstdio>

namespace {
constexpr uint32_t kSheetSize = 1024;

// The textures painted here and their entries (the select textures the scene loads, and the
// catalogue's backdrop, rings and console).
struct Sheet {
    uint16_t texture;
    const char* entry;
};
const Sheet CatalogueSheets[] = {
    {TEX_BACKDROP, "Texture\\Battle\\Select_01.dds"},
    {20, "Texture\\Battle\\Select_02.dds"},
    {21, "Texture\\Battle\\Select_03.dds"},
    {TEX_CONSOLE, "Texture\\Battle\\Console_01.dds"},
};

std::string Numbered(const char* format, int n) {
    char text[32];
    snprintf(text, sizeof text, format, n);
    return text;
}

SheetCell CellOf(const ModePicture& p, const std::string& label, SheetCellStyle style = CELL_LABEL) {
    return SheetCell{p.rect.left, p.rect.top, p.rect.right, p.rect.bottom, label, style};
}

// Frames, panels, bars, the ribbon and the highlights lie over other pictures: outlines.
SheetCellStyle StyleOf(uint8_t id) {
    if (id == VP_WHEEL_RING) return CELL_RING;
    if (id == VP_FRAME || id == VP_RIBBON || id == VP_UPPER_BAR || id == VP_LOWER_BAR) return CELL_OUTLINE;
    if (id >= VP_KIND_HIGHLIGHT && id <= VP_PANEL_HIGHLIGHT) return CELL_OUTLINE;
    if (id >= VP_PANEL_RED_0 && id < VP_SETTINGS_HEADING) return CELL_OUTLINE;
    return CELL_LABEL;
}

void AddAtlases(uint16_t texture, std::vector<SheetCell>* cells) {
    auto add = [&](const ModePicture& p, const std::string& label) {
        if (p.texture == texture) cells->push_back(CellOf(p, label));
    };
    for (uint8_t c = 0; c < ATLAS_CHARACTERS; ++c) {
        add(LargeFacePicture(c), Numbered("SAMPLE %02d", c + 1));
        add(SmallFacePicture(c), Numbered("%02d", c + 1));
        add(NamePlatePicture(c), Numbered("SAMPLE %02d", c + 1));
    }
    for (uint8_t t = 0; t < ATLAS_TYPES; ++t)
        add(TypeMarkPicture(t), Numbered("TYPE %d", t + 1));
    for (uint8_t s = 0; s < ATLAS_STAGES; ++s)
        add(StagePicture(s), Numbered("STAGE %d", s + 1));
    for (uint8_t t = 0; t < ATLAS_TRACKS; ++t)
        add(MusicPlatePicture(t), Numbered("BGM %02d", t + 1));
    for (uint8_t d = 0; d < 10; ++d)
        add(MusicDigitPicture(d), Numbered("%d", d));
}
} // namespace

std::vector<SheetCell> VersusSheetCells(uint16_t texture) {
    std::vector<SheetCell> cells;
    if (texture == TEX_BACKDROP) {
        cells.push_back(SheetCell{0, 0, 1024, 768, "", CELL_BACKDROP});
        // The options pages' titles share this texture; the settings title holds the training
        // heading's second half, which names it.
        auto title = [&](const TitleSprite& t, const char* label) {
            cells.push_back(SheetCell{t.rect.left, t.rect.top, t.rect.right, t.rect.bottom, label});
        };
        title(SettingsTitle, "");
        title(KeysPlayerTitles[0], "1P");
        title(KeysPlayerTitles[1], "2P");
        title(KeysTitle, "KEYS");
    }
    if (texture == 20 || texture == 21) cells.push_back(SheetCell{0, 0, 512, 512, "", CELL_RING});
    if (texture == TEX_STENCIL_MASK) {
        const TexelRect& m = VersusPicture(VP_MASK).rect;
        for (const TexelRect& w : FaceWindows)
            cells.push_back(SheetCell{m.left + w.left, m.top + w.top, m.left + w.right, m.top + w.bottom, "", CELL_MASK});
        return cells;
    }
    for (uint8_t id = 0; id < VP_COUNT; ++id) {
        const ModePicture& p = VersusPicture(id);
        if (p.texture == texture && id != VP_MASK) cells.push_back(CellOf(p, p.label ? p.label : "", StyleOf(id)));
    }
    AddAtlases(texture, &cells);
    if (texture == TEX_CONSOLE)
        for (uint8_t id = 0; id < BP_COUNT; ++id) {
            const ModePicture& p = BattlePicture(id);
            cells.push_back(CellOf(p, p.label ? p.label : ""));
        }
    return cells;
}

void AddVersusPictures(std::map<std::string, std::vector<uint8_t>>& mainPack) {
    for (const VersusTexture& t : VersusTextures)
        mainPack[t.entry] = PaintSheet(kSheetSize, VersusSheetCells(t.slot));
    for (const Sheet& s : CatalogueSheets)
        mainPack[s.entry] = PaintSheet(kSheetSize, VersusSheetCells(s.texture));
}
