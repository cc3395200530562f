// The network battle screen.
#include "net/net_battle_draw.h"
#include "engine/config.h"
#include "fighter/chara.h"
#include "modes/battle_intro.h"
#include "modes/battle_view.h"
#include "modes/result_banner.h"
#include "net/net_after_battle.h"
#include "net/net_battle_frame.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_setup.h"
#include "net/net_lock.h"
#include "net/net_snapshots.h"

namespace {
// View records carry direction parts as numbers scaled by 10000: 10000 stands for 1.0, and -5000
// becomes -0.5.
constexpr float kViewUnit = 1.0f / 10000.0f;

// The eye is taken unscaled, while look is an offset from it, so lookAt is the eye plus the scaled
// look and moves along with the eye.
CFixedView ViewOfRecord(const NetSlotRecord& r) {
    CFixedView v{};
    v.eye = CkldVector3::Make(r.eye[0], r.eye[1], r.eye[2]);
    v.lookAt = v.eye + CkldVector3::Make(r.look[0] * kViewUnit, r.look[1] * kViewUnit, r.look[2] * kViewUnit);
    v.up = CkldVector3::Make(r.up[0] * kViewUnit, r.up[1] * kViewUnit, r.up[2] * kViewUnit);
    v.darkening = r.stageValue;
    return v;
}

// Every team with players, in team order, with its lives left.
void DrawLives(const CNetBattleMode* m, const TexelRect& screen) {
    // Filled without gaps: with players in teams 0 and 2 only, teams starts 0, 2 and lives holds
    // teamLives[0] and teamLives[2]. Entries from n on stay unset.
    uint8_t teams[4], lives[4], n = 0;
    for (uint8_t t = 0; t < 4; ++t)
        if (m->table.playersPerTeam[t] > 0) {
            teams[n] = t;
            lives[n++] = m->teamLives[t];
        }
    // Left, top, width and height, not the four edges.
    const int32_t rect[4] = {screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top};
    DrawTeamStockIcons(rect, m->table.teamsInPlay, teams, lives);
}
} // namespace

void NetBattleDrawBattle(CNetBattleMode* m) {
    const uint8_t state = GetNetModeState(m);
    const uint8_t sub = GetNetModeSubState(m);
    NetLockHeld held(m->tableLock);
    const uint8_t own = OwnHumanSlot(m);
    // The range test must come first, as OwnHumanSlot gives NET_SLOTS when no row is the player's
    // own. Returning here also skips the host's snapshots for this frame.
    if (own >= NET_SLOTS || !m->fighters[own]) return;
    if (m->isHost) SendHostSnapshots(m);
    const CFixedView view = ViewOfRecord(m->viewRecords[own]);
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawBattleView(NetRoster(m), own, screen, state == NET_STATE_INTRO, m->battleTime, 0, true, &view);
    if (m->table.livesRule == 1) DrawLives(m, screen);
    if (state == NET_STATE_AFTER_BATTLE) {
        DrawResultBanner(screen, m->fighters[own]->GetTeam(), GetNetWinningTeam(m), m->screenTimer);
        // Once the result caption has gone the host's menu takes its place; while the host's
        // decision fades the screen out, the black shows over the battle.
        if (m->isHost && (m->screenTimer >= NET_AFTER_MENU_MS || sub != 0)) NetBattleDrawAfterBattleMenu(m);
    } else if (state == NET_STATE_INTRO) {
        // A throwaway copy of the mode's intro values; unlike StepHostIntro, nothing is written
        // back, so drawing can't advance the intro.
        CModeFlow flow{};
        flow.SubState = sub;
        flow.OverlayAlpha = m->backdropAlpha;
        flow.PhaseTimer = m->screenTimer;
        DrawBattleIntroBanner(flow);
    }
}
