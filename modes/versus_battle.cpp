// The versus battle: its fighters as the shared steps see them, the intro, the battle frame
// with the clock, the decision and the stock rule, and the views (split for two humans).
#include "engine/config.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "modes/battle_intro.h"
#include "modes/battle_view.h"
#include "modes/versus_result.h"
#include "modes/versus_state.h"

namespace {
// The answer of DecideWinnerTeam when no single team has won.
enum : uint8_t { DRAW_TEAM = 4 };
// A clock at or above this value is not counted down, so the battle has no time limit.
constexpr float kNoLimit = 999.0f;

// A slot outside the set-up counts as empty, so callers can pass one without checking it first.
uint8_t Kind(uint8_t slot) {
    return slot < VERSUS_SLOTS ? VersusState.Setup.Slots[slot].kind : uint8_t(SLOT_EMPTY);
}

// A slot without a fighter is out whatever its kind. Code that has seen ROLE_HUMAN or
// ROLE_COMPUTER may therefore use the fighter pointer.
uint8_t VersusRole(uint8_t slot) {
    if (slot >= VERSUS_SLOTS || !VersusState.Fighters[slot]) return ROLE_OUT;
    const uint8_t kind = Kind(slot);
    return kind == SLOT_COMPUTER ? ROLE_COMPUTER : kind == SLOT_EMPTY ? ROLE_OUT : ROLE_HUMAN;
}

CBattleCamera* VersusCamera(uint8_t slot) {
    const uint8_t kind = Kind(slot);
    // The pad kinds minus one index the cameras. Computer and empty slots have none and get null.
    return kind == SLOT_PAD1 || kind == SLOT_PAD2 ? &VersusState.PlayerCamera[kind - 1] : nullptr;
}

// The stock rule: a fighter whose down time has run out comes back while its team has stocks;
// on the team's last stock its team-mates go down with it.
void ApplyStockRule(uint8_t slot) {
    CVersusSetup& s = VersusState.Setup;
    CChara* f = VersusState.Fighters[slot];
    if (s.StockRule != 1 || !f || !IsDownAndSpent(f)) return;
    const uint8_t team = f->GetTeam();
    // The range check comes first because the team number is used as an index. A team with no
    // stocks left stays down.
    if (team >= VERSUS_TEAMS || s.TeamStock[team] == 0) return;
    // The stock is tested before it is lowered below. From 3 the fighter returns and 2 remain;
    // from 2 it returns and 1 remains; from 1 nobody returns, the team-mates are knocked down and
    // 0 remains, which IsTeamAlive reads as out.
    if (s.TeamStock[team] >= 2) {
        f->Respawn(VersusState.Flow.CurrentStage);
    } else {
        for (uint8_t j = 0; j < VERSUS_SLOTS; ++j) {
            CChara* g = VersusState.Fighters[j];
            if (j != slot && g && VersusRole(j) != ROLE_OUT && g->GetTeam() == team) g->KnockDown();
        }
    }
    --s.TeamStock[team];
}

uint8_t VersusIntroLine(uint8_t slot) {
    return Kind(slot) == SLOT_PAD1 && VersusState.Setup.HumanCount == 1 ? 0 : 0xFF;
}

void VersusEndIntroLines() {
    for (uint8_t i = 0; i < VERSUS_SLOTS; ++i)
        if (Kind(i) == SLOT_PAD1 && VersusState.Fighters[i]) {
            VersusState.Fighters[i]->StopVoiceLine(0);
            return;
        }
}

const CIntroRules VersusIntroRules = {96, VersusIntroLine, VersusEndIntroLines};

bool IsTeamAlive(uint8_t team) {
    const CVersusSetup& s = VersusState.Setup;
    // Under the stock rule the stocks decide, not who is standing, so a team whose fighter is down
    // and waiting to return is still alive. The size test leaves out teams without members.
    if (s.StockRule) return s.TeamSize[team] > 0 && s.TeamStock[team] > 0;
    return IsTeamStanding(VersusRoster(), team);
}

// The slot whose human sees view v, or VERSUS_SLOTS for none.
uint8_t ViewSlot(uint32_t v) {
    // View 0 belongs to pad 1 and view 1 to pad 2. A single human may sit at pad 2, though, and
    // then view 0 is theirs, which the search below allows for.
    uint8_t kind = uint8_t(v + 1);
    if (VersusState.Setup.HumanCount == 1) {
        bool pad1 = false;
        for (const VersusSlot& s : VersusState.Setup.Slots)
            pad1 = pad1 || s.kind == SLOT_PAD1;
        if (!pad1) kind = SLOT_PAD2;
    }
    for (uint8_t i = 0; i < VERSUS_SLOTS; ++i)
        if (Kind(i) == kind && VersusState.Fighters[i]) return i;
    return VERSUS_SLOTS;
}
} // namespace

const CBattleRoster& VersusRoster() {
    // The roster is rebuilt on each call to pick up the current stage, but kept in one static
    // object. A reference from an earlier call therefore shows the new contents.
    static CBattleRoster roster;
    roster = CBattleRoster{VersusState.Fighters, VERSUS_SLOTS, VersusState.Flow.CurrentStage, VersusRole,
                           VersusCamera, ApplyStockRule};
    return roster;
}

int VersusUpdateIntro() {
    if (StepBattleIntro(&VersusState.Flow, VersusRoster(), VersusIntroRules)) VersusState.State = VERSUS_BATTLE;
    return 0;
}

void VersusDrawIntroOverlay() {
    DrawBattleIntroBanner(VersusState.Flow);
}

// One living team or none decides the round, so a double knockout ends it too, and so does a clock
// at zero.
uint32_t IsRoundDecided() {
    uint32_t alive = 0;
    for (uint8_t t = 0; t < VERSUS_TEAMS; ++t)
        alive += IsTeamAlive(t) ? 1 : 0;
    return alive <= 1 || VersusState.Flow.TimeLeft <= 0 ? 1 : 0;
}

// The first pass counts living teams and finds the highest stock and how many share it. With
// stocks 2, 3 and 1 the second team wins; with 2, 3 and 3 two teams share the best and it is a
// draw.
uint8_t DecideWinnerTeam() {
    const CVersusSetup& s = VersusState.Setup;
    uint32_t alive = 0;
    uint8_t winner = DRAW_TEAM, best = 0, bestCount = 0;
    for (uint8_t t = 0; t < VERSUS_TEAMS; ++t) {
        if (!IsTeamAlive(t)) continue;
        ++alive;
        winner = t;
        if (s.TeamStock[t] > best) {
            best = s.TeamStock[t];
            bestCount = 1;
        } else if (s.TeamStock[t] == best) {
            ++bestCount;
        }
    }
    // With one team alive this is that team. With none, winner was never set and is still
    // DRAW_TEAM.
    if (alive <= 1) return winner;
    // Several teams are alive, so time ran out. Without stocks there is nothing to compare them
    // by.
    if (!s.StockRule || bestCount != 1) return DRAW_TEAM;
    // A second pass is needed because winner holds the last living team, not the one with the most
    // stocks.
    for (uint8_t t = 0; t < VERSUS_TEAMS; ++t)
        if (IsTeamAlive(t) && s.TeamStock[t] == best) return t;
    return DRAW_TEAM;
}

int VersusUpdateBattle() {
    CModeFlow& flow = VersusState.Flow;
    // An open menu freezes the battle: neither the clock nor the world moves, and the menu's
    // result is passed on.
    if (flow.MenuOpen) return VersusResult();
    // Training skips both the clock and the decision, so knockouts and time do not end it.
    if (!VersusState.Setup.Training) {
        if (flow.TimeLeft > 0 && flow.TimeLeft < kNoLimit) {
            flow.TimeLeft -= GetFrameSeconds();
            if (flow.TimeLeft <= 0) flow.TimeLeft = 0;
        }
        // The decision comes before the world step, so the frame that ends the battle returns
        // without moving the fighters again.
        if (IsRoundDecided()) {
            VersusState.State = VERSUS_AFTER_BATTLE;
            flow.PhaseTimer = 0;
            flow.MenuPad = 0;
            const uint8_t winner = DecideWinnerTeam();
            bool won = false;
            // One human on the winning team is enough for the winner's music. In a draw the winner
            // is 4, which is compared like a team number.
            for (uint8_t i = 0; i < VERSUS_SLOTS; ++i)
                if (VersusRole(i) == ROLE_HUMAN && VersusState.Fighters[i]->GetTeam() == winner) won = true;
            StartBattleEndMusic(won);
            return 0;
        }
    }
    // The first pad is asked first and owns the menu if both press together. The world still takes
    // this frame's step; the freeze begins with the next.
    if ((PadPressed(0) & PAD_MENU) || EscapeDown())
        OpenPauseMenu(&flow, 0);
    else if (PadPressed(1) & PAD_MENU)
        OpenPauseMenu(&flow, 1);
    StepBattleWorld(VersusRoster());
    return 0;
}

void VersusDrawBattleView() {
    TexelRect screen;
    GetResolutionRect(&screen);
    const uint8_t humans = VersusState.Setup.HumanCount;
    const int32_t half = screen.bottom / 2;
    bool drawn = false;
    for (uint32_t v = 0; v < humans && v < VERSUS_HUMANS; ++v) {
        const uint8_t slot = ViewSlot(v);
        // A view without a living slot behind it is skipped, which keeps the fighter lookup below
        // inside the array.
        if (slot >= VERSUS_SLOTS) continue;
        TexelRect rect = screen;
        if (humans == 2) {
            BeginSplitView(v, screen);
            // On a screen 1080 high, view 0 covers 0 to 540 and view 1 covers 540 to 1080.
            rect.top = int32_t(v) * half;
            rect.bottom = rect.top + half;
        }
        DrawBattleView(VersusRoster(), slot, rect, VersusState.Flow.AnimState != 0, VersusState.Flow.TimeLeft, 0);
        VersusDrawResultBanner(rect, VersusState.Fighters[slot]);
        drawn = true;
    }
    // The split is ended before the stock icons, which are placed against the whole screen.
    if (humans == 2) EndSplitViews();
    if (!VersusState.Setup.StockRule || !drawn) return;
    // Teams with members are packed to the front: sizes 2, 0, 1, 0 give teams 0 and 2 in the first
    // two entries. The entries after n stay unset.
    uint8_t teams[VERSUS_TEAMS], stocks[VERSUS_TEAMS];
    uint8_t n = 0;
    for (uint8_t t = 0; t < VERSUS_TEAMS; ++t)
        if (VersusState.Setup.TeamSize[t] > 0) {
            teams[n] = t;
            stocks[n++] = VersusState.Setup.TeamStock[t];
        }
    // The last two values are width and height, not right and bottom edges. With two views the
    // icons sit 12 pixels higher.
    const int32_t iconRect[4] = {screen.left, screen.top - (humans == 2 ? 12 : 0), screen.right - screen.left,
                                 screen.bottom - screen.top};
    DrawTeamStockIcons(iconRect, VersusState.Setup.TeamsInUse, teams, stocks);
}
