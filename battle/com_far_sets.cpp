// The computer opponent's behaviour sets for a target out of reach: an incoming shot is met
// first; then, by whether the target is open and what it does, shots and ranged skills,
// boost dashes and dashes in or aside, the preferred distance, the magic burst, or a run from
// a dangerous skill.
#include "battle/com_moves.h"
#include "battle/shot_hits.h"

namespace {
// One far set: its choices by the target's situation.
struct FarSet {
    // Read by RunFarSet once the target counts as open; the same row of bands answers a shot, a
    // melee attack and a skill.
    ComBands openShooting;  // open, shooting, attacking in melee or in a skill
    // Indexed 0 to 2 by RunStun. Reactions up to 4 reach none of the three.
    ComChoice openStun[3];  // open, in hit stun or blown away: reactions 5-7 and 12 up, 8-9, 10-11
    ComBands openCharging;  // open, charging MP or holding a finisher
    // Tested only after the attack, stun and charging cases, so low MP does not override the
    // answers to those.
    bool chargeWhenLow;     // open, anything else: an MP charge first when MP is low
    ComBands openOther;
    // Levels 0 to 2 and 3 up each have their own bands running to 99, so the level picks the half
    // and the roll the band within it.
    ComBands closedShooting; // closed and shooting (level bands)
    ComBands closedAttack;   // closed, attacking in melee
    ComChoice closedStun[3];
    // When false, a target in a skill falls through to closedFront or closedBehind.
    bool avoidSkills;        // closed, in a skill: away from a dangerous one, else as any other
    ComBands closedCharging;
    ComBands closedFront;    // closed, anything else, facing the fighter
    ComBands closedBehind;
};

// Both ends of a band's level range are inclusive. L2 and L3 are neighbours, so a row split there
// leaves no level without a band and none with two.
const uint8_t L0 = 0, L2 = 2, L3 = 3, LT = LEVEL_TOP;

// Setting an action always counts as started, so this ends its choice. It stands after a boost
// dash as the fallback; placed before it, the boost dash would never be tried.
constexpr ComMove kDashIn = Act(COM_DASH_IN);

// The roll that picks the band is also held against the boost dash's own limit. At level 3 with
// enough MP, roll 20 tries a boost dash, roll 40 is not below 31 and dashes in, roll 70 takes a
// skill or shot and roll 95 the burst.
const ComBand kRushOpenShooting[] = {
    {50, L0, LT, {{BoostDash(MP_LOW, 31), kDashIn}}},
    {90, L0, LT, {{Sos(0)}}},
    {99, L0, LT, {{Burst()}}},
};
const ComBand kRushBOpenShooting[] = {
    {35, L0, LT, {{BoostDash(MP_LOW, 26), kDashIn}}},
    {90, L0, LT, {{Sos(0)}}},
    {99, L0, LT, {{Burst()}}},
};
// The two shot bands differ in the MP they ask for: Soa(0) charges below mpLow, Soa(1) already
// below mpHigh.
const ComBand kKeeperOpenShooting[] = {
    {20, L0, LT, {{Soa(0)}}},
    {40, L0, LT, {{Soa(1)}}},
    {90, L0, LT, {{Sos(0)}}},
    {99, L0, LT, {{Burst()}}},
};
const ComBand kKeeperBOpenShooting[] = {
    {30, L0, LT, {{Soa(0)}}},
    {60, L0, LT, {{Soa(1)}}},
    {90, L0, LT, {{Sos(0)}}},
    {99, L0, LT, {{Burst()}}},
};

// Used by both rush sets, so a change here moves both.
const ComBand kRushOpenCharging[] = {
    {60, L0, LT, {{BoostDash(MP_LOW, 31), kDashIn}}},
    {90, L0, LT, {{Sos(0)}}},
    {99, L0, LT, {{Burst()}}},
};
const ComBand kKeeperOpenCharging[] = {
    {45, L0, LT, {{Soa(0)}}},
    {70, L0, LT, {{Soa(1)}}},
    {90, L0, LT, {{Sos(0)}}},
    {99, L0, LT, {{Burst()}}},
};
// Without a Sos band, a ranged skill comes up here only when the burst of rolls 76 to 99 does not
// start and falls back to one.
const ComBand kKeeperBOpenCharging[] = {
    {40, L0, LT, {{Soa(0)}}},
    {75, L0, LT, {{Soa(1)}}},
    {99, L0, LT, {{Burst()}}},
};

// The rush sets charge first when MP is below mpLow, so this row starts at mpLow or more. Between
// mpLow and mpHigh the boost dash is refused and rolls up to 70 dash in.
const ComBand kRushOpenOther[] = {
    {70, L0, LT, {{BoostDash(MP_HIGH, 31), kDashIn}}},
    {99, L0, LT, {{Burst()}}},
};
const ComBand kRushBOpenOther[] = {
    {50, L0, LT, {{BoostDash(MP_HIGH, 31), kDashIn}}},
    {80, L0, LT, {{Sos(0)}}},
    {99, L0, LT, {{Burst()}}},
};
// From 51 a boost dash when it may (only rolls below 66 may), else a shot or skill up to 80
// and the burst above.
const ComBand kKeeperOpenOther[] = {
    {35, L0, LT, {{KeepDistance()}}},
    {50, L0, LT, {{Soa(1)}}},
    {65, L0, LT, {{BoostDash(MP_HIGH, 66), Sos(0)}}},
    {80, L0, LT, {{Sos(0)}}},
    {99, L0, LT, {{Burst()}}},
};
const ComBand kKeeperBOpenOther[] = {
    {25, L0, LT, {{KeepDistance()}}},
    {60, L0, LT, {{Soa(1)}}},
    {99, L0, LT, {{Burst()}}},
};

// At level 2 roll 60 takes the second band. At level 3 the first three bands fail on level, the
// fourth on 60 > 50, and the fifth gives a skill or shot.
const ComBand kRushClosedShooting[] = {
    {40, L0, L2, {{Act(COM_DASH_270)}}},
    {80, L0, L2, {{Act(COM_DASH_90)}}},
    {99, L0, L2, {{Sos(0)}}},
    {50, L3, LT, {{BoostDashHigh(), Sos(0)}}},
    {90, L3, LT, {{Sos(0)}}},
    {99, L3, LT, {{Burst()}}},
};
// Up to level 2 one band takes all rolls, because RunDodgeShot divides the same roll again by
// itself.
const ComBand kKeeperClosedShooting[] = {
    {99, L0, L2, {{MoveOf(MOVE_DODGE_SHOT)}}},
    {50, L3, LT, {{BoostDashHigh(), Sos(0)}}},
    {70, L3, LT, {{DashAside()}}},
    {90, L3, LT, {{Sos(0)}}},
    {99, L3, LT, {{Burst()}}},
};
const ComBand kKeeperBClosedShooting[] = {
    {40, L0, L2, {{Soa(0)}}},
    {80, L0, L2, {{Soa(1)}}},
    {99, L0, L2, {{Sos(0)}}},
    {50, L3, LT, {{BoostDashHigh(), Sos(0)}}},
    {90, L3, LT, {{Sos(0)}}},
    {99, L3, LT, {{Burst()}}},
};

const ComBand kRushClosedAttack[] = {
    {60, L0, LT, {{BoostDash(MP_LOW, 31), kDashIn}}},
    {99, L0, LT, {{Sos(0)}}},
};
const ComBand kRushBClosedAttack[] = {
    {50, L0, LT, {{BoostDash(MP_LOW, 31), kDashIn}}},
    {99, L0, LT, {{Sos(0)}}},
};
// Shared by both keeper sets. The first move looks at MP and the stage before shooting, while
// rolls 81 to 99 also check the shot's reach.
const ComBand kKeeperClosedAttack[] = {
    {80, L0, LT, {{MoveOf(MOVE_SHOOT_READY)}}},
    {99, L0, LT, {{Soa(0)}}},
};

const ComBand kRushClosedCharging[] = {
    {60, L0, LT, {{Soa(1)}}},
    {99, L0, LT, {{Sos(0)}}},
};
const ComBand kRushBClosedCharging[] = {
    {40, L0, LT, {{Soa(1)}}},
    {99, L0, LT, {{Sos(0)}}},
};
const ComBand kKeeperClosedCharging[] = {
    {40, L0, LT, {{Soa(1)}}},
    {80, L0, LT, {{Sos(0)}}},
    {99, L0, LT, {{DashAside()}}},
};
// One band for all rolls: below mpHigh this fighter answers a charging target by charging too.
const ComBand kKeeperBClosedCharging[] = {
    {99, L0, LT, {{Soa(1)}}},
};

const ComBand kRushClosedFront[] = {
    {75, L0, LT, {{kDashIn}}},
    {99, L0, LT, {{Burst()}}},
};
// Only rolls 0 to 15 may boost here; 16 to 65 dash in.
const ComBand kRushBClosedFront[] = {
    {65, L0, LT, {{BoostDash(MP_LOW, 16), kDashIn}}},
    {99, L0, LT, {{Burst()}}},
};
const ComBand kKeeperClosedFront[] = {
    {50, L0, LT, {{KeepDistance()}}},
    {70, L0, LT, {{DashAside()}}},
    {80, L0, LT, {{Sos(0)}}},
    {90, L0, LT, {{Soa(1)}}},
    {99, L0, LT, {{MoveOf(MOVE_LONG_RANGE)}}},
};
const ComBand kKeeperBClosedFront[] = {
    {70, L0, LT, {{KeepDistance()}}},
    {80, L0, LT, {{Sos(0)}}},
    {90, L0, LT, {{Soa(1)}}},
    {99, L0, LT, {{MoveOf(MOVE_LONG_RANGE)}}},
};

const ComBand kRushClosedBehind[] = {
    {75, L0, LT, {{BoostDash(MP_LOW, 31), kDashIn}}},
    {99, L0, LT, {{Burst()}}},
};
const ComBand kRushBClosedBehind[] = {
    {85, L0, LT, {{BoostDash(MP_LOW, 51), kDashIn}}},
    {99, L0, LT, {{Burst()}}},
};
// The third band holds rolls 41 to 90, but its boost dash needs a roll below 61. So 41 to 60 may
// boost and 61 to 90 keep the distance; a limit of 41 or less would switch the boost off.
const ComBand kKeeperClosedBehind[] = {
    {15, L0, LT, {{Soa(1)}}},
    {40, L0, LT, {{Sos(0)}}},
    {90, L0, LT, {{BoostDash(MP_HIGH, 61), KeepDistance()}}},
    {99, L0, LT, {{Burst()}}},
};
const ComBand kKeeperBClosedBehind[] = {
    {20, L0, LT, {{Soa(1)}}},
    {40, L0, LT, {{Sos(0)}}},
    {90, L0, LT, {{KeepDistance()}}},
    {99, L0, LT, {{Burst()}}},
};

constexpr ComChoice kShotOrSkill = {{Sos(0)}};
constexpr ComChoice kShootOrAdvance = {{Soa(0)}};
// The hold flag reaches only the skill attempt; the plain shot after it is the same as with
// Sos(0).
constexpr ComChoice kHeldShotOrSkill = {{Sos(1)}};
constexpr ComChoice kDashInChoice = {{kDashIn}};

const FarSet kFarRush = {
    .openShooting = Bands(kRushOpenShooting),
    .openStun = {kShotOrSkill, kDashInChoice, kDashInChoice},
    .openCharging = Bands(kRushOpenCharging),
    .chargeWhenLow = true,
    .openOther = Bands(kRushOpenOther),
    .closedShooting = Bands(kRushClosedShooting),
    .closedAttack = Bands(kRushClosedAttack),
    .closedStun = {kShotOrSkill, kShootOrAdvance, kDashInChoice},
    .avoidSkills = true,
    .closedCharging = Bands(kRushClosedCharging),
    .closedFront = Bands(kRushClosedFront),
    .closedBehind = Bands(kRushClosedBehind),
};
const FarSet kFarRushB = {
    .openShooting = Bands(kRushBOpenShooting),
    .openStun = {kShotOrSkill, kDashInChoice, kDashInChoice},
    .openCharging = Bands(kRushOpenCharging),
    .chargeWhenLow = true,
    .openOther = Bands(kRushBOpenOther),
    .closedShooting = Bands(kRushClosedShooting),
    .closedAttack = Bands(kRushBClosedAttack),
    .closedStun = {kShotOrSkill, kShootOrAdvance, kDashInChoice},
    .avoidSkills = true,
    .closedCharging = Bands(kRushBClosedCharging),
    .closedFront = Bands(kRushBClosedFront),
    .closedBehind = Bands(kRushBClosedBehind),
};
// No charge comes first here; the Soa and KeepDistance moves set it themselves when MP is short.
const FarSet kFarKeeper = {
    .openShooting = Bands(kKeeperOpenShooting),
    .openStun = {kShotOrSkill, kShootOrAdvance, kHeldShotOrSkill},
    .openCharging = Bands(kKeeperOpenCharging),
    .chargeWhenLow = false,
    .openOther = Bands(kKeeperOpenOther),
    .closedShooting = Bands(kKeeperClosedShooting),
    .closedAttack = Bands(kKeeperClosedAttack),
    .closedStun = {kShotOrSkill, kShootOrAdvance, kHeldShotOrSkill},
    .avoidSkills = true,
    .closedCharging = Bands(kKeeperClosedCharging),
    .closedFront = Bands(kKeeperClosedFront),
    .closedBehind = Bands(kKeeperClosedBehind),
};
const FarSet kFarKeeperB = {
    .openShooting = Bands(kKeeperBOpenShooting),
    .openStun = {kShotOrSkill, kShootOrAdvance, kHeldShotOrSkill},
    .openCharging = Bands(kKeeperBOpenCharging),
    .chargeWhenLow = false,
    .openOther = Bands(kKeeperBOpenOther),
    .closedShooting = Bands(kKeeperBClosedShooting),
    .closedAttack = Bands(kKeeperClosedAttack),
    .closedStun = {kShotOrSkill, kShootOrAdvance, kHeldShotOrSkill},
    .avoidSkills = false,
    .closedCharging = Bands(kKeeperBClosedCharging),
    .closedFront = Bands(kKeeperBClosedFront),
    .closedBehind = Bands(kKeeperBClosedBehind),
};

bool Shooting(uint8_t s) {
    return s == CHARA_SHOT;
}
bool Charging(uint8_t s) {
    return s == CHARA_CHARGE || s == CHARA_FINISHER_HOLD;
}
bool Stunned(uint8_t s) {
    return s == CHARA_HIT_STUN || s == CHARA_BLOWN_AWAY;
}

// Hit stun by reaction type: nothing for the lightest; the choices for 5-7 and 12 up, 8-9 and
// 10-11.
void RunStun(CComChara* f, const ComChoice (&choices)[3], uint8_t rt, ComTurn& t) {
    // Returning without a move leaves the action from the earlier decision in force.
    if (rt <= 4) return;
    // The early return keeps reactions of 12 and up away from the last line, which would otherwise
    // take them as 10-11.
    if (rt <= 7 || rt >= 12) return RunComChoice(f, choices[0], t);
    RunComChoice(f, choices[rt <= 9 ? 1 : 2], t);
}

void RunFarSet(CComChara* f, const FarSet& s, CStage* stage) {
    // The roll is drawn before anything else is checked, so a random number is used up even when a
    // shot is evaded.
    ComTurn t = StartComTurn(f, stage);
    // Comes before the target is looked at, so an incoming shot is answered whatever the target
    // does. The alert distance comes from the drawn personality.
    if (CShot* shot = FindIncomingShot(f, f->shotAlertDistance)) return f->ComEvadeShot(stage, shot);
    const CChara* target = f->target;
    if (!target) return;
    const uint8_t ts = target->state;
    if (f->ComIsTargetOpen()) {
        if (Shooting(ts) || ts == CHARA_MELEE || ts == CHARA_SKILL) {
            // The row must get t.roll and not a fresh number, since BoostDash compares its limit
            // with t.roll.
            RunComBands(f, s.openShooting, t.roll, t);
        } else if (Stunned(ts)) {
            RunStun(f, s.openStun, target->reactionType, t);
        } else if (Charging(ts)) {
            RunComBands(f, s.openCharging, t.roll, t);
        } else if (s.chargeWhenLow && f->mp < f->mpLow) {
            f->action = COM_CHARGE_MP;
        } else {
            RunComBands(f, s.openOther, t.roll, t);
        }
        return;
    }
    if (Shooting(ts)) {
        RunComBands(f, s.closedShooting, t.roll, t);
    } else if (ts == CHARA_MELEE) {
        RunComBands(f, s.closedAttack, t.roll, t);
    } else if (Stunned(ts)) {
        RunStun(f, s.closedStun, target->reactionType, t);
    } else if (ts == CHARA_SKILL && s.avoidSkills) {
        // Beyond the danger reach of 800 this only clears the retarget timer for a dangerous skill
        // and leaves the action as it was.
        RunComMove(f, MoveOf(MOVE_AVOID_SKILL), t);
    } else if (Charging(ts)) {
        RunComBands(f, s.closedCharging, t.roll, t);
    } else {
        // Also reached by a target in a skill when the set does not avoid skills.
        RunComBands(f, f->ComIsBehindTarget() ? s.closedBehind : s.closedFront, t.roll, t);
    }
}
} // namespace

void CComChara::ComFarRush(CStage* stage) {
    RunFarSet(this, kFarRush, stage);
}

void CComChara::ComFarRushB(CStage* stage) {
    RunFarSet(this, kFarRushB, stage);
}

void CComChara::ComFarKeeper(CStage* stage) {
    RunFarSet(this, kFarKeeper, stage);
}

void CComChara::ComFarKeeperB(CStage* stage) {
    RunFarSet(this, kFarKeeperB, stage);
}
