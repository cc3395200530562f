// The story scene's drawing: the select screen, the prologue, the stage title card, the battle
// view with the scenes' text boxes, filters, colour and battle-rules card, the menus, the
// ending with its battle snapshots, and the message of a story that stopped.
#include "battle/stage_file.h"
#include "engine/config.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/text_texture.h"
#include "engine/game_profile.h"
#include "fighter/chara.h"
#include "modes/battle_intro.h"
#include "modes/battle_view.h"
#include "modes/mode_services.h"
#include "modes/story_draw.h"
#include "modes/story_state.h"
#include "modes/story_syntax.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/sys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {
// Turns the shared StoryState into one frame: StorySceneDraw picks the draw calls by state, and
// later calls cover earlier ones, so their order matters. Places are mostly layout units
// multiplied by the layout scale. Drawing changes little state, but it does count snapshots and
// render texts not yet in the text texture. The snapshots taken during battles stay in their own
// render target until the ending shows them.
enum : uint16_t { TEX_CONSOLE = 22, FILTER_TARGET = 0 };
enum { SNAPSHOT_SHOWN = 4, STAGE_LABELS = 7 };
enum : uint32_t { SNAPSHOT_MS = 21800, SNAPSHOT_FADE_MS = 320, SNAPSHOTS_STEADY_MS = 70000 };
constexpr float kSnapshotDelay = 20.0f; // seconds into a battle

// Nothing here puts the old filter back, so a caller that switches to point sampling must switch
// to linear again after its draw.
void SetPointSampling(bool point) {
    const uint32_t f = point ? GFXTEXF_POINT : GFXTEXF_LINEAR;
    GfxSetSamplerState(0, GFXSAMP_MINFILTER, f);
    GfxSetSamplerState(0, GFXSAMP_MAGFILTER, f);
}

// The mask drops any alpha already in rgb, so 0x80 with 0xFF102030 gives 0x80102030.
uint32_t ArgbAt(uint8_t alpha, uint32_t rgb) {
    return uint32_t(alpha) << 24 | (rgb & 0xFFFFFFu);
}

// The clamp comes before the cast because converting an out-of-range float to a byte is undefined;
// 0.75 of 255 gives 191.
uint8_t Scaled(float k, uint8_t alpha) {
    return uint8_t(std::clamp(k * float(alpha), 0.0f, 255.0f));
}

void Picture(uint16_t texture, const TexelRect& rect, float x, float y, float scale, uint8_t alpha) {
    if (alpha == 0) return;
    DrawSpriteScaled(x, y, &rect, scale, WhiteAt(alpha), 0, 0, texture);
}

// The story characters the select shows.
uint32_t StoryCount() {
    // A count of zero is read as one, which keeps the wheel's modulo from dividing by zero.
    const uint8_t n = GetGameProfile()->StoryCharaCount;
    return n ? n : 1;
}

// The point of the select wheel's curve at t.
void WheelPoint(float t, float s, float* x, float* y) {
    // A quadratic Bezier curve from (-106, 260) to (528, 715), pulled towards (1214, 385). The
    // middle icon rests at t = 4/9, about (671, 412) in layout units.
    const float u = 1 - t;
    *x = (u * u * -106 + 2 * u * t * 1214 + t * t * 528) * s;
    *y = (u * u * 260 + 2 * u * t * 385 + t * t * 715) * s;
}

void DrawSelect() {
    const CModeFlow& f = StoryState.Flow;
    CSelectWheelView v{StoryState.SelectTimer,
                       f.SubState,
                       StoryState.CardAlpha,
                       f.OverlayAlpha,
                       f.Editing,
                       uint8_t(f.Cursor),
                       {},
                       false};
    const uint32_t n = StoryCount();
    // Slot 4 is the cursor's character and the others are its neighbours. Adding n * 4 - 4 instead
    // of subtracting 4 keeps the unsigned sum from wrapping: with n = 8 and cursor 0, slot 3 is 31
    // % 8 = 7. With fewer than nine characters some appear twice.
    for (uint32_t k = 0; k < 9; ++k)
        v.icons[k] = n ? uint8_t((f.Cursor + n * 4 - 4 + k) % n) : uint8_t(0xFF);
    DrawSelectWheel(v);
}

// Lines of a text (split at line breaks) centred one under another.
void DrawCentredLines(const char* text, float cx, float cy, float scale, uint32_t colour) {
    CTextTexture* tt = GetTextTexture();
    if (!tt || !text) return;
    std::string all(text);
    std::vector<std::string> lines;
    size_t start = 0;
    // Running to size() inclusive stores the last line, which has no break after it. A trailing
    // break therefore adds an empty line that counts towards the height.
    for (size_t i = 0; i <= all.size(); ++i)
        if (i == all.size() || all[i] == '\n') {
            lines.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    const float step = 32 * scale;
    // Half the block goes above cy: two lines at scale 1 start from cy - 32 and are drawn at cy -
    // 16 and cy + 16.
    float y = cy - step * float(lines.size()) / 2;
    for (const std::string& line : lines) {
        if (!line.empty()) tt->DrawString(cx, y + step / 2, colour, scale, 1, line.c_str());
        y += step;
    }
}

void DrawMessage() {
    if (!StoryState.Message) return;
    TexelRect screen;
    GetResolutionRect(&screen);
    const float w = float(screen.right), h = float(screen.bottom);
    const TexelRect box = {int32_t(w * 0.1f), int32_t(h * 0.4f), int32_t(w * 0.9f), int32_t(h * 0.6f)};
    FillScreenRect(&box, 0xD0000000u);
    DrawCentredLines(StoryState.Message, w / 2, h / 2, ModeLayoutScale(), 0xFFFFFFFFu);
}

// One line of a rolling text: its size at the scale.
bool LineSize(const char* text, float* w, float* h) {
    // On false the sizes are left unwritten, so a caller must skip the line, as both rolling texts
    // do with their uninitialised w and h.
    CTextTexture* tt = GetTextTexture();
    if (!tt || !text || !*text) return false;
    const CTextStringEntry* e = tt->FindString(text);
    // The size is known only once the text has been rendered, so a new line is requested here and
    // missed for one frame.
    if (!e) {
        tt->RenderString(text);
        return false; // drawn from the next frame on
    }
    *w = float(e->width);
    *h = float(e->height);
    return true;
}

// The prologue's lines rising through the window.
void DrawPrologueLines(float s, uint8_t card) {
    CTextTexture* tt = GetTextTexture();
    TexelRect screen;
    GetResolutionRect(&screen);
    const CStoryScript& script = StoryState.Script;
    for (uint8_t i = 0; tt && i < script.prologueCount; ++i) {
        float w, h;
        if (!LineSize(script.prologue[i], &w, &h)) continue;
        const float x = float(screen.right) / 2 - w * s / 2;
        const float y = 600 * s - float(StoryState.EventTimer) * 0.028f * s + (h + 6) * float(i) * s;
        // The upper limit allows for the line's height, so a line stays until its lower edge has
        // left the mask.
        if (y < (174 - h) * s || y > 592 * s) continue;
        float a = float(card);
        // The fade takes 15 alpha per pixel, so a full card value is used up in 17 pixels: at
        // scale 1, y = 170 leaves 255 - 135 = 120.
        if (y < 179 * s) a -= 15 * (179 * s - y);
        if (y > 567 * s) a -= 15 * (y - 567 * s);
        // A negative value must not reach the cast to a byte below.
        if (a <= 0) continue;
        tt->DrawString(x, y, WhiteAt(uint8_t(a)), s, 0, script.prologue[i]);
    }
}

void DrawPrologue() {
    const CModeFlow& f = StoryState.Flow;
    const float s = ModeLayoutScale();
    const uint8_t sub = f.SubState, card = StoryState.CardAlpha;
    Picture(STORY_PORTRAIT_TEXTURE, StoryPortraitRect, -1000 * s, -192 * s, 3 * s,
            Scaled(0.75f, f.OverlayAlpha));
    // From step 4 the window and its lines are gone. The logo fades in with the card alpha, then
    // is held at 255 in step 5 so that the same alpha can bring in the subtitle.
    if (sub >= 4) {
        Picture(STORY_LOGO_TEXTURE, StoryLogoRect, 256 * s, 360 * s, s, sub == 5 ? 255 : card);
        if (sub >= 5) Picture(STORY_PORTRAIT_TEXTURE, StorySubtitleRect, 376 * s, 664 * s, s, card);
        return;
    }
    Picture(STORY_SELECT_TEXTURE, StoryPrologueTitleRect, 32 * s, 12 * s, s, card);
    // The frame call takes layout units and applies the scale itself, so these numbers are not
    // multiplied.
    ModeShell.drawWindowFrame(176, 188, 672, 392, s, card);
    // The lines scroll through the window's inside only.
    const TexelRect mask = {int32_t(166 * s), int32_t(174 * s), int32_t(858 * s), int32_t(592 * s)};
    SetStencilTest(true, GFXCMP_ALWAYS);
    // With colour writes off, the rectangle marks the stencil without showing on the screen.
    SetDeviceRenderState(GFXRS_COLORWRITEENABLE, 0);
    FillScreenRect(&mask, 0xFFFFFFFFu);
    // Colour writes must be back on before the lines are drawn, or they and later draws would stay
    // invisible.
    SetDeviceRenderState(GFXRS_COLORWRITEENABLE, 0xF);
    SetStencilTest(true, GFXCMP_EQUAL);
    DrawPrologueLines(s, card);
    // The test is switched off again so that later draws are not cut to the window.
    SetStencilTest(false, GFXCMP_EQUAL);
}

void DrawTitleCard() {
    const float s = ModeLayoutScale();
    const uint8_t card = StoryState.CardAlpha;
    const CStoryStage* stage = StoryCurrentStage();
    Picture(STORY_PICTURE_A_SLOT, StoryCardBackRect, 0, 0, s, card);
    const uint8_t n = StoryState.Script.currentStage;
    // The stage number counts from 0 and there are labels for 0 to 6; a later stage shows its card
    // without one.
    if (n < STAGE_LABELS) Picture(STORY_PICTURE_A_SLOT, StoryStageLabelRect(n), 392 * s, 256 * s, s, card);
    if (stage) Picture(STORY_PICTURE_B_SLOT, StoryTitleStripRect(stage->titleImage), 0, 368 * s, s, card);
}

// The fighters the battle view draws: the field fighters on the field in the battle states,
// every fighter of the stage in the scenes.
uint8_t SceneRole(uint8_t slot) {
    // Unlike the battle's own role function, this does not ask whether a fighter is active, so
    // reserves waiting off the field can appear in the scenes.
    const CStoryStage* s = StoryCurrentStage();
    if (!s || slot >= s->fighterCount || !StoryState.Fighters[slot]) return ROLE_OUT;
    return slot == 0 ? ROLE_HUMAN : ROLE_COMPUTER;
}

CBattleCamera* SceneCamera(uint8_t slot) {
    return slot == 0 ? &StoryState.Camera : nullptr;
}

// Twenty seconds into every second stage's battle, the screen goes into the next snapshot cell.
void TakeSnapshot(const TexelRect& screen) {
    const CStoryStage* stage = StoryCurrentStage();
    const uint32_t cell = StoryState.SnapshotCount;
    // The count is both the next cell and the limiter: cell 0 is allowed from stage 0, cell 1 from
    // stage 2. A shot missed because stage 0 ended early is made up in stage 1. The clock runs
    // down, so with a limit of 100 the shot falls in the first frame below 80.
    if (!stage || !StoryState.Fighters[0] || StoryState.State != STORY_STATE_BATTLE ||
        cell >= STORY_SNAPSHOT_CELLS || cell > StoryState.Script.currentStage / 2u ||
        StoryState.Flow.TimeLeft >= stage->timeLimit - kSnapshotDelay)
        return;
    const TexelRect dest = StorySnapshotCell(cell);
    CaptureBackBuffer(&screen, &dest, STORY_SNAPSHOT_TARGET);
    // Counting up at once keeps the next frame from taking the same cell again.
    ++StoryState.SnapshotCount;
}

// The event the text box shows: the one at the cursor, or before a run of ChangeFace events.
const CStoryEvent* ShownEvent() {
    const CStoryScript& s = StoryState.Script;
    if (s.eventCursor >= s.events.count) return nullptr;
    uint32_t i = s.eventCursor;
    // Face changes have no text of their own, so the box keeps the line before them: with a text
    // at 0, face changes at 1 and 2 and the cursor on 2, event 0 is returned. A run that begins
    // the list ends at event 0 itself, which the caller then ignores as no text.
    while (i > 0 && s.events.events[i].operation == STORY_CHANGE_FACE)
        --i;
    return &s.events.events[i];
}

void DrawTextBox(const CStoryTextArgs& t, bool timed, const TexelRect& screen) {
    const float s = ModeLayoutScale(), w = float(screen.right), h = float(screen.bottom);
    if (!timed) {
        // One band of 100 layout units is evenly dark, and an equal band above it fades out, so
        // the box has no hard upper edge.
        const int32_t box = int32_t(std::lround(100 * s));
        const TexelRect bottom = {0, screen.bottom - box, screen.right, screen.bottom};
        const TexelRect fade = {0, screen.bottom - 2 * box, screen.right, screen.bottom - box};
        FillScreenRectGradient(&fade, 0x00000000u, 0xC4000000u, 1);
        FillScreenRect(&bottom, 0xC4000000u);
        // The integer division makes the marker move in steps of one pixel, 0 to 4, each lasting
        // 200 ms.
        const float bob = float((SysGetMilliseconds() % 1000) / 200);
        DrawSprite(w - 72, h - 40 + bob, &StoryNextMarkerRect, 0xFFFFFFFFu, 0, TEX_CONSOLE);
    }
    DrawSprite(8, h - 128, &StoryFaceBackRect, 0xFFFFFFFFu, 0, TEX_CONSOLE);
    // A face number out of range leaves the back and frame with no face between them.
    if (t.face < STORY_FACES) {
        const TexelRect face = StoryFaceRect(t.face);
        DrawSprite(8, h - 128, &face, 0xFFFFFFFFu, 0, TEX_CONSOLE);
    }
    DrawSprite(8, h - 128, &StoryFaceFrameRect, 0xFFFFFFFFu, 0, TEX_CONSOLE);
    CTextTexture* tt = GetTextTexture();
    if (!tt || !t.text) return;
    const float x = float(t.x), y = float(t.y) * s, k = 2 * s;
    if (timed) {
        // Timed text has no dark band behind it, so four black copies on the diagonals outline it;
        // they must come before the white text.
        const float offsets[4][2] = {{k, k}, {k, -k}, {-k, k}, {-k, -k}};
        for (const auto& o : offsets)
            tt->DrawString(x + o[0], y + o[1], 0xFF000000u, 1.5f * s, 0, t.text);
    }
    tt->DrawString(x, y, 0xFFFFFFFFu, 1.5f * s, 0, t.text);
}

void DrawBattleCard(const TexelRect& screen) {
    const float s = ModeLayoutScale();
    // The text runs at twice the card's alpha and is full from 128 on, while the backdrop is still
    // half clear. The product is an int, so 2 * 200 does not wrap before the cap.
    const uint8_t card = StoryState.CardAlpha, text = uint8_t(std::min(2 * card, 255));
    FillScreenRect(&screen, ArgbAt(card, 0));
    ModeShell.drawWindowFrame(374, 190, 278, 390, s, text);
    CTextTexture* tt = GetTextTexture();
    const CStoryStage* stage = StoryCurrentStage();
    if (!tt || !stage) return;
    for (int k = 0; k < STORY_CAPTION_COUNT; ++k) {
        // Rows are 106 units apart with the caption 36 below its label: for k = 1 the label is at
        // 296 and the caption at 332.
        tt->DrawString(512 * s, float(190 + 106 * k) * s, WhiteAt(text), 1.5f * s, 1, StoryCardLabels[k]);
        if (stage->captions[k])
            tt->DrawString(512 * s, float(226 + 106 * k) * s, WhiteAt(text), 1.5f * s, 1, stage->captions[k]);
    }
}

void DrawEnding() {
    const float s = ModeLayoutScale();
    const CModeFlow& f = StoryState.Flow;
    TexelRect screen;
    GetResolutionRect(&screen);
    FillScreenRect(&screen, 0xA4000000u);
    const uint32_t timer = StoryState.EventTimer;
    if (f.SubState <= 4) {
        CTextTexture* tt = GetTextTexture();
        const CStoryScript& script = StoryState.Script;
        for (uint8_t i = 0; tt && i < script.endingCount; ++i) {
            float w, h;
            // Lines are measured before the position test, so those still below the screen are
            // rendered ahead of their turn.
            if (!LineSize(script.ending[i], &w, &h)) continue;
            // The text is drawn from its left edge at 1.5 times its size, so half of that enlarged
            // width is taken off to centre it on 782.
            const float x = 782 * s - w * 1.5f * s / 2;
            const float y = 768 * s - float(timer) * 0.061f * s + (h + 6) * float(i) * 1.5f * s;
            if (y < -(h * 1.5f * s) || y > 768 * 1.5f * s) continue;
            tt->DrawString(x, y, WhiteAt(f.OverlayAlpha), 1.5f * s, 0, script.ending[i]);
        }
        Picture(STORY_ENDING_TEXTURE, StoryEndingPictureRect, 280 * s, 248 * s, s, StoryState.CardAlpha);
        Picture(STORY_LOGO_TEXTURE, StoryEndingLineRect, 654 * s, 728 * s, s, StoryState.CardAlpha);
    }
    const uint8_t ending = StoryState.EndingAlpha;
    // The white frame reaches 8 layout units beyond the snapshot on each side, which leaves a
    // border like a photo's.
    const TexelRect frame = {int32_t(48 * s), int32_t(235 * s), int32_t(464 * s), int32_t(551 * s)};
    FillScreenRect(&frame, WhiteAt(ending));
    // The cap keeps the last snapshot up once its turn has come: timer 50000 shows picture 2, and
    // 65400 onwards picture 3.
    const uint32_t n = std::min<uint32_t>(timer / SNAPSHOT_MS, SNAPSHOT_SHOWN - 1);
    const uint32_t within = timer % SNAPSHOT_MS;
    uint32_t a = 255;
    // Each picture fades in and out over 320 ms; 160 ms into its turn alpha is 127. After 70000
    // the fades stop, since the remainder goes on cycling and would make the last picture blink at
    // 87200.
    if (timer <= SNAPSHOTS_STEADY_MS) {
        if (within < SNAPSHOT_FADE_MS) a = 255 * within / SNAPSHOT_FADE_MS;
        if (within > SNAPSHOT_MS - SNAPSHOT_FADE_MS) a = 255 * (SNAPSHOT_MS - within) / SNAPSHOT_FADE_MS;
    }
    // The frame's alpha is the upper limit, so picture and frame leave together.
    a = std::min<uint32_t>(a, ending);
    const TexelRect inside = {int32_t(56 * s), int32_t(243 * s), int32_t(456 * s), int32_t(543 * s)};
    const TexelRect cell = StorySnapshotCell(n);
    DrawRenderTarget(&inside, &cell, WhiteAt(uint8_t(a)), STORY_SNAPSHOT_TARGET);
    if (f.SubState >= 5)
        DrawCentredLines(StoryUnlockMessage(), 512 * s, 384 * s, s, WhiteAt(StoryState.CardAlpha));
}
} // namespace

void DrawSelectWheel(const CSelectWheelView& v) {
    // Everything comes from the view and the layout scale, not from StoryState. Below, p is how
    // far the side parts are pushed out (0 in place, 1 away) and q is the wheel's travel.
    const float s = ModeLayoutScale(), T = v.timer;
    const uint8_t sub = v.subState, card = v.cardAlpha, fade = v.fadeAlpha;
    const uint32_t slide = v.slide;
    float p, q;
    if (sub == 1) {
        // On entry the parts slide in first, from T = 0.1 to 0.35, and only then do the icons
        // spread, until 0.6.
        p = T < 0.35f ? std::clamp(1 - (T - 0.1f) * 4, 0.0f, 1.0f) : 0;
        q = T < 0.6f ? std::max((T - 0.35f) * 4, 0.0f) : 0;
    } else {
        // T = 0.25 is the rest position with p at 0; from there both values grow to 1 at T = 0.5.
        p = T >= 0.25f ? 4 * T - 1 : 1 - 4 * T;
        q = T >= 0.25f ? 4 * T - 1 : 4 * T;
        // A slide moves the wheel one place, backwards for 1 and forwards for 2: with slide 1 and
        // T = 0.375, q is -0.5 and the middle icon is at t = 3.5 / 9.
        if (sub == 2) q = slide == 1 ? -(4 * T - 1) : slide == 2 ? 4 * T - 1 : 0;
    }
    // Before the entry the icons all sit at the curve's start, left of the screen.
    if (sub == 0) p = 1, q = 0;
    const float p2 = sub == 1 ? (T < 0.25f ? 1 - 4 * T : 0) : p;
    const uint32_t chara = v.highlighted;
    const bool choosing = !v.keepPlacement && (sub == 3 || sub == 4);
    const float bigScale = (chara == 7 ? 2.4f : 3.0f) * s;
    // While choosing, the large portrait ends at -816 - 184 = -1000, the place where the prologue
    // draws it, so the position does not jump between the two states. Otherwise it slides 1500
    // units away.
    Picture(STORY_PORTRAIT_TEXTURE, StoryPortraitRect, (choosing ? -816 - 184 * p : -816 - 1500 * p) * s,
            -192 * s, bigScale, Scaled(0.75f, choosing ? fade : card));
    Picture(STORY_PORTRAIT_TEXTURE, StoryPortraitRect, (354 + 700 * p2) * s, 0, s, fade);
    Picture(STORY_SELECT_TEXTURE, StorySelectTitleRect, (sub == 2 ? 32 : 32 - 500 * p) * s, 12 * s, s, card);
    Picture(STORY_PORTRAIT_TEXTURE, StoryDescriptionRect, (32 - 500 * p) * s, 616 * s, s, card);
    const TexelRect plate = StoryNamePlateRect(uint8_t(chara));
    // The plate's right edge serves as its width, which needs plates cut from the left edge of the
    // texture.
    Picture(STORY_PORTRAIT_TEXTURE, plate, (1008 - float(plate.right) + 500 * p) * s, 688 * s, s, card);
    for (uint32_t k = 0; k < 9; ++k) {
        // On entry the icons fan out from the curve's start, a slide shifts them by a ninth per
        // place, and in later steps they run the curve's whole length and past its end.
        const float t = sub <= 1 ? float(k) / 9 * q : sub == 2 ? float(k) / 9 + q / 9 : float(k) / 9 + q;
        float x, y;
        WheelPoint(t, s, &x, &y);
        if (v.icons[k] != 0xFF) Picture(STORY_PORTRAIT_TEXTURE, StoryIconRect(v.icons[k]), x, y, s, card);
        if (k != 4) continue;
        // During a slide the frame and arrows stay at the middle place while the icons pass
        // beneath.
        if (sub == 2) WheelPoint(4.0f / 9, s, &x, &y);
        Picture(STORY_PORTRAIT_TEXTURE, StoryIconFrameRect, x - 8 * s, y - 8 * s, s, card);
        if (slide != 1) Picture(STORY_PORTRAIT_TEXTURE, StoryArrowRects[0], x - 40 * s, y + 48 * s, s, card);
        if (slide != 2) Picture(STORY_PORTRAIT_TEXTURE, StoryArrowRects[1], x + 104 * s, y + 48 * s, s, card);
    }
}

void StoryDrawBackground(uint8_t alpha) {
    DrawMenuBackdrop(alpha, STORY_SELECT_TEXTURE);
}

void StoryDrawBattleView() {
    TexelRect screen;
    GetResolutionRect(&screen);
    const uint8_t state = StoryState.State;
    const bool scene = state == STORY_STATE_EVENTS_BEFORE || state == STORY_STATE_EVENTS_AFTER;
    // A copy, because StoryRoster returns its one static roster and the scene's changes must not
    // reach that object.
    CBattleRoster roster = StoryRoster();
    if (scene) {
        const CStoryStage* s = StoryCurrentStage();
        roster.count = s ? uint8_t(std::min<uint32_t>(s->fighterCount, BATTLE_MAX_FIGHTERS)) : 0;
        roster.role = SceneRole;
        roster.camera = SceneCamera;
    }
    DrawBattleView(roster, 0, screen, StoryState.Flow.AnimState != 0 || scene, StoryState.Flow.TimeLeft, 0,
                   !scene);
    // Taken before the caller draws the banner, menu or text box, so none of them is in the
    // picture.
    TakeSnapshot(screen);
}

void StoryDrawEvents() {
    TexelRect screen;
    GetResolutionRect(&screen);
    if (StoryState.Filter == STORY_FILTER_SEPIA_KIND || StoryState.Filter == STORY_FILTER_MONO_KIND) {
        // The filter redraws the captured screen over itself, so it has to run before the colour,
        // text box and fade, which keep their own colours. Point sampling copies pixel for pixel
        // without blurring.
        CaptureBackBuffer(&screen, &screen, FILTER_TARGET);
        SetPointSampling(true);
        if (StoryState.Filter == STORY_FILTER_SEPIA_KIND)
            DrawSepia(&screen, &screen, FILTER_TARGET);
        else
            DrawMonochrome(&screen, &screen, FILTER_TARGET);
        SetPointSampling(false);
    }
    if (StoryState.ColourAlpha > 0) {
        const uint8_t a = uint8_t(std::lround(std::min(StoryState.ColourAlpha, 1.0f) * 255));
        const uint8_t* c = StoryState.OverlayColour;
        FillScreenRect(&screen, ArgbAt(a, uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]));
    }
    const uint8_t sub = StoryState.Flow.SubState;
    // In these steps the rules card takes the place of the text box, even if the cursor is still
    // on a text.
    if (sub == EVENTS_BATTLE_CARD || sub == EVENTS_TO_BATTLE) {
        DrawBattleCard(screen);
    } else if (const CStoryEvent* e = ShownEvent()) {
        if ((e->operation == STORY_TEXT_OUT || e->operation == STORY_TIME_TEXT_OUT) && e->args.text)
            DrawTextBox(*e->args.text, e->operation == STORY_TIME_TEXT_OUT, screen);
    }
    // The fade comes last so that it covers the text box and card too.
    if (StoryState.Flow.OverlayAlpha > 0) FillScreenRect(&screen, ArgbAt(StoryState.Flow.OverlayAlpha, 0));
}

void StorySceneDraw(CTaskNode*) {
    switch (StoryState.State) {
    case STORY_STATE_SELECT:
        StoryDrawBackground(StoryState.Flow.OverlayAlpha);
        DrawSelect();
        // No other state draws the message, so a stopped story has to be back at the select for it
        // to be seen.
        DrawMessage();
        break;
    case STORY_STATE_PROLOGUE:
        StoryDrawBackground(StoryState.Flow.OverlayAlpha);
        DrawPrologue();
        break;
    case STORY_STATE_TITLE_CARD:
        DrawTitleCard();
        break;
    case STORY_STATE_EVENTS_BEFORE:
    case STORY_STATE_EVENTS_AFTER:
        StoryDrawBattleView();
        StoryDrawEvents();
        break;
    case STORY_STATE_INTRO:
        StoryDrawBattleView();
        DrawBattleIntroBanner(StoryState.Flow);
        break;
    case STORY_STATE_BATTLE:
    case STORY_STATE_AFTER_BATTLE:
        StoryDrawBattleView();
        // Banner and menu never overlap: the first draws only while MenuOpen is 0, the second only
        // while it is set.
        StoryDrawResultBanner();
        StoryDrawBattleOverlay();
        break;
    case STORY_STATE_ENDING:
        StoryDrawBackground(StoryState.Flow.OverlayAlpha);
        DrawEnding();
        break;
    default: // the loading screen's thread draws while loading
        break;
    }
}
