// The survival scene's draws: the card select, the battle view with the defeated counter and
// the result banner, the menu, and the records page.
#include "engine/config.h"
#include "engine/game_profile.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_state.h"
#include "fighter/chara.h"
#include "fighter/chara_record.h"
#include "modes/battle_pictures.h"
#include "modes/battle_view.h"
#include "modes/mission_pictures.h"
#include "modes/mode_records.h"
#include "modes/mode_services.h"
#include "modes/mode_texts.h"
#include "modes/story_draw.h"
#include "modes/story_state.h"
#include "modes/result_banner.h"
#include "modes/survival_state.h"

#include <algorithm>

namespace {

// The position is used as given, so callers multiply x and y by the layout scale themselves; scale
// only sizes the picture.
void DrawPicture(uint8_t id, float x, float y, float scale, uint32_t colour) {
    const ModePicture& p = MissionPicture(id);
    DrawSpriteScaled(x, y, &p.rect, scale, colour, 0, 0, p.texture);
}

// The result banner of the player's side, from 4 s of the wind-down.
void DrawPlayerResultBanner(const TexelRect& screen) {
    const SurvivalStateRecord& s = SurvivalState;
    // The fighter pointer is dereferenced on the next line, so an empty first slot has to leave
    // here. An open menu also hides the banner.
    if (s.State != SURVIVAL_AFTER_BATTLE || s.Flow.MenuOpen || !s.Fighters[0]) return;
    DrawResultBanner(screen, s.Fighters[0]->GetTeam(), SurvivalWinnerTeam(), s.Flow.PhaseTimer);
}
} // namespace

void SurvivalDrawSelect() {
    const SurvivalStateRecord& s = SurvivalState;
    const CGameProfile* p = GetGameProfile();
    const uint8_t n = p->SelectableCharaCount;
    const uint8_t character = s.Flow.Cursor < n ? p->SelectableCharaList[s.Flow.Cursor] : 0;
    CSelectWheelView v{
        s.CardTimer, s.Flow.SubState, s.PageBrightness, s.Flow.OverlayAlpha, s.Slide, character, {}, true};
    // The cards from four before the cursor, each by its character; none where it has no record.
    for (uint32_t k = 0; k < 9; ++k) {
        v.icons[k] = 0xFF;
        // The icon is already 0xFF here, so an empty card list leaves the wheel blank and never
        // reaches the modulo by zero below.
        if (n == 0) continue;
        // Adding four rounds of the list before subtracting 4 keeps the unsigned sum from going
        // below zero. With 10 cards and the cursor at 0, k = 0 gives 36 % 10 = 6 and k = 4 gives
        // 40 % 10 = 0, the cursor's own card in the middle.
        const uint8_t who = p->SelectableCharaList[(s.Flow.Cursor + n * 4u - 4 + k) % n];
        if (GetCharaRecord(who)) v.icons[k] = who;
    }
    Set2DMode();
    DrawSelectWheel(v);
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawRecordsUnsavedNotice(screen, s.Flow.OverlayAlpha);
}

void SurvivalDrawBattleView() {
    const SurvivalStateRecord& s = SurvivalState;
    CChara* player = s.Fighters[0];
    if (!player) return;
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawBattleView(SurvivalRoster(), 0, screen, s.Flow.AnimState != 0, s.Flow.TimeLeft, 0);
    // The fighter holds the current battle's knockouts and Totals those of the battles already
    // booked, so 3 booked and 2 now show as 5.
    DrawKillCounter(screen, player->stats.counters[STAT_KNOCKOUTS] + s.Totals.stats.counters[STAT_KNOCKOUTS]);
    DrawPlayerResultBanner(screen);
}

void SurvivalDrawBattleOverlay() {
    const CModeFlow& f = SurvivalState.Flow;
    TexelRect screen;
    GetResolutionRect(&screen);
    // The menu takes precedence over the fade. The shift puts the alpha in the top byte and leaves
    // the colour bytes zero, so the fill is black: an alpha of 128 gives 0x80000000.
    if (f.MenuOpen)
        DrawBattleMenu(f, SurvivalMenuRows(), screen);
    else if (f.SubState != 0)
        FillScreenRect(&screen, uint32_t(f.OverlayAlpha) << 24);
}

void SurvivalDrawRecords() {
    const SurvivalStateRecord& s = SurvivalState;
    const float sc = ModeLayoutScale();
    // Two brightnesses let the page leave in two steps: SurvivalUpdateGameOver lowers r first,
    // taking the header, table and notices away, then a, which carries the portrait and the title.
    const uint8_t a = s.Flow.OverlayAlpha, r = s.RecordsBrightness;
    Set2DMode();
    // The chosen character's portrait, as large as on the select.
    const float big = (s.ChosenCharacter == 7 ? 2.4f : 3.0f) * sc;
    const TexelRect portrait = {0, 0, 768, 768};
    // The portrait stays at three quarters of the page's brightness: 255 becomes 191.
    DrawSpriteScaled(-1000 * sc, -192 * sc, &portrait, big, WhiteAt(uint8_t(0.75f * float(a))), 0, 0,
                     STORY_PORTRAIT_TEXTURE);
    DrawPicture(MP_SURVIVAL_TITLE, 32 * sc, 12 * sc, sc, WhiteAt(a));
    DrawPicture(MP_RECORDS_HEADER, 316 * sc, 12 * sc, sc, WhiteAt(r));
    ModeShell.drawWindowFrame(288, 160, 448, 390, sc, r);
    CSurvivalRecordLine lines[SURVIVAL_RECORD_LINES];
    SurvivalRecordLines(s.Totals, s.Wins, lines);
    for (int k = 0; k < SURVIVAL_RECORD_LINES; ++k)
        DrawLabelValue(302, 164 + 32 * float(k), sc, r, lines[k].label, lines[k].value);
    // StoredBest was copied when the scene began, so the notice compares this run with the record
    // as it stood before it.
    DrawCentredMessage(512, 660, sc, r, SurvivalUnlockNotice(s.StoredBest, s.Wins));
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawRecordsUnsavedNotice(screen, r);
}
