// The story screens' picture rectangles.
#include "modes/story_draw.h"

// Gives each picture on the story sheets its source rectangle, as left, top, right and bottom
// texels. Single pictures are constants; pictures laid out in rows or columns are computed from an
// index by the functions below. Nothing here keeps state, so the functions can be called in any
// order.
const TexelRect StoryPortraitRect = {0, 0, 768, 768};
const TexelRect StoryDescriptionRect = {0, 824, 392, 952};
const TexelRect StorySubtitleRect = {0, 952, 522, 1022};
const TexelRect StoryIconFrameRect = {880, 816, 992, 960};
const TexelRect StoryArrowRects[2] = {{984, 0, 1016, 40}, {984, 40, 1016, 80}};
const TexelRect StorySelectTitleRect = {0, 944, 440, 1022};
const TexelRect StoryPrologueTitleRect = {0, 848, 232, 944};
const TexelRect StoryBackgroundRect = {0, 0, 1023, 767};
const TexelRect StoryCardBackRect = {0, 0, 1023, 767};
const TexelRect StoryLogoRect = {0, 0, 760, 303};
const TexelRect StoryEndingLineRect = {112, 304, 480, 344};
const TexelRect StoryEndingPictureRect = {568, 776, 1016, 1016};
const TexelRect StoryFaceBackRect = {592, 812, 712, 932};
const TexelRect StoryFaceFrameRect = {712, 812, 832, 932};
const TexelRect StoryNextMarkerRect = {840, 904, 872, 928};

// The card labels: rules, victory condition, defeat condition, time limit.
const char* const StoryCardLabels[4] = {
    "\xA1\xBE\xD5\xBD\xB6\xB7\xB9\xE6\xD4\xF2\xA1\xBF", "\xA1\xBE\xCA\xA4\xC0\xFB\xCC\xF5\xBC\xFE\xA1\xBF",
    "\xA1\xBE\xD5\xBD\xB0\xDC\xCC\xF5\xBC\xFE\xA1\xBF", "\xA1\xBE\xCF\xDE\xD6\xC6\xCA\xB1\xBC\xE4\xA1\xBF"};

// Each width serves directly as the plate's right edge, since every plate starts at x 0.
const uint16_t StoryNamePlateWidths[STORY_ICONS] = {256, 408, 304, 456, 404, 256, 256, 456, 152,
                                                    306, 456, 256, 210, 456, 456, 456, 456, 456};

// The modulo keeps the lookup inside the table: icon 18 wraps to entry 0, width 256.
TexelRect StoryNamePlateRect(uint8_t icon) {
    return TexelRect{0, 770, StoryNamePlateWidths[icon % STORY_ICONS], 826};
}

// Icons 0-9 fill two columns, so icon 7 gives x 880, y 408. Icons 14-16 share one cell.
TexelRect StoryIconRect(uint8_t icon) {
    int32_t x, y;
    if (icon < 10) {
        x = 776 + 104 * (icon % 2), y = 136 * (icon / 2);
    } else if (icon == 10) {
        x = 880, y = 680;
    } else if (icon <= 13) {
        x = 464 + 104 * (icon - 11), y = 816;
    } else if (icon <= 16) {
        x = 776, y = 816;
    } else {
        // Takes every index from 17 up, 0xFF included, so a caller must test for "none" first.
        return TexelRect{360, 816, 456, 948};
    }
    return TexelRect{x, y, x + 100, y + 132};
}

TexelRect StoryStageLabelRect(uint8_t n) {
    if (n < 4) return TexelRect{240 * n, 778, 240 * n + 240, 856};
    const int32_t k = n - 4;
    return TexelRect{240 * k, 856, 240 * k + 240, 936};
}

TexelRect StoryTitleStripRect(uint8_t row) {
    const int32_t r = row % 9;
    return TexelRect{0, 112 * r, 1023, 112 * r + 112};
}

// Four faces to a row: face 16 starts the fifth row at x 520, y 488.
TexelRect StoryFaceRect(uint8_t face) {
    const int32_t x = 520 + 120 * (face % 4), y = 8 + 120 * (face / 4);
    return TexelRect{x, y, x + 120, y + 120};
}

// Two columns by three rows; cell 5 starts at 400, 600 and n 6 wraps to cell 0.
TexelRect StorySnapshotCell(uint32_t n) {
    const int32_t x = 400 * int32_t(n % 2), y = 300 * int32_t((n / 2) % 3);
    return TexelRect{x, y, x + 400, y + 300};
}
