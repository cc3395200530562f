// The pictures of the two battle console atlases (texture slots 22 and 23) that the HUD, the
// markers and the team plates cut their sprites from, and a list of every cell with what it
// shows, from which sample data draws the atlases.
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>

enum : uint16_t {
    HUD_ATLAS = 22,        // Texture\Battle\Console_01.dds
    HUD_ATLAS_LATE = 23,   // Console_02: faces and plates of roster entries 16 and up
    HUD_ROSTER_LATE = 16,  // the first roster entry in the second atlas
    HUD_ROSTER_COUNT = 18, // roster entries with an overhead name plate
};

// Single pictures.
enum HudPicture : uint8_t {
    HUD_MAIN_PANEL,
    HUD_RADAR_FRAME,
    HUD_BURST_RING,
    HUD_BURST_GLOW,
    HUD_BURST_FULL_GLOW,
    HUD_HP_TRAIL,
    HUD_HP_PIP,
    HUD_MP,
    HUD_SKILL_GAUGE,
    HUD_SKILL_METER,
    HUD_SKILL_METER_FULL,
    HUD_ESCAPE,
    HUD_POWER,
    HUD_RADAR_ARROW,
    HUD_RADAR_WALL,
    HUD_COUNTER_FRAME,
    HUD_CLOCK_FRAME,
    HUD_CLOCK_SEPARATOR,
    HUD_ENDLESS,
    HUD_ONE_HIT,
    HUD_HITS,
    HUD_STATUS_PANEL,
    HUD_PANEL_HP_PIP,
    HUD_PANEL_BURST,
    HUD_PANEL_BURST_GLOW,
    HUD_TARGETS_YOU,
    HUD_YOUR_TARGET,
    HUD_OVERHEAD_FRAME,
    HUD_OVERHEAD_HP,
    HUD_OVERHEAD_PIP,
    HUD_PICTURE_COUNT,
};
const TexelRect* HudPictureRect(HudPicture picture);

// Pictures of a row, by index (an index past the row is clamped to its last picture).
const TexelRect* HudHpStrip(uint32_t fullSixths);
const TexelRect* HudPanelHpStrip(uint32_t fullSixths);
const TexelRect* HudSkillReady(uint32_t slot);
const TexelRect* HudMeterReady(uint32_t slot);
const TexelRect* HudTeamBadge(uint32_t team); // team mod 4
const TexelRect* HudSmallDigit(uint32_t digit);
const TexelRect* HudLargeDigit(uint32_t digit);
const TexelRect* HudTeamPlate(uint32_t plate);
const TexelRect* HudStockPip(uint32_t plate);
// Roster pictures: the rectangle lies in HudRosterAtlas(roster). The overhead name plate is
// null for entries past the 18 that have one.
uint16_t HudRosterAtlas(uint8_t roster);
TexelRect HudFace(uint8_t roster);
TexelRect HudNamePlate(uint8_t roster);
TexelRect HudSmallFace(uint8_t roster);
const TexelRect* HudOverheadNamePlate(uint8_t roster);

// What a cell shows, for whoever draws the atlases.
enum HudCellKind : uint8_t {
    HUD_CELL_PANEL, // a framed panel, its label inside
    HUD_CELL_LABEL, // a word
    HUD_CELL_DIGIT, // the digit `index`
    HUD_CELL_BAR,   // a gauge bar of `colour`
    HUD_CELL_PIP,   // a dot of `colour`
    HUD_CELL_RING,  // a ring (burst gauge frame, radar) around the cell's centre
    HUD_CELL_GLOW,  // a soft glow of `colour`
    HUD_CELL_ARROW, // an arrow pointing up
    HUD_CELL_FACE,  // roster entry `index`'s face
    HUD_CELL_NAME,  // roster entry `index`'s name plate
    HUD_CELL_BADGE, // team `index`'s badge in `colour`
};
struct CHudCell {
    uint16_t atlas;
    TexelRect rect;
    uint8_t kind;
    uint8_t index;
    uint32_t colour;
    const char* label;
};
// Every cell of both atlases; with out null only counts them.
uint32_t ListHudCells(CHudCell* out, uint32_t capacity);

// Team colours by team mod 4, and the grey of a fighter that is out.
uint32_t HudTeamColour(uint32_t team);
const uint32_t HUD_GREY = 0xFF808080;
