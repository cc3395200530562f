// The computer opponent's behaviour sets for a target within reach: by whether the target is
// open, attacking in melee, in hit stun or has turned its back, a melee attack, an approach,
// a step, a vanish, a skill or a guard against its attack and the counter after it.
#include "battle/com_moves.h"

namespace {
// One near set: its choices by the target's situation.
struct NearSet {
    ComChoice closedAttackBehind; // closed, attacking in melee, its back turned
    ComBands closedAttackCalm;    // closed, attacking, the guard roll failed: a new roll
    bool meleeDefence;            // closed, attacking, the guard roll passed: a skill before the guard
    ComBands closedFront;         // closed, doing something else, facing the fighter
    ComBands closedBehind;
    ComChoice openAttack;
    ComChoice stunLight;    // in hit stun or blown away, reactions 5 to 7
    ComChoice stunFlung;    // 8 and 9
    ComChoice stunHeavy;    // 10 and 11
    ComChoice stunDowning;  // 12 and above
    ComBands openFront;
    ComBands openBehind;
};

const uint8_t L0 = 0, L1 = 1, L2 = 2, LT = LEVEL_TOP;

// After a guard, or when a keeper's guard roll fails against a melee attack.
const ComBand kCounterRow[] = {
    {35, L0, LT, {{Pick()}}},
    {55, L2, LT, {{Vanish(0)}}},
    {80, L0, LT, {{Skill(0, 1), Melee()}}},
    {99, L0, LT, {{Side()}}},
};

const ComBand kRushCalm[] = {
    {30, L0, LT, {{Pick()}}},
    {70, L0, LT, {{Skill(0, 1), Melee()}}},
    {99, L0, LT, {{Side()}}},
};
const ComBand kRushBCalm[] = {
    {20, L0, LT, {{Pick()}}},
    {60, L0, LT, {{Skill(0, 1), Melee()}}},
    {85, L2, LT, {{Vanish(0)}}},
    {99, L0, LT, {{Side()}}},
};
const ComBand kKeeperBCalm[] = {
    {30, L0, LT, {{Pick()}}},
    {70, L0, LT, {{Skill(0, 1), Melee()}}},
    {99, L0, LT, {{Side()}}},
};

const ComBand kRushClosedFront[] = {
    {40, L0, L1, {{Pick()}}},
    {40, L2, LT, {{Vanish(0)}}},
    {70, L0, LT, {{Melee()}}},
    {90, L0, LT, {{Skill(0, 0), Skill(1, 0)}}},
    {99, L0, LT, {{Pick()}}},
};
const ComBand kRushBClosedFront[] = {
    {40, L0, L1, {{Pick()}}},
    {40, L2, LT, {{Vanish(0)}}},
    {70, L0, LT, {{Melee()}}},
    {90, L0, LT, {{Skill(0, 0), Sos(0)}}},
    {99, L0, LT, {{Pick()}}},
};
const ComBand kKeeperClosedFront[] = {
    {20, L0, LT, {{Pick()}}},
    {60, L0, LT, {{Melee()}}},
    {95, L2, LT, {{Vanish(0)}}},
    {99, L0, LT, {{Side()}}},
};
const ComBand kKeeperBClosedFront[] = {
    {25, L0, LT, {{Pick()}}},
    {65, L0, LT, {{Melee()}}},
    {90, L2, LT, {{Vanish(0)}}},
    {99, L0, LT, {{Side()}}},
};

const ComBand kRushClosedBehind[] = {
    {10, L0, LT, {{Fixed(), Melee()}}},
    {50, L0, LT, {{Melee()}}},
    {99, L0, LT, {{Skill(0, 0), Sos(0)}}},
};
const ComBand kRushBClosedBehind[] = {
    {60, L0, LT, {{Melee()}}},
    {99, L0, LT, {{Skill(0, 0), Sos(0)}}},
};
const ComBand kKeeperClosedBehind[] = {
    {50, L0, LT, {{Melee()}}},
    {99, L0, LT, {{Pick()}}},
};

const ComBand kRushOpenFront[] = {
    {10, L0, LT, {{Pick()}}},
    {60, L0, LT, {{Melee()}}},
    {90, L2, LT, {{Vanish(0)}}},
    {99, L0, LT, {{Side()}}},
};
const ComBand kKeeperOpenFront[] = {
    {30, L0, LT, {{Step(180)}}},
    {50, L0, LT, {{Soa(0)}}},
    {75, L0, LT, {{Pick()}}},
    {99, L0, LT, {{Melee()}}},
};
const ComBand kKeeperBOpenFront[] = {
    {50, L0, LT, {{Step(180)}}},
    {85, L0, LT, {{Pick()}}},
    {99, L0, LT, {{Melee()}}},
};

const ComBand kRushOpenBehind[] = {
    {50, L0, LT, {{Melee()}}},
    {99, L0, LT, {{Skill(0, 0), Sos(0)}}},
};
const ComBand kRushBOpenBehind[] = {
    {70, L0, LT, {{Melee()}}},
    {99, L0, LT, {{Skill(0, 0), Sos(0)}}},
};
const ComBand kKeeperOpenBehind[] = {
    {70, L0, LT, {{Skill(0, 0), Skill(1, 0), Melee()}}},
    {99, L0, LT, {{Step(180)}}},
};
const ComBand kKeeperBOpenBehind[] = {
    {50, L0, LT, {{Skill(0, 0), Skill(1, 0), Melee()}}},
    {99, L0, LT, {{Step(180)}}},
};

constexpr ComChoice kSkillOrMelee = {{Skill(0, 1), Melee()}};
constexpr ComChoice kMelee = {{Melee()}};
constexpr ComChoice kSkillOrShot = {{Skill(0, 0), Sos(0)}};
constexpr ComChoice kShootOrAdvance = {{Soa(0)}};
constexpr ComChoice kHeldSkillOrShot = {{Skill(0, 1), Sos(0)}};
constexpr ComChoice kHeldSkillOrHeldShot = {{Skill(0, 1), Sos(1)}};

const NearSet kNearRush = {
    .closedAttackBehind = kSkillOrMelee,
    .closedAttackCalm = Bands(kRushCalm),
    .meleeDefence = true,
    .closedFront = Bands(kRushClosedFront),
    .closedBehind = Bands(kRushClosedBehind),
    .openAttack = kSkillOrMelee,
    .stunLight = {{MoveOf(MOVE_PRESS_STUN, 0)}},
    .stunFlung = kShootOrAdvance,
    .stunHeavy = kHeldSkillOrShot,
    .stunDowning = kMelee,
    .openFront = Bands(kRushOpenFront),
    .openBehind = Bands(kRushOpenBehind),
};
const NearSet kNearRushB = {
    .closedAttackBehind = kSkillOrMelee,
    .closedAttackCalm = Bands(kRushBCalm),
    .meleeDefence = true,
    .closedFront = Bands(kRushBClosedFront),
    .closedBehind = Bands(kRushBClosedBehind),
    .openAttack = kSkillOrMelee,
    .stunLight = {{MoveOf(MOVE_PRESS_STUN, 1)}},
    .stunFlung = kShootOrAdvance,
    .stunHeavy = kHeldSkillOrShot,
    .stunDowning = kMelee,
    .openFront = Bands(kRushOpenFront),
    .openBehind = Bands(kRushBOpenBehind),
};
const NearSet kNearKeeper = {
    .closedAttackBehind = kMelee,
    .closedAttackCalm = Bands(kCounterRow),
    .meleeDefence = false,
    .closedFront = Bands(kKeeperClosedFront),
    .closedBehind = Bands(kKeeperClosedBehind),
    .openAttack = kMelee,
    .stunLight = kSkillOrShot,
    .stunFlung = kShootOrAdvance,
    .stunHeavy = kHeldSkillOrHeldShot,
    .stunDowning = kSkillOrShot,
    .openFront = Bands(kKeeperOpenFront),
    .openBehind = Bands(kKeeperOpenBehind),
};
const NearSet kNearKeeperB = {
    .closedAttackBehind = kMelee,
    .closedAttackCalm = Bands(kKeeperBCalm),
    .meleeDefence = false,
    .closedFront = Bands(kKeeperBClosedFront),
    .closedBehind = Bands(kKeeperClosedBehind),
    .openAttack = kMelee,
    .stunLight = kSkillOrShot,
    .stunFlung = kShootOrAdvance,
    .stunHeavy = kHeldSkillOrHeldShot,
    .stunDowning = kSkillOrShot,
    .openFront = Bands(kKeeperBOpenFront),
    .openBehind = Bands(kKeeperBOpenBehind),
};

const float kBoostGuardArc = 60;

// Against a melee attack: a guard raised (a boost guard from level 3 with MP to spare when
// the attacker is not well ahead), or, once raised, the counter when the attacker's combo has
// run out and the guard's motion is over.
void GuardBlock(CComChara* f, const CChara* attacker, ComTurn& t) {
    if (f->action != COM_GUARD && f->action != COM_BOOST_GUARD) {
        const float a = f->ComSignedAngleTo(&attacker->position);
        if (a < kBoostGuardArc || f->level < 3 || f->mp < f->mpHigh) {
            f->action = COM_GUARD;
            f->StartGuard(nullptr, f->ComFrontFlag(), a);
        } else {
            f->action = COM_BOOST_GUARD;
            f->StartBoostGuard();
        }
        return;
    }
    const uint8_t limit = attacker->burst ? attacker->comboLengthBurst : attacker->comboLength;
    if (attacker->comboIndex < limit || !f->IsMotionFinished()) return;
    RunComBands(f, Bands(kCounterRow), ComRand() % 100, t);
}

void RunNearSet(CComChara* f, const NearSet& s, CStage* stage) {
    ComTurn t = StartComTurn(f, stage);
    const CChara* target = f->target;
    if (!target) return;
    const bool behind = f->ComIsBehindTarget() != 0;
    if (!f->ComIsTargetOpen()) {
        if (target->state != CHARA_MELEE) {
            RunComBands(f, behind ? s.closedBehind : s.closedFront, t.roll, t);
        } else if (behind) {
            RunComChoice(f, s.closedAttackBehind, t);
        } else if (t.roll > f->LevelRow().guardChance) {
            RunComBands(f, s.closedAttackCalm, ComRand() % 100, t);
        } else if (!(s.meleeDefence && f->ComTryMeleeDefenceSkill())) {
            GuardBlock(f, target, t);
        }
        return;
    }
    const uint8_t ts = target->state;
    if (ts == CHARA_MELEE) return RunComChoice(f, s.openAttack, t);
    if (ts == CHARA_HIT_STUN || ts == CHARA_BLOWN_AWAY) {
        const uint8_t rt = target->reactionType;
        if (rt <= 4) return;
        if (rt <= 7) return RunComChoice(f, s.stunLight, t);
        if (rt <= 9) return RunComChoice(f, s.stunFlung, t);
        if (rt <= 11) return RunComChoice(f, s.stunHeavy, t);
        return RunComChoice(f, s.stunDowning, t);
    }
    RunComBands(f, behind ? s.openBehind : s.openFront, t.roll, t);
}
} // namespace

void CComChara::ComNearRush(CStage* stage) {
    RunNearSet(this, kNearRush, stage);
}

void CComChara::ComNearRushB(CStage* stage) {
    RunNearSet(this, kNearRushB, stage);
}

void CComChara::ComNearKeeper(CStage* stage) {
    RunNearSet(this, kNearKeeper, stage);
}

void CComChara::ComNearKeeperB(CStage* stage) {
    RunNearSet(this, kNearKeeperB, stage);
}
