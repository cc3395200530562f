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
#include "modes/result_banner.h"
#include "modes/survival_state.h"

#include <algorithm>
#include <cstdio>

namespace {
// "←", "→"
const char TextPrevious[] = "\xa1\xfb";
const char TextNext[] = "\xa1\xfa";
const char TextColours[] = "1-4: colour 1-4   5: colour 5";

void DrawPicture(uint8_t id, float x, float y, float scale, uint32_t colour) {
    const ModePicture& p = MissionPicture(id);
    DrawSpriteScaled(x, y, &p.rect, scale, colour, 0, 0, p.texture);
}

// The result banner of the player's side, from 4 s of the wind-down.
void DrawPlayerResultBanner(const TexelRect& screen) {
    const SurvivalStateRecord& s = SurvivalState;
    if (s.State != SURVIVAL_AFTER_BATTLE || s.Flow.MenuOpen || !s.Fighters[0]) return;
    DrawResultBanner(screen, s.Fighters[0]->GetTeam(), SurvivalWinnerTeam(), s.Flow.PhaseTimer);
}
} // namespace

void SurvivalDrawSelect() {
    const SurvivalStateRecord& s = SurvivalState;
    const CGameProfile* p = GetGameProfile();
    const uint8_t a = s.Flow.OverlayAlpha;
    const float sc = ModeLayoutScale();
    DrawMenuBackdrop(a);
    Set2DMode();
    DrawPicture(MP_SURVIVAL_TITLE, 32 * sc, 20 * sc, sc, WhiteAt(a));
    ModeShell.drawWindowFrame(312, 300, 400, 120, sc, a);
    const uint8_t character =
        s.Flow.Cursor < p->SelectableCharaCount ? p->SelectableCharaList[s.Flow.Cursor] : 0;
    const CCharaRecord* record = GetCharaRecord(character);
    char card[64];
    snprintf(card, sizeof card, "%u / %u", unsigned(s.Flow.Cursor + 1), unsigned(p->SelectableCharaCount));
    DrawModeText(470, 310, sc, GreyAt(a), card);
    DrawModeText(330, 350, sc, s.Slide == 1 || s.Slide == 3 ? YellowAt(a) : WhiteAt(a), TextPrevious);
    if (record) DrawCentredMessage(512, 350, sc, a, record->characterName);
    DrawModeText(670, 350, sc, s.Slide == 2 || s.Slide == 4 ? YellowAt(a) : WhiteAt(a), TextNext);
    DrawModeText(340, 390, sc, GreyAt(a), TextColours);
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawRecordsUnsavedNotice(screen, a);
}

void SurvivalDrawBattleView() {
    const SurvivalStateRecord& s = SurvivalState;
    CChara* player = s.Fighters[0];
    if (!player) return;
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawBattleView(SurvivalRoster(), 0, screen, s.Flow.AnimState != 0, s.Flow.TimeLeft, 0);
    DrawKillCounter(screen, player->stats.counters[STAT_KNOCKOUTS] + s.Totals.stats.counters[STAT_KNOCKOUTS]);
    DrawPlayerResultBanner(screen);
}

void SurvivalDrawBattleOverlay() {
    const CModeFlow& f = SurvivalState.Flow;
    TexelRect screen;
    GetResolutionRect(&screen);
    if (f.MenuOpen)
        DrawBattleMenu(f, SurvivalMenuRows(), screen);
    else if (f.SubState != 0)
        FillScreenRect(&screen, uint32_t(f.OverlayAlpha) << 24);
}

void SurvivalDrawRecords() {
    const SurvivalStateRecord& s = SurvivalState;
    const float sc = ModeLayoutScale();
    const uint8_t a = s.Flow.OverlayAlpha, r = s.RecordsBrightness;
    DrawMenuBackdrop(a);
    Set2DMode();
    DrawPicture(MP_SURVIVAL_TITLE, 32 * sc, 12 * sc, sc, WhiteAt(a));
    DrawPicture(MP_RECORDS_HEADER, 316 * sc, 12 * sc, sc, WhiteAt(r));
    ModeShell.drawWindowFrame(288, 160, 448, 390, sc, r);
    CSurvivalRecordLine lines[SURVIVAL_RECORD_LINES];
    SurvivalRecordLines(s.Totals, s.Wins, lines);
    for (int k = 0; k < SURVIVAL_RECORD_LINES; ++k)
        DrawLabelValue(302, 164 + 32 * float(k), sc, r, lines[k].label, lines[k].value);
    DrawCentredMessage(512, 660, sc, r, SurvivalUnlockNotice(s.StoredBest, s.Wins));
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawRecordsUnsavedNotice(screen, r);
}
