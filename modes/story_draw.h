// Where the story screens cut their pictures: the portrait sheet's portrait, plates, icons and
// arrows, the select sheet's bars, the title card's labels and strips, the logo sheet, the
// console's face box, and the snapshot cells. The sample data builder paints its pictures
// from these same rectangles.
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>

enum { STORY_ICONS = 18, STORY_FACES = 17, STORY_SNAPSHOT_CELLS = 6 };

extern const TexelRect StoryPortraitRect;      // sheet 10
extern const TexelRect StoryDescriptionRect;   // sheet 10
extern const TexelRect StorySubtitleRect;      // sheet 10
extern const TexelRect StoryIconFrameRect;     // sheet 10
extern const TexelRect StoryArrowRects[2];     // sheet 10: left, right
extern const TexelRect StorySelectTitleRect;   // sheet 9
extern const TexelRect StoryPrologueTitleRect; // sheet 9
extern const TexelRect StoryBackgroundRect;    // sheet 9
extern const TexelRect StoryCardBackRect;      // picture A
extern const TexelRect StoryLogoRect;          // sheet 1
extern const TexelRect StoryEndingLineRect;    // sheet 1
extern const TexelRect StoryEndingPictureRect; // sheet 0
extern const TexelRect StoryFaceBackRect;      // console sheet 22
extern const TexelRect StoryFaceFrameRect;
extern const TexelRect StoryNextMarkerRect;
// The four labels of the battle-rules card: rules, victory, defeat, time limit.
extern const char* const StoryCardLabels[4];

// Name plate widths by icon index.
extern const uint16_t StoryNamePlateWidths[STORY_ICONS];
TexelRect StoryNamePlateRect(uint8_t icon);
// A character icon of the portrait sheet by icon index.
TexelRect StoryIconRect(uint8_t icon);
// Picture A's label of stage n (0-6).
TexelRect StoryStageLabelRect(uint8_t n);
// Picture B's title strip of row r.
TexelRect StoryTitleStripRect(uint8_t row);
// A face picture of the console sheet (0-16).
TexelRect StoryFaceRect(uint8_t face);
// A snapshot cell of render target 1 (0-5).
TexelRect StorySnapshotCell(uint32_t n);

// The unlock message the ending shows; null when it shows none.
const char* StoryUnlockMessage();
// Draws the pause or after-battle menu while it is open.
// The select wheel over the story select's pictures (select sheet in texture slot 9, the
// portrait sheet of the highlighted character in slot 10): the large portrait, title,
// description, name plate and the wheel of nine icons with its frame and arrows.
struct CSelectWheelView {
    float timer; // the select timer, s
    uint8_t subState, cardAlpha, fadeAlpha;
    uint32_t slide;      // 0 idle, 1 and 2 turning, 3 and 4 settling
    uint8_t highlighted; // whose large portrait and name plate (7's portrait is drawn smaller)
    uint8_t icons[9];    // the wheel's icons from four before the highlighted one; 0xFF none
    bool keepPlacement;  // the large portrait keeps its browsing place after the choice
};
void DrawSelectWheel(const CSelectWheelView& v);
// The select screens' turning backdrop over the select sheet.
void StoryDrawBackground(uint8_t alpha);

// The win or lose banner over the battle view during the wind-down, until the menu opens.
void StoryDrawResultBanner();
void StoryDrawBattleOverlay();
