// Drawing the versus select state: the backdrop, then the slot set-up (four mirrored panels
// with faces seen through the stencil mask's windows, the slot editor and the character
// wheel, whose draw step completes its turns) or the battle settings rows.
#include "engine/game_profile.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_state.h"
#include "engine/math/matrix.h"
#include "fighter/chara_record.h"
#include "modes/versus_pictures.h"
#include "modes/versus_state.h"
#include "platform/gfx/gfx.h"

#include <cmath>

namespace {
// Positions are in layout units. Sprite multiplies them by the screen's scale, so the tables below
// need no change for another resolution.
struct Point {
    float x, y;
};
// Anchors of each slot's elements: slot 0 top left, 1 top right, 2 bottom left, 3 bottom right.
enum Anchor : uint8_t {
    A_TEAM_PANEL,
    A_FACE,
    A_KIND_LABEL,
    A_TEAM_LABEL,
    A_TEAM_NUMBER,
    A_NAME_PLATE,
    A_TYPE_LABEL,
    A_UPPER_BAR,
    A_LOWER_BAR,
    A_HANDICAP_LABEL,
    A_RIBBON,
    A_PANEL_HIGHLIGHT,
    // The four field anchors must stay together and in the order of FIELD_KIND to FIELD_HANDICAP,
    // because DrawOccupiedSlot adds the edited column to A_KIND_FIELD to place the highlight.
    A_KIND_FIELD,
    A_CHARACTER_FIELD,
    A_TEAM_FIELD,
    A_HANDICAP_FIELD,
    ANCHOR_COUNT
};
// Rows follow the Anchor enum, two to a source line, so a new anchor needs its row at the matching
// place. Anchors[A_FACE][1], for one, is {624, 143}, the top right face.
const Point Anchors[ANCHOR_COUNT][VERSUS_SLOTS] = {
    {{32, 95}, {516, 95}, {32, 528}, {516, 528}},     {{36, 143}, {624, 143}, {36, 436}, {624, 436}},
    {{418, 106}, {548, 106}, {418, 670}, {548, 670}}, {{422, 175}, {547, 175}, {422, 634}, {547, 634}},
    {{403, 215}, {531, 215}, {403, 588}, {531, 588}}, {{47, 102}, {965, 102}, {47, 694}, {965, 694}},
    {{40, 147}, {776, 147}, {40, 666}, {776, 666}},   {{35, 144}, {678, 144}, {35, 662}, {678, 662}},
    {{46, 359}, {666, 359}, {46, 435}, {666, 435}},   {{50, 365}, {678, 365}, {50, 440}, {678, 440}},
    {{33, 139}, {527, 139}, {33, 652}, {527, 652}},   {{19, 83}, {517, 83}, {19, 422}, {517, 422}},
    {{376, 88}, {520, 88}, {376, 656}, {520, 656}},   {{23, 134}, {615, 134}, {24, 427}, {615, 427}},
    {{391, 161}, {521, 161}, {391, 527}, {521, 527}}, {{36, 352}, {664, 352}, {36, 428}, {664, 428}},
};
// Label positions by settings row. DrawBattleSettingsRows also stops at 13, so both must change
// together.
const Point RowPositions[13] = {{142, 144}, {168, 202}, {142, 252}, {142, 295}, {88, 340},
                                {142, 377}, {141, 421}, {60, 466},  {60, 511},  {88, 562},
                                {104, 604}, {82, 642},  {178, 698}};
// The x of the digits 1 to 5, shared by the stock count in row 3 and the computer level in row 6.
const float NumberColumns[5] = {552, 612, 684, 760, 836};

constexpr float kWheelRadius = 3.2f;

float Scale() {
    return ModeLayoutScale();
}

// A picture at a layout position, scaled by the screen, flipped either way.
void Sprite(const ModePicture& p, float x, float y, uint32_t colour, bool flipX = false, bool flipY = false) {
    // The scale goes on the position and on the picture's size, so the whole layout grows as one.
    const float s = Scale();
    if (!flipX && !flipY)
        DrawSpriteScaled(x * s, y * s, &p.rect, s, colour, 0, 0, p.texture);
    else
        DrawSpriteRotatedScaled(x * s, y * s, &p.rect, s, 0, colour, flipX, flipY, p.texture);
}
void Sprite(uint8_t id, float x, float y, uint32_t colour, bool flipX = false, bool flipY = false) {
    Sprite(VersusPicture(id), x, y, colour, flipX, flipY);
}

// The width is unscaled, so callers can subtract it from layout positions before Sprite applies
// the scale.
float Width(const ModePicture& p) {
    return float(p.rect.right - p.rect.left);
}

uint32_t Colour() {
    return WhiteAt(VersusState.ScreenFade);
}

// The character record at a roster position; null for the random entry.
const CCharaRecord* RosterRecord(uint8_t position) {
    const CGameProfile* p = GetGameProfile();
    // With 20 selectable characters, positions 0 to 19 have a record and 20 is the random entry.
    // Callers must be ready for null and draw the random pictures instead.
    if (position >= p->SelectableCharaCount) return nullptr;
    return GetCharaRecord(p->SelectableCharaList[position]);
}

// Puts the mask into the stencil buffer alone, for the faces to be tested against. It has to run
// before DrawOccupiedSlot in the same frame.
void MarkFaceWindows() {
    SetStencilTest(true, GFXCMP_NOTEQUAL);
    SetDeviceRenderState(GFXRS_COLORWRITEENABLE, 0);
    Sprite(VP_MASK, 30, 92, 0xFFFFFFFF);
    // Turns all four colour channels back on; without this nothing drawn afterwards would show.
    SetDeviceRenderState(GFXRS_COLORWRITEENABLE, 0xF);
    SetStencilTest(false, GFXCMP_NOTEQUAL);
}

void DrawPanelNumber(uint8_t i, uint8_t team) {
    const Point n = Anchors[A_TEAM_NUMBER][i];
    Sprite(VP_TEAM_LABEL, Anchors[A_TEAM_LABEL][i].x, Anchors[A_TEAM_LABEL][i].y, Colour());
    Sprite(VP_LEFT_BRACKET, n.x, n.y, Colour());
    // The remainder keeps the digit among the four team pictures, whatever the team byte holds.
    Sprite(uint8_t(VP_TEAM_DIGIT_0 + team % VERSUS_TEAMS), n.x + 20, n.y - 15, Colour());
    Sprite(VP_RIGHT_BRACKET, n.x + 72, n.y, Colour());
}

// Draws from back to front: the face goes first so that the panel, labels, bars and ribbon lie
// over it, and the edited field's highlight comes last.
void DrawOccupiedSlot(uint8_t i, const VersusSlot& slot, bool editing) {
    const uint32_t colour = Colour();
    // One set of pictures serves all corners: the right-hand slots mirror it sideways and the
    // bottom slots upside down.
    const bool flipX = i == 1 || i == 3, flipY = i >= 2;
    const CCharaRecord* record = RosterRecord(slot.rosterPosition);
    const Point face = Anchors[A_FACE][i];
    // Limits the face to the mask's windows. The test goes off again before the panel, which must
    // not be cut by them.
    SetStencilTest(true, GFXCMP_EQUAL);
    if (record)
        Sprite(LargeFacePicture(record->rosterIndex), face.x, face.y, colour);
    else
        Sprite(VP_RANDOM_FACE, face.x, face.y, colour);
    SetStencilTest(false, GFXCMP_EQUAL);

    const uint8_t team = slot.team % VERSUS_TEAMS;
    // Teams 0 and 1 are red, 2 and 3 blue, and each team has four pictures in a row, one per slot.
    // Team 3 in slot 2 gives VP_PANEL_BLUE_0 + 4 + 2.
    const uint8_t panel = uint8_t((team < 2 ? VP_PANEL_RED_0 : VP_PANEL_BLUE_0) + (team % 2) * 4 + i);
    Sprite(panel, Anchors[A_TEAM_PANEL][i].x, Anchors[A_TEAM_PANEL][i].y, colour);
    DrawPanelNumber(i, team);

    const Point kind = Anchors[A_KIND_LABEL][i];
    if (slot.kind == SLOT_COMPUTER)
        Sprite(VP_KIND_COMPUTER, kind.x - 10, kind.y + 5, colour);
    else
        Sprite(slot.kind == SLOT_PAD1 ? VP_KIND_PAD1 : VP_KIND_PAD2, kind.x, kind.y, colour);

    const ModePicture plate = record ? NamePlatePicture(record->rosterIndex) : VersusPicture(VP_RANDOM_PLATE);
    const Point at = Anchors[A_NAME_PLATE][i];
    // On the right-hand side the anchor is the plate's right edge, so names of different widths
    // line up there: a plate 300 wide in slot 1 starts at 965 - 300 = 665.
    Sprite(plate, flipX ? at.x - Width(plate) : at.x, at.y, colour);

    Sprite(VP_UPPER_BAR, Anchors[A_UPPER_BAR][i].x, Anchors[A_UPPER_BAR][i].y, colour, flipX);
    // The vertical flip is for the top slots here, the reverse of the ribbon and highlights, which
    // flip for the bottom ones.
    Sprite(VP_LOWER_BAR, Anchors[A_LOWER_BAR][i].x, Anchors[A_LOWER_BAR][i].y, colour, flipX, i < 2);

    const Point type = Anchors[A_TYPE_LABEL][i];
    Sprite(VP_TYPE_LABEL, type.x, type.y, colour);
    if (record)
        Sprite(TypeMarkPicture(record->charaType), type.x + 73, type.y, colour);
    else
        Sprite(VP_RANDOM_TYPE, type.x + 73, type.y, colour);

    const Point handicap = Anchors[A_HANDICAP_LABEL][i];
    Sprite(VP_HANDICAP_LABEL, handicap.x, handicap.y, colour);
    // One pip per step of the damage index, 42 apart and at most five. Index 3 puts them 52, 94
    // and 136 right of the label.
    for (uint8_t k = 0; k < slot.damageIndex && k < 5; ++k)
        Sprite(VP_HANDICAP_PIP, handicap.x + 52 + 42 * float(k), handicap.y, colour);

    Sprite(VP_RIBBON, Anchors[A_RIBBON][i].x, Anchors[A_RIBBON][i].y, colour, flipX, flipY);

    if (editing) {
        static const uint8_t highlights[4] = {VP_KIND_HIGHLIGHT, VP_CHARACTER_HIGHLIGHT, VP_TEAM_HIGHLIGHT,
                                              VP_HANDICAP_HIGHLIGHT};
        // The remainder keeps the column inside the four highlights. FIELD_TEAM, 2, picks
        // VP_TEAM_HIGHLIGHT and the anchor A_TEAM_FIELD.
        const uint32_t column = VersusState.Flow.Column % 4;
        const Point field = Anchors[A_KIND_FIELD + column][i];
        Sprite(highlights[column], field.x, field.y, colour, flipX, flipY);
    }
}

// The faces around the character wheel, turned by the angle of a turn under way.
void DrawCharacterWheel() {
    // A finished turn is completed before anything is read, so this frame already uses the new
    // position and the idle state, and the faces don't jump.
    StepCharacterWheel();
    CModeFlow& f = VersusState.Flow;
    if (f.Cursor >= VERSUS_SLOTS) return;
    VersusSlot& slot = VersusState.Setup.Slots[f.Cursor];
    // The extra entry is the random one. 23 characters make 24 entries, which stand 15 degrees
    // apart.
    const uint32_t n = uint32_t(GetGameProfile()->SelectableCharaCount) + 1;
    const float step = 360.0f / float(n);
    const float a = WheelTurnAngle();
    float r = kWheelRadius;
    // The wheel opens from its centre: at timer 75 of 150 the radius is 1.6, half the full one.
    // Closing runs the same way backwards.
    if (f.AnimState == EDITOR_OPENING) r = kWheelRadius * float(f.PhaseTimer) / 150.0f;
    if (f.AnimState == EDITOR_CLOSING) r = kWheelRadius - kWheelRadius * float(f.PhaseTimer) / 150.0f;
    const bool idle = f.AnimState == EDITOR_IDLE;
    // A right turn adds to the angles. The next entry starts one step below zero and so moves to
    // angle 0, the chosen place; a left turn brings the previous one there.
    const float sign = f.AnimState == WHEEL_RIGHT ? 1.0f : f.AnimState == WHEEL_LEFT ? -1.0f : 0.0f;

    Set3DMode();
    SetSelectCamera();
    // With depth writes off, faces that overlap don't hide each other by depth, and what is drawn
    // later lies on top.
    SetDeviceRenderState(GFXRS_ZWRITEENABLE, 0);
    const uint32_t colour = Colour();
    CkldMatrix tilt, lift;
    tilt.SetRotationX(-90.0f);
    lift.SetTranslationXYZ(0.0f, 0.0f, 20.0f);
    auto drawAt = [&](float angle, float scale, const ModePicture& p) {
        CkldMatrix turn, size, place;
        turn.SetRotationY(angle);
        // The turn places the entry on a level circle, the tilt stands that circle upright and the
        // lift moves it 20 along z.
        CkldVector3 point = CkldVector3::Make(0.0f, 0.0f, -r).Transformed(turn * tilt * lift);
        // Scaling comes before the translation, so a larger face stays centred on its own place.
        size.SetScalingUniform(scale);
        place.SetTranslation(&point);
        CkldMatrix world = size * place;
        DrawSprite3D(&world, &p.rect, colour, p.texture);
    };
    auto faceOf = [](uint32_t entry) {
        const CCharaRecord* record = RosterRecord(uint8_t(entry));
        return record ? SmallFacePicture(record->rosterIndex) : VersusPicture(VP_RANDOM_SMALL_FACE);
    };
    for (uint32_t i = 0; i < n; ++i) {
        const float angle = (float(slot.rosterPosition) - float(i)) * step + sign * a;
        // At rest the chosen face gets size 0 here, because it is drawn larger, with the ring over
        // it, after the loop.
        drawAt(angle, idle && i == slot.rosterPosition ? 0.0f : 1.0f, faceOf(i));
    }
    if (idle) {
        drawAt(0.0f, 1.4f, faceOf(slot.rosterPosition));
        drawAt(0.0f, 1.7f, VersusPicture(VP_WHEEL_RING));
    }
    // Depth writes and 2D mode must be restored, since the sprites that follow use layout
    // positions.
    SetDeviceRenderState(GFXRS_ZWRITEENABLE, 1);
    Set2DMode();
}

void DrawArrows(float y) {
    Sprite(VP_ARROW, 398, y, Colour());
    Sprite(VP_ARROW, 966, y, Colour(), true);
}

// A row of choices drawn at their places, the current one yellow.
void DrawChoices(uint8_t first, uint8_t count, const float* xs, float y, uint8_t current, uint8_t alpha,
                 bool grey = false) {
    // The choice pictures must have consecutive ids from first. Grey overrides the yellow mark,
    // and a current value outside the row leaves every choice white.
    for (uint8_t k = 0; k < count; ++k) {
        const uint32_t colour = grey ? GreyAt(alpha) : k == current ? YellowAt(alpha) : WhiteAt(alpha);
        Sprite(uint8_t(first + k), xs[k], y, colour);
    }
}

void DrawMusicRow(uint8_t choice, uint8_t alpha) {
    const CGameProfile* p = GetGameProfile();
    const uint32_t colour = WhiteAt(alpha);
    if (choice < p->BgmBuiltinCount && choice < sizeof p->BgmList) {
        const ModePicture plate = MusicPlatePicture(p->BgmList[choice]);
        // 700 is the middle of the value column: a plate 300 wide starts at 550.
        Sprite(plate, 700 - Width(plate) / 2, 208, colour);
    } else if (choice < p->BgmCount) {
        Sprite(VP_USER_MUSIC, 600, 208, colour);
        // User tracks follow the built-in ones and are numbered from 1. With 30 built-in tracks,
        // choice 41 is user track 12, drawn as the digits 1 and 2.
        const uint32_t number = uint32_t(choice - p->BgmBuiltinCount + 1);
        if (number < 10) {
            Sprite(MusicDigitPicture(uint8_t(number)), 760, 208, colour);
        } else {
            Sprite(MusicDigitPicture(uint8_t(number / 10 % 10)), 760, 208, colour);
            Sprite(MusicDigitPicture(uint8_t(number % 10)), 790, 208, colour);
        }
    } else {
        Sprite(VP_RANDOM_MUSIC, 700 - Width(VersusPicture(VP_RANDOM_MUSIC)) / 2, 208, colour);
    }
    DrawArrows(204);
}

// The row numbers here must agree with RowPositions and the row label pictures. The value heights
// are written out again in each case, so moving a row means changing both.
void DrawSettingValue(const CVersusSetup& s, uint32_t row, uint8_t alpha) {
    const CGameProfile* p = GetGameProfile();
    const uint32_t white = WhiteAt(alpha);
    switch (row) {
    case 0:
        if (s.StageChoice < p->SelectableStageCount)
            Sprite(StagePicture(p->SelectableStageList[s.StageChoice]), 484, 52, white);
        else
            Sprite(VP_RANDOM_STAGE, 484, 52, white);
        DrawArrows(144);
        Sprite(VP_ROW_LINE, 390, 192, white);
        break;
    case 1:
        DrawMusicRow(s.MusicChoice, alpha);
        break;
    case 2: {
        const uint8_t id = s.StockRule ? VP_STOCK_ON : VP_STOCK_OFF;
        Sprite(id, 700 - Width(VersusPicture(id)) / 2, 254, white);
        DrawArrows(248);
        break;
    }
    case 3:
        // The count runs from 1 but the choices from 0, so 3 marks the third digit. Without the
        // stock rule the count has no effect, and the digits are grey.
        DrawChoices(VP_NUMBER_1, 5, NumberColumns, 297, uint8_t(s.StockCount - 1), alpha, !s.StockRule);
        break;
    case 4: {
        static const float xs[4] = {472, 584, 736, 848};
        DrawChoices(VP_SCATTER_0, 4, xs, 339, s.ScatterOption, alpha);
        break;
    }
    case 5: {
        static const float xs[5] = {488, 578, 668, 758, 848};
        DrawChoices(VP_TIME_0, 5, xs, 386, s.TimeSetting, alpha);
        break;
    }
    case 6:
        DrawChoices(VP_NUMBER_1, 5, NumberColumns, 429, s.ComLevel, alpha);
        break;
    case 7:
    case 8: {
        static const float xs[5] = {446, 552, 672, 782, 900};
        // Both rows use the same five pictures and columns; row 7 shows the MP regeneration and
        // row 8 the burst gain.
        DrawChoices(VP_RATE_0, 5, xs, row == 7 ? 473 : 517, row == 7 ? s.MpRegenIndex : s.BurstGainIndex,
                    alpha);
        break;
    }
    case 9:
        Sprite(VP_RULE_ON, 572, 558, s.RuleA == 1 ? YellowAt(alpha) : white);
        Sprite(VP_RULE_OFF, 760, 558, s.RuleA == 0 ? YellowAt(alpha) : white);
        break;
    case 10:
        // The values stand on screen in the order 1, 2, 0, so this row can't use DrawChoices,
        // which needs them to count up from 0.
        Sprite(VP_RULE_ON, 496, 601, s.RuleB == 1 ? YellowAt(alpha) : white);
        Sprite(VP_RULE_LIMITED, 616, 601, s.RuleB == 2 ? YellowAt(alpha) : white);
        Sprite(VP_RULE_OFF, 830, 601, s.RuleB == 0 ? YellowAt(alpha) : white);
        break;
    // Rows 11 and 12 have a label but no value.
    default:
        break;
    }
}
} // namespace

float WheelTurnAngle() {
    const CModeFlow& f = VersusState.Flow;
    const bool turning = f.AnimState == WHEEL_RIGHT || f.AnimState == WHEEL_LEFT;
    // The whole-number division moves the wheel in jumps of 8 degrees, one per 17 of the timer: at
    // 50 it gives 2 * 8 = 16.
    return turning ? float(f.PhaseTimer / 17) * 8.0f : 0.0f;
}

void StepCharacterWheel() {
    CModeFlow& f = VersusState.Flow;
    if (f.Cursor >= VERSUS_SLOTS || (f.AnimState != WHEEL_RIGHT && f.AnimState != WHEEL_LEFT)) return;
    VersusSlot& slot = VersusState.Setup.Slots[f.Cursor];
    const uint32_t n = uint32_t(GetGameProfile()->SelectableCharaCount) + 1;
    // With 24 entries a step is 15 degrees, so the turn ends at 16, the first multiple of 8 that
    // reaches it.
    if (WheelTurnAngle() < 360.0f / float(n)) return;
    f.PhaseTimer = 0;
    // The position wraps at both ends: right from the random entry goes to 0, and left from 0 goes
    // to the random entry.
    if (f.AnimState == WHEEL_RIGHT)
        slot.rosterPosition = uint8_t(slot.rosterPosition + 1u >= n ? 0 : slot.rosterPosition + 1);
    else
        slot.rosterPosition = uint8_t(slot.rosterPosition == 0 ? n - 1 : slot.rosterPosition - 1);
    f.AnimState = EDITOR_IDLE;
}

void VersusDrawSelect() {
    DrawMenuBackdrop(VersusState.Flow.OverlayAlpha);
    Set2DMode();
    // Sub-states 0 to 3 belong to the slot set-up; higher ones show the settings.
    if (VersusState.Flow.SubState <= 3)
        VersusDrawSlotSetup();
    else
        VersusDrawSettings();
}

void VersusDrawSlotSetup() {
    const CModeFlow& f = VersusState.Flow;
    const uint32_t colour = Colour();
    Set2DMode();
    Sprite(VP_FRAME, 30, 92, colour);
    Sprite(VP_HEADING, 30, 15, colour);
    // The windows must be marked before the loop, since each occupied slot's face is tested
    // against them.
    MarkFaceWindows();
    for (uint8_t i = 0; i < VERSUS_SLOTS; ++i) {
        const VersusSlot& slot = VersusState.Setup.Slots[i];
        const bool editing = f.Editing && f.Cursor == i;
        if (slot.kind == SLOT_EMPTY) {
            const bool flipX = i == 1 || i == 3, flipY = i >= 2;
            // An empty slot can only have its kind highlighted, as its other fields are not drawn.
            if (editing && f.Column == FIELD_KIND)
                Sprite(VP_KIND_HIGHLIGHT, Anchors[A_KIND_FIELD][i].x, Anchors[A_KIND_FIELD][i].y, colour,
                       flipX, flipY);
            Sprite(VP_EMPTY_MARK, Anchors[A_KIND_LABEL][i].x, Anchors[A_KIND_LABEL][i].y + 22, colour);
        } else {
            DrawOccupiedSlot(i, slot, editing);
        }
    }
    if (!f.Editing) {
        // Cursor 4 and above is the start button. On a slot, that slot's panel is highlighted and
        // the button is grey.
        if (f.Cursor >= 4) {
            Sprite(VP_START_BUTTON, 416, 360, colour);
        } else {
            const uint8_t i = uint8_t(f.Cursor);
            Sprite(VP_PANEL_HIGHLIGHT, Anchors[A_PANEL_HIGHLIGHT][i].x, Anchors[A_PANEL_HIGHLIGHT][i].y,
                   colour, i == 1 || i == 3, i >= 2);
            Sprite(VP_START_BUTTON, 416, 360, GreyAt(VersusState.ScreenFade));
        }
    } else {
        // The wheel comes last so that it lies over the panels.
        DrawCharacterWheel();
    }
}

void DrawBattleSettingsRows(const CVersusSetup& s, uint32_t cursor, uint32_t rows, uint8_t alpha) {
    for (uint32_t row = 0; row < rows && row < 13; ++row) {
        // Training shows just the stage, the music and row 12.
        if (s.Training && row != 0 && row != 1 && row != 12) continue;
        // Without the stock rule, row 3 stays grey even under the cursor.
        const bool selected = cursor == row && (row != 3 || s.StockRule);
        Sprite(uint8_t(VP_ROW_LABEL_0 + row), RowPositions[row].x, RowPositions[row].y,
               selected ? WhiteAt(alpha) : GreyAt(alpha));
        DrawSettingValue(s, row, alpha);
    }
}

void VersusDrawSettings() {
    const CVersusSetup& s = VersusState.Setup;
    const uint8_t alpha = VersusState.ScreenFade;
    Set2DMode();
    // Darkens the backdrop with black that follows the fade: alpha 255 gives 128, about half, and
    // alpha 51 gives 25.
    FillScreenRect(nullptr, uint32_t(128u * alpha / 255u) << 24);
    if (s.Training) {
        Sprite(VP_TRAINING_HEADING_A, 32, 24, WhiteAt(alpha));
        Sprite(VP_TRAINING_HEADING_B, 224, 24, WhiteAt(alpha));
    } else {
        Sprite(VP_SETTINGS_HEADING, 30, 15, WhiteAt(alpha));
    }
    DrawBattleSettingsRows(s, VersusState.Flow.Cursor, 13, alpha);
}
