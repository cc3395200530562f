// The mission battle: the load of the setup's fighters (the player first, every other entry a
// computer; the entries past the field count wait in reserve), the intro, the battle frame
// with its reserves and the respawns of the defeats kind, and the wind-down after it.
#include "battle/battle_music.h"
#include "battle/battle_resources.h"
#include "battle/com_chara.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/config.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/math/matrix.h"
#include "engine/sound/sound.h"
#include "fighter/player_chara.h"
#include "modes/battle_intro.h"
#include "modes/battle_load.h"
#include "modes/mission_state.h"
#include "modes/mode_services.h"

#include <new>

namespace {
// Both field limits are compared with the setup's onField, not with its entry count. From 15 on
// the field, the survive kind stands its fighters on a ring and the defeats kind drops its
// computers at random stage points. From 30 on, a computer that comes back in the defeats kind has
// 1 health.
enum : uint8_t { SCATTER_BASE_SHOT = 146, LONE_TARGET_SHOT = 148, CROWD_ON_FIELD = 15, ONE_HIT_ON_FIELD = 30 };
enum : uint32_t {
    LOCKS_WEAKENED_PLAYER = 64388,  // the player starts at a sixth of its health
    LOCK_CENTRE_DROP = 2097152,     // a computer that enters near the centre and is not marked
    LOCK_NO_FIRST_TARGET = 131072,  // the player starts without a target
    END_POSES_MS = 2000,
    RESULT_MENU_MS = 7000,
};
constexpr float kCrowdRadius = 450.0f;

// Bounds the fighter loops: an entry count above BATTLE_MAX_FIGHTERS is cut, so no slot past the
// fighter array is touched.
uint8_t Count() {
    const uint8_t n = MissionState.Setup.entryCount;
    return n < BATTLE_MAX_FIGHTERS ? n : uint8_t(BATTLE_MAX_FIGHTERS);
}

// The slot is checked before it indexes the array, and an empty slot counts as out, so callers may
// ask about any slot number.
uint8_t RoleOf(uint8_t slot, bool activeOnly) {
    if (slot >= Count()) return ROLE_OUT;
    const CChara* f = MissionState.Fighters[slot];
    if (!f || (activeOnly && !f->IsActive())) return ROLE_OUT;
    return slot == 0 ? ROLE_HUMAN : ROLE_COMPUTER;
}
// The roster takes a function of the slot alone, so this and LoadedRole each fix one value of
// activeOnly.
uint8_t ActiveRole(uint8_t slot) {
    return RoleOf(slot, true);
}
uint8_t LoadedRole(uint8_t slot) {
    return RoleOf(slot, false);
}

CBattleCamera* PlayerCamera(uint8_t slot) {
    return slot == 0 ? &MissionState.Camera : nullptr;
}

// The defeats kind brings a down computer fighter back once its down time has run out.
void RespawnDefeated(uint8_t slot) {
    const CBattleSetup& s = MissionState.Setup;
    CChara* f = MissionState.Fighters[slot];
    // Slot 0 is left out, so the player is never brought back here. The other kinds leave a down
    // fighter down.
    if (s.scoringKind != MISSION_KIND_DEFEATS || slot == 0 || !f || !IsDownAndSpent(f)) return;
    CStage* stage = MissionState.Flow.CurrentStage;
    if (s.entries[slot].actionLocks & LOCK_CENTRE_DROP)
        f->DropAtRandomCentrePoint(stage);
    else
        f->Respawn(stage);
    // Comes after the drop or respawn so that 1 health holds whatever those calls set. shownHp is
    // written with hp so that the two start equal.
    if (s.onField >= ONE_HIT_ON_FIELD) f->hp = f->shownHp = 1.0f;
}

// Each call refills the same static roster and returns a reference to it, so a reference kept from
// an earlier call changes with the next one. The intro asks for all loaded fighters, reserves
// included; the battle and its wind-down ask for the active ones only.
const CBattleRoster& Roster(bool activeOnly) {
    static CBattleRoster roster;
    roster = CBattleRoster{MissionState.Fighters, Count(), MissionState.Flow.CurrentStage,
                           activeOnly ? ActiveRole : LoadedRole, PlayerCamera, RespawnDefeated};
    return roster;
}

bool LoadFighters() {
    const CBattleSetup& s = MissionState.Setup;
    for (uint8_t i = 0; i < Count(); ++i) {
        // The nothrow form gives null when memory runs out, which the check below turns into a
        // failed load instead of an exception.
        CChara* f = i == 0 ? static_cast<CChara*>(new (std::nothrow) CPlayerChara())
                           : static_cast<CChara*>(new (std::nothrow) CComChara());
        ModeShell.enterLoadingLock();
        if (!f) return false;
        // Stored before the character loads, so that a fighter whose load fails can still be
        // reached through the array.
        MissionState.Fighters[i] = f;
        if (!LoadFighterCharacter(f, s.entries[i].charaId)) return false;
        ModeShell.leaveLoadingLock();
    }
    return true;
}

bool LoadMissionStage() {
    const CBattleSetup& s = MissionState.Setup;
    ModeShell.enterLoadingLock();
    if (!LoadStage(s.stageId)) return false;
    MissionState.Flow.CurrentStage = GetStage(s.stageId);
    if (!MissionState.Flow.CurrentStage) return false;
    ModeShell.leaveLoadingLock();
    return true;
}

// Where fighter i of a crowd battle stands: on a ring around the centre, facing it.
void PlaceOnRing(CChara* f, uint8_t i, uint8_t onField) {
    // With 15 on the field the step is 24 degrees, so entry 3 stands at 72 degrees, 450 from the
    // centre. A reserve's index runs past the full circle: entry 15 gets 360 degrees, the place of
    // entry 0. The caller comes here only with at least CROWD_ON_FIELD on the field, so the
    // divisor is not zero.
    const float angle = 360.0f / float(onField) * float(i);
    CkldMatrix turn;
    turn.SetRotationY(angle);
    const CkldVector3 start = CkldVector3::Make(0.0f, 0.0f, kCrowdRadius);
    const CkldVector3 at = start.Transformed(turn);
    const CkldVector3 facing = CkldVector3::Make(0.0f, angle, 0.0f);
    f->SetPosition(&at);
    f->SetFacing(&facing);
}

// Needs the fighter's character and the stage loaded. Reserves get the same preparation as the
// others and differ only in being inactive, so BringOnReserve has little left to do when one
// enters.
void PrepareFighter(uint8_t i) {
    const CBattleSetup& s = MissionState.Setup;
    const CBattleEntry& e = s.entries[i];
    const tag_KLDCONFIG* config = GetConfig();
    const uint8_t cameraBits = uint8_t(config->CameraFlags), teleport = uint8_t(config->TeleportMethod);
    CChara* f = MissionState.Fighters[i];
    CStage* stage = MissionState.Flow.CurrentStage;
    // Each slot gets a bit of its own; the mask keeps the shift below 32, past which it would be
    // undefined. Colours from 4 on fall back to colour 0.
    f->ResetForBattle(1u << (i & 31), e.team, e.colour < 4 ? e.colour : 0);
    f->ApplyBattleRules(e.training, e.damageTakenIndex, e.mpRegenIndex, e.burstGainIndex, 1, 1, cameraBits, teleport);
    f->SetActionLocks(e.actionLocks);
    f->CreateAnimControllers();
    // The entry's own start place is ignored only for the survive kind with a crowd; a crowd of
    // another kind still gets it here.
    if (s.onField < CROWD_ON_FIELD || s.scoringKind != MISSION_KIND_SURVIVE) {
        f->SetPosition(&e.startPosition);
        f->SetFacing(&e.startFacing);
    } else {
        PlaceOnRing(f, i, s.onField);
    }
    f->SetActive(i < s.onField ? 1 : 0);
    f->SetMotion(f->GetMotionTable()[0], 1, 1);
    if (i == 0) {
        static_cast<CPlayerChara*>(f)->SetPad(0);
        SetSoundListener(f->GetPosition(), 0);
        // The entry's whole lock value must match, not just some of its bits. A maximum of 1200
        // gives 1200 / 6 - 1 = 199 health.
        if (e.actionLocks == LOCKS_WEAKENED_PLAYER) f->hp = f->shownHp = float(f->maxHp) / 6.0f - 1.0f;
        return;
    }
    CComChara* com = static_cast<CComChara*>(f);
    com->InitLevel(e.comLevel, e.training, e.damageTakenIndex, e.mpRegenIndex, e.burstGainIndex, 1, 1, cameraBits);
    com->ChoosePersonality();
    // The drops replace the start place set above. This too compares the whole lock value, so an
    // entry with further locks beside the centre drop goes on to the crowd test, although
    // RespawnDefeated looks at that single bit.
    if (e.actionLocks == LOCK_CENTRE_DROP)
        f->DropAtRandomCentrePoint(stage);
    else if (s.onField >= CROWD_ON_FIELD && s.scoringKind == MISSION_KIND_DEFEATS)
        f->DropAtRandomStagePoint(stage);
}

// The player's first target: the first fighter on the field of another team.
void ChooseFirstTarget() {
    const CBattleSetup& s = MissionState.Setup;
    CChara* player = MissionState.Fighters[0];
    // Runs after a successful load, so slot 0 holds the player. With fewer than two on the field
    // there is nobody to aim at.
    if ((s.entries[0].actionLocks & LOCK_NO_FIRST_TARGET) || s.onField < 2) return;
    for (uint8_t i = 1; i + 1 <= s.onField && i < Count(); ++i)
        if (CChara* f = MissionState.Fighters[i])
            if (f->GetTeam() != player->GetTeam()) {
                player->SetTarget(f);
                return;
            }
}

void PlaceTargets() {
    const CBattleSetup& s = MissionState.Setup;
    CStage* stage = MissionState.Flow.CurrentStage;
    ScatterStageShots(stage, MissionState.Fighters, Count(), s.targetOption, SCATTER_BASE_SHOT);
    // In the targets kind, option 0 means one single target at the origin.
    if (s.scoringKind == MISSION_KIND_TARGETS && s.targetOption == 0) {
        const CkldVector3 origin = CkldVector3::Make(0.0f, 0.0f, 0.0f);
        CreateShot(&origin, nullptr, 0.0f, LONE_TARGET_SHOT, MissionState.Fighters[0], nullptr, 0xFFFF);
    }
}

// The first reserve enters when fewer than the field count stand (one per frame).
void BringOnReserve() {
    const CBattleSetup& s = MissionState.Setup;
    // Without more entries than places on the field there are no reserves. With 5 entries and 3 on
    // the field, entries 3 and 4 wait; when one of the first three falls, 2 stand and entry 3
    // enters.
    if (Count() <= s.onField) return;
    uint32_t standing = 0;
    for (uint8_t i = 0; i < Count(); ++i)
        if (const CChara* f = MissionState.Fighters[i])
            if (f->IsActive() && f->hp > 0) ++standing;
    if (standing >= s.onField) return;
    // Takes the lowest inactive slot. A fallen fighter that is still active is passed over, and
    // SetActive keeps the newcomer from being picked again in the next frame.
    for (uint8_t i = 0; i < Count(); ++i) {
        CChara* f = MissionState.Fighters[i];
        if (!f || f->IsActive()) continue;
        f->SetActive(1);
        f->Respawn(MissionState.Flow.CurrentStage);
        f->SetTarget(MissionState.Fighters[0]);
        return;
    }
}

// Both tests count: a fighter without health has fallen even before its state changes, and one in
// the down state does not stand even with health left.
bool Standing(const CChara* f) {
    return f->state != CHARA_DOWN && f->hp > 0;
}
} // namespace

const CBattleRoster& MissionRoster() {
    return Roster(true);
}

CMissionMeasures MissionMeasuresNow() {
    CMissionMeasures m{};
    m.timeLeft = MissionState.Flow.TimeLeft;
    CChara* player = MissionState.Fighters[0];
    // Without a player the battle reads as lost, with the other measures zero apart from the time.
    if (!player) {
        m.playerDown = true;
        return m;
    }
    const uint32_t* c = player->stats.counters;
    m.defeated = c[STAT_KNOCKOUTS];
    m.targetsDestroyed = c[STAT_TARGETS_DESTROYED];
    for (int k = 0; k < 3; ++k) {
        // Relies on the three success counters lying next to each other, and likewise the three
        // use counters.
        m.skillSuccesses[k] = c[STAT_SKILL_SUCCESS0 + k];
        m.skillUses[k] = c[STAT_SKILL_A0 + k];
    }
    m.bestReflections = c[STAT_BEST_REFLECTIONS];
    m.healthPercent = HealthPercent(player->hp, player->maxHp);
    m.playerDown = !Standing(player);
    // Slot 1 is measured as the escort whatever the mission's kind, even where it holds an
    // opponent.
    if (Count() > 1 && MissionState.Fighters[1]) {
        const CChara* escort = MissionState.Fighters[1];
        m.escortDown = !Standing(escort);
        m.escortHealthPercent = HealthPercent(escort->hp, escort->maxHp);
    }
    // Counts each team once, however many of its fighters stand. Activity is not asked, so a
    // reserve with health left keeps its team standing while it waits.
    bool marked[MISSION_TEAM_COUNT] = {};
    for (uint8_t i = 0; i < Count(); ++i)
        if (const CChara* f = MissionState.Fighters[i])
            if (Standing(f) && f->GetTeam() < MISSION_TEAM_COUNT && !marked[f->GetTeam()]) {
                marked[f->GetTeam()] = true;
                ++m.standingTeams;
            }
    return m;
}

// The rule works on a copy of the measures and may change the time in it. Writing that time back
// lets a later ComputeMissionRank judge by the same value.
uint32_t IsMissionBattleOver() {
    CMissionMeasures m = MissionMeasuresNow();
    const bool over = MissionBattleOver(MissionState.Setup, &m);
    MissionState.Flow.TimeLeft = m.timeLeft;
    return over ? 1 : 0;
}

// The rank is not stored but worked out from the fighters at each call. The banner, the menus and
// the booking all ask again after the battle, so the fighters must stay loaded until the last of
// them is done.
uint8_t ComputeMissionRank() {
    return MissionRank(MissionState.Setup, MissionMeasuresNow());
}

int MissionUpdateLoad() {
    CModeFlow& flow = MissionState.Flow;
    // A setup without fighters (a battle block that could not be read) ends the scene.
    if (Count() == 0 || !MissionState.Setup.entries) return -1;
    BeginBattleLoading();
    // Only forgets the pointers and frees nothing, so an earlier battle must have gone through
    // MissionReleaseBattle first. After a load that breaks off, the slots not reached are null.
    for (CChara*& f : MissionState.Fighters)
        f = nullptr;
    if (!LoadFighters() || !LoadMissionStage()) return FailBattleLoading();
    const uint32_t track = PlayBattleBgm(MissionState.Setup.musicIndex, BATTLE_TRACK_COUNT);
    // Waits for both loads, since preparing a fighter reads its motion table and may place it by
    // the stage.
    for (uint8_t i = 0; i < Count(); ++i)
        PrepareFighter(i);
    flow.TimeLeft = MissionState.Setup.timeLimit;
    PlaceIntroCamera(MissionState.Fighters[0], &MissionState.Camera);
    flow.AnimState = 1;
    ChooseFirstTarget();
    SetBattleStage(flow.CurrentStage);
    PlaceTargets();
    MissionState.State = MISSION_INTRO;
    flow.OverlayAlpha = 255;
    EndBattleLoading();
    PlayStream(BATTLE_MUSIC_SLOT, 0, BattleMusicLoopStart(track));
    return 0;
}

int MissionUpdateIntro() {
    static const CIntroRules rules = {96, [](uint8_t slot) { return slot == 0 ? uint8_t(0) : uint8_t(0xFF); },
                                      [] {
                                          if (CChara* f = MissionState.Fighters[0]) f->StopVoiceLine(0);
                                      }};
    if (StepBattleIntro(&MissionState.Flow, Roster(false), rules)) MissionState.State = MISSION_BATTLE;
    return 0;
}

int MissionUpdateBattle() {
    CModeFlow& flow = MissionState.Flow;
    // With the menu open the frame ends here, so neither the clock nor the world moves.
    if (flow.MenuOpen) return MissionAfterBattleMenu();
    flow.TimeLeft -= GetFrameSeconds();
    // Clamped before the end test, so the rules see a run-out clock as exactly 0.
    if (flow.TimeLeft < 0) flow.TimeLeft = 0;
    // Tested before the world steps, so it judges the state the previous frame left. Lower ranks
    // are better, and those below MISSION_RANK_FAILED are clears.
    if (IsMissionBattleOver()) {
        MissionState.State = MISSION_AFTER_BATTLE;
        flow.PhaseTimer = 0;
        flow.MenuPad = 0;
        StartBattleEndMusic(ComputeMissionRank() < MISSION_RANK_FAILED);
        return 0;
    }
    if ((PadPressed(0) & PAD_MENU) || EscapeDown()) OpenPauseMenu(&flow, 0);
    // Before the step, so that a reserve is active and in the roster for the same frame.
    BringOnReserve();
    StepBattleWorld(MissionRoster());
    return 0;
}

int MissionUpdateAfterBattle() {
    CModeFlow& f = MissionState.Flow;
    const uint8_t rank = ComputeMissionRank();
    // The end poses: the player's side wins with a rank, the others when the player failed.
    const uint8_t playerTeam = MissionState.Fighters[0] ? MissionState.Fighters[0]->GetTeam() : 0;
    // On a failure this starts as a number past the counted teams and stays so if no opponent is
    // left standing, as when time runs out alone.
    uint8_t winner = rank < MISSION_RANK_FAILED ? playerTeam : uint8_t(MISSION_TEAM_COUNT);
    if (rank >= MISSION_RANK_FAILED)
        for (uint8_t i = 1; i < Count(); ++i)
            if (const CChara* g = MissionState.Fighters[i])
                if (g->GetTeam() != playerTeam && g->IsActive() && Standing(g)) {
                    winner = g->GetTeam();
                    break;
                }
    // Comes before the menu test: unlike in the battle, the world goes on behind the result menu,
    // but without the end poses.
    StepAfterBattleWorld(MissionRoster(), !f.MenuOpen && f.PhaseTimer >= END_POSES_MS, winner);
    if (f.MenuOpen) return MissionAfterBattleMenu();
    f.PhaseTimer += GetFrameMs();
    // After 7 seconds a failure opens the menu by itself, while a clear waits for a button so that
    // the result window can be read.
    if (f.PhaseTimer >= RESULT_MENU_MS && (PadPressed(0) != 0 || rank >= MISSION_RANK_FAILED)) {
        f.MenuOpen = 1;
        f.PhaseTimer = 0;
        f.Cursor = 0;
    }
    return 0;
}
