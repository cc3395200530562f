// Hopsin's skills in a battle on the sample data: the shot pose that rings the bits, the charged
// beam by its charge and its aim, the shield that needs a full charge, and the bit barrage with
// its beams per placed bit and its burst of scattered shots at the fighters of the list.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
const uint32_t kHopsin = 4;
const float kFrame = 0.017f;

struct HopsinSkills : CharacterSkills<kHopsin> {
    // Every bit's ring point and state, or what differs.
    std::string Ring(uint8_t stateA, uint8_t stateB, float radius, float depth) const {
        std::string out;
        for (uint8_t k = 0; k < f->bitCount; ++k) {
            const CCharaBit& b = f->bits[k];
            if (b.type != stateA && b.type != stateB) out += " bit " + std::to_string(k) + " state";
            if ((b.homeOffset - RingPoint(k, radius, depth)).Length() > 1e-4f)
                out += " bit " + std::to_string(k) + " point";
        }
        return out;
    }
    // The fighters' own update with the list of fighters the battle passes to a skill.
    void PassList(CChara** list, uint32_t n) {
        control = [this, list, n](CChara* c, uint8_t slot) {
            c->RunState(&cameras[slot], list, n);
            c->UpdateStatus();
            c->UpdateAnimRate();
        };
    }
};
} // namespace

// The shot pose: the flash, the shot sound and the small ring (radius 4 at the body radius's
// depth) on the one frame the timer first reaches 0.6 s, the end on the first frame at 0.9 s.
TEST_F(HopsinSkills, ShotPoseRingsTheBits) {
    for (SkillOpponent against : {OPPONENT_STANDING, OPPONENT_NONE}) {
        SCOPED_TRACE(int(against));
        Begin(against);
        float ringedAt = -1, seconds = 0;
        eachFrame = [&] {
            seconds += kFrame;
            if (ringedAt < 0 && f->bits[0].type != 0) ringedAt = seconds;
        };
        const SkillRun run = RunSkill(f, {0, 0, 0}, 3);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(ringedAt, std::ceil(0.6f / kFrame) * kFrame, 1e-3);
        EXPECT_NEAR(run.seconds, std::ceil(0.9f / kFrame) * kFrame, 1e-3);
        EXPECT_EQ(CountOf(run.effects, 28), 1u);
        EXPECT_EQ(CountBy(f, SENT_SOUND, 24), 1u);
        EXPECT_EQ(CountBy(f, SENT_VOICE, 23), 1u);
        EXPECT_EQ(Ring(3, 4, 4, f->radius), "") << "left in the small ring";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The charged beam: its strength is the charge and it lasts 1 s plus 2 s a full charge; the aim
// takes 0.45 s, or 0.6 s fully charged; it goes toward the target's body inside 15 degrees of
// the forward, else straight ahead, and leaves 8 ahead of the muzzle. Tapped, the first two
// phases take a frame each.
TEST_F(HopsinSkills, ChargedBeamByChargeAndAim) {
    const struct {
        const char* name;
        SkillOpponent against;
        float hold;
        float off; // degrees the target is kept off the fighter's forward
        bool toward;
    } rows[] = {
        {"tapped", OPPONENT_STANDING, 0, 0, true},
        {"half charged", OPPONENT_STANDING, 0.6f, 0, true},
        {"full", OPPONENT_STANDING, 1.5f, 0, true},
        {"full, target 10 degrees off", OPPONENT_STANDING, 1.5f, 10, true},
        {"full, target 30 degrees off", OPPONENT_STANDING, 1.5f, 30, false},
        {"full, no target", OPPONENT_NONE, 1.5f, 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 60);
        float seconds = 0, aimFrom = -1, beamFrom = -1, beamUntil = -1, charge = -1;
        CkldVector3 origin, forward, toward;
        eachFrame = [&] {
            seconds += kFrame;
            if (aimFrom < 0 && f->skillPhase == 2) aimFrom = seconds;
            if (t && f->skillPhase <= 2) {
                // The target kept where the row puts it, whatever the fighter's turning.
                t->position = f->position + TurnedAboutY(FlatForward(f), r.off) * 60;
                t->UpdatePose();
            }
            if (f->skillPhase == 2) charge = f->skillMeter;
            if (beamFrom < 0 && f->skillPhase == 3) {
                // The frame it fired on (nothing turns after it).
                beamFrom = seconds;
                origin = *AttachPoint(f, 0) + TurnedByFacing(f, CkldVector3::Make(0, 0, -8));
                forward = Forward(f);
                if (t) toward = (SphereCentre(t, 1) - *AttachPoint(f, 0)).Normalized();
            }
            if (beamUntil < 0 && f->skillPhase == 4) beamUntil = seconds;
        };
        const SkillRun run = RunSkill(f, {0, 1, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> beams = Shots(41);
        ASSERT_EQ(beams.size(), 1u);
        const bool full = charge >= 1;
        EXPECT_EQ(full, r.hold >= 1.25f);
        EXPECT_NEAR(beams[0].value, charge, 1e-5);
        if (r.hold == 0) {
            EXPECT_NEAR(aimFrom, 2 * kFrame, 1e-4) << "a frame for each of the first two phases";
            EXPECT_EQ(charge, 0);
        }
        EXPECT_NEAR(beamFrom - aimFrom, full ? 0.6f : 0.45f, 1.5f * kFrame);
        EXPECT_NEAR(beamUntil - beamFrom, 2 * charge + 1, 1.5f * kFrame);
        EXPECT_LT((beams[0].position - origin).Length(), 0.3f);
        const CkldVector3 expected = r.toward ? toward : forward;
        EXPECT_LT((beams[0].direction.Normalized() - expected).Length(), 0.01f);
        EXPECT_EQ(beams[0].target, 0xFF);
        EXPECT_EQ(f->shots[0], nullptr) << "the beam runs on by itself";
        EXPECT_NEAR(run.quake, 0.08f, 1e-4);
        EXPECT_EQ(CountOf(run.effects, 44), full ? 1u : 0u);
        for (uint16_t effect : {188, 194, 190})
            EXPECT_EQ(CountOf(run.effects, effect), 1u) << effect;
        // The circle's loop once its opening has played (0.6 s): a tapped beam is off before.
        EXPECT_EQ(CountOf(run.effects, 189), r.hold > 0 ? 1u : 0u);
        EXPECT_EQ(CountBy(f, SENT_VOICE, 25), 1u);
        EXPECT_EQ(CountBy(f, SENT_VOICE, 26), 1u);
        EXPECT_EQ(run.darkness, 192);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The shield: let go short it ends on that frame with no voice, no shield and the bits at home;
// fully charged the bits take the wide ring, the flat shield (kind 5, 90 degrees, radius 10)
// stands 5 s under its circle, then the bits come home.
TEST_F(HopsinSkills, ShieldNeedsAFullCharge) {
    for (float hold : {0.6f, 1.5f}) {
        SCOPED_TRACE(hold);
        Begin(OPPONENT_STANDING);
        const bool full = hold >= 1.25f;
        float seconds = 0, shieldFrom = -1, shieldUntil = -1;
        std::string ring = "never";
        eachFrame = [&] {
            seconds += kFrame;
            if (f->skillPhase == 3 && f->state == CHARA_SKILL) {
                if (shieldFrom < 0) shieldFrom = seconds;
                shieldUntil = seconds;
                EXPECT_EQ(f->barrierType, 5);
                EXPECT_EQ(f->barrierArc, 90);
                EXPECT_EQ(f->barrierRadius, 10);
                EXPECT_LT((f->barrierOffset - CkldVector3::Make(0, 5, -4.5f)).Length(), 1e-5f);
                ring = Ring(5, 6, 10, -4);
            }
        };
        const SkillRun run = RunSkill(f, {0, 2, hold}, 12);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(CountBy(f, SENT_VOICE, 27), full ? 1u : 0u);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], full ? 1u : 0u);
        if (!full) {
            EXPECT_NEAR(run.seconds, std::ceil(hold / kFrame) * kFrame, 2 * kFrame) << "ends as it is let go";
            EXPECT_LT(shieldFrom, 0);
            EXPECT_NE(f->barrierType, 5);
            EXPECT_EQ(sent.Count(SENT_BIT), 0u);
            EXPECT_EQ(CountOf(run.effects, 199), 0u);
            continue;
        }
        EXPECT_EQ(ring, "");
        EXPECT_NEAR(shieldUntil - shieldFrom, 5.0f, 1.5f * kFrame);
        for (uint16_t effect : {199, 200, 201})
            EXPECT_EQ(CountOf(run.effects, effect), 1u) << effect;
        for (uint8_t k = 0; k < f->bitCount; ++k)
            EXPECT_EQ(f->bits[k].type, 2) << "bit " << int(k) << " on its way home";
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// Once the shield has ended the fighter guards and is hit exactly as before it: a shot from the
// opponent, guarded and not, does what it did before the skill, and the guard raises the
// character's own barrier.
TEST_F(HopsinSkills, AfterTheShieldGuardsAndHitsAreAsBefore) {
    struct Outcome {
        float hpLost;
        uint8_t state, barrier;
        float arc, radius;
        bool operator==(const Outcome&) const = default;
    };
    Begin(OPPONENT_STANDING);
    const auto defaults = control;
    auto attack = [&](bool guard) {
        f->hp = f->maxHp;
        f->mp = 100;
        f->state = CHARA_FREE;
        f->invincibleTime = 0;
        StepFrames(60, 17); // any recovery over
        PlaceAhead(f, t, 40);
        const CkldVector3 at = SphereCentre(t, 1);
        Outcome o{};
        control = [&](CChara* c, uint8_t slot) {
            if (c == f && guard) {
                if (f->state == CHARA_GUARD) {
                    f->HoldGuard(0);
                    o.barrier = f->barrierType;
                    o.arc = f->barrierArc;
                    o.radius = f->barrierRadius;
                } else if (f->state == CHARA_FREE) {
                    f->StartGuard(nullptr, 0, 0);
                }
            }
            defaults(c, slot);
        };
        StepFrames(10, 17);
        EXPECT_NE(CreateShot(&at, nullptr, 0, 0, t, f, 0xFFFF), nullptr);
        for (int k = 0; k < 200 && CountLiveShots() > 0; ++k)
            Step(17);
        o.hpLost = f->maxHp - f->hp;
        o.state = f->state;
        control = defaults;
        return o;
    };
    const Outcome guardedBefore = attack(true);
    const Outcome hitBefore = attack(false);
    EXPECT_EQ(guardedBefore.hpLost, 0) << "the guard stops the shot";
    EXPECT_GT(hitBefore.hpLost, 0);
    const SkillRun run = RunSkill(f, {0, 2, 1.5f}, 12);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(f->stats.counters[SKILL_DONE_THIRD], 1u) << "the shield was raised";
    const Outcome guardedAfter = attack(true);
    const Outcome hitAfter = attack(false);
    EXPECT_TRUE(guardedAfter == guardedBefore) << guardedAfter.hpLost << " lost, barrier "
                                               << int(guardedAfter.barrier) << " arc " << guardedAfter.arc;
    EXPECT_TRUE(hitAfter == hitBefore) << hitAfter.hpLost << " lost against " << hitBefore.hpLost;
}

// The barrage: the bits ring (radius 11, depth -6), the main beam and one beam from each placed
// bit's muzzle fire along the forward, and 1.5 s later 25 shots burst from the main beam's end,
// each at a fighter of the list drawn afresh (none without a list). A bit still flying gets no
// beam; a main beam gone before the burst makes none.
TEST_F(HopsinSkills, BarrageByPlacedBitsAndList) {
    const struct {
        const char* name;
        SkillOpponent against;
        bool list;
        bool bitLate;  // bit 0 set flying again just before the barrage
        bool beamGone; // the main beam destroyed before the burst
    } rows[] = {
        {"against one, listed", OPPONENT_STANDING, true, false, false},
        {"no list", OPPONENT_STANDING, false, false, false},
        {"alone", OPPONENT_NONE, false, false, false},
        {"a bit still flying", OPPONENT_STANDING, true, true, false},
        {"main beam gone", OPPONENT_STANDING, true, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 60);
        CChara* listed[1] = {t};
        PassList(r.list ? listed : nullptr, r.list ? 1 : 0);
        std::string ring = "never";
        std::vector<CkldVector3> beamFrom;
        CkldVector3 forward;
        eachFrame = [&] {
            if (f->skillPhase == 1) {
                if (ring == "never") ring = Ring(8, 8, 11, -6);
                // Kept flying until the barrage has passed it by.
                if (r.bitLate && f->phaseTimer > 4.1f) f->bits[0].type = 7;
                beamFrom.clear();
                beamFrom.push_back(*AttachPoint(f, 0) + TurnedByFacing(f, CkldVector3::Make(0, 0, -8)));
                for (uint8_t k = 0; k < f->bitCount; ++k)
                    if (f->bits[k].type == 8) beamFrom.push_back(f->bits[k].muzzle);
                forward = Forward(f);
            }
            if (f->skillPhase == 2 && r.beamGone && f->shots[0]) f->shots[0]->Destroy();
        };
        const SkillRun run = RunSkill(f, {1, 0, 0}, 12);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(ring, "") << "every bit placed in the ring";
        EXPECT_NEAR(run.seconds, 1.2f + 0.6f + 4.2f + 1.5f + 1.0f, 0.1f);
        const std::vector<SentEvent> main = Shots(42), bits = Shots(43), scatter = Shots(44);
        ASSERT_EQ(main.size(), 1u);
        const size_t placed = f->bitCount - (r.bitLate ? 1 : 0);
        ASSERT_EQ(bits.size(), placed);
        ASSERT_EQ(beamFrom.size(), placed + 1);
        EXPECT_LT((main[0].position - beamFrom[0]).Length(), 0.3f);
        for (size_t k = 0; k < placed; ++k)
            EXPECT_LT((bits[k].position - beamFrom[1 + k]).Length(), 0.3f) << k;
        for (const SentEvent& e : {main[0], bits[0]})
            EXPECT_LT((e.direction.Normalized() - forward).Length(), 0.01f);
        EXPECT_EQ(CountOf(run.effects, 202), f->bitCount) << "each bit glowed once placed";
        EXPECT_NEAR(run.quake, 0.1f, 1e-4);
        EXPECT_EQ(CountOf(run.effects, 201), 1u);
        if (r.beamGone) {
            EXPECT_TRUE(scatter.empty());
            EXPECT_EQ(CountOf(run.effects, 206), 0u);
            EXPECT_EQ(CountBy(f, SENT_VOICE, 30), 0u);
        } else {
            ASSERT_EQ(scatter.size(), 25u);
            EXPECT_EQ(CountOf(run.effects, 206), 1u);
            EXPECT_EQ(CountBy(f, SENT_VOICE, 30), 1u);
            // Every one leaves 5 out from one point (the beam's end) along its own direction.
            const CkldVector3 end = scatter[0].position - scatter[0].direction * 5;
            for (const SentEvent& e : scatter) {
                EXPECT_NEAR(e.direction.Length(), 1, 1e-4);
                EXPECT_LT((e.position - e.direction * 5 - end).Length(), 1e-3f);
                EXPECT_EQ(e.target, r.list ? t->GetFighterIndex() : 0xFF);
            }
        }
        for (uint8_t line : {28, 29})
            EXPECT_EQ(CountBy(f, SENT_VOICE, line), 1u) << int(line);
        for (CShot* s : f->shots)
            EXPECT_EQ(s, nullptr) << "the beams ended";
        for (uint8_t k = 0; k < f->bitCount; ++k)
            EXPECT_TRUE(f->bits[k].type == 2 || f->bits[k].type == 0) << "bit " << int(k) << " sent home";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The final skill: the partner appears 10 to the right, fires the catching shot from its hand
// along its aim; caught, its two passes fly from its hands into the fighter, the bits ring, the
// main beam and one per placed bit pin the caught fighter for up to 14 hits of the combo (one
// every 0.12 s at most), then the last shot and the heavy hit; the partner leaves and the bits
// come home. A miss, a catching shot gone, a partner or a hold lost ends it uncounted; a main
// beam that ends early only cuts the hits short, the bits' beams ending with it.
TEST_F(HopsinSkills, FinalSkillWithThePartner) {
    enum Action { NOTHING, SHOT_GONE, PARTNER_GONE, HOLD_LOST, BEAM_GONE, COMBO_OPEN };
    const struct {
        const char* name;
        SkillOpponent against;
        Action action;
        bool counted;
        uint8_t hits; // landed by the beams
    } rows[] = {
        {"nothing caught", OPPONENT_NONE, NOTHING, false, 0},
        {"catching shot gone", OPPONENT_STANDING, SHOT_GONE, false, 0},
        {"caught", OPPONENT_STANDING, NOTHING, true, 14},
        {"partner gone in the passes", OPPONENT_STANDING, PARTNER_GONE, false, 0},
        {"hold lost in the passes", OPPONENT_STANDING, HOLD_LOST, false, 0},
        {"main beam gone after 3 hits", OPPONENT_STANDING, BEAM_GONE, true, 3},
        {"combo at 10 when the beams fire", OPPONENT_STANDING, COMBO_OPEN, true, 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 40);
        const float hp = t ? t->hp : 0;
        CkldVector3 partnerAt, catchFrom, catchAim;
        bool partnerSeen = false, protectedLater = true, keysAfterPasses = true, heavyHitSeen = false;
        uint8_t deepest = 0, hits = 0, combo = 0;
        float seconds = 0, waitFrom = -1, keysFrom = -1, beamsAt = -1;
        eachFrame = [&] {
            seconds += kFrame;
            deepest = std::max(deepest, f->skillPhase);
            CChara* p = f->children[0];
            if (p && !partnerSeen) {
                partnerSeen = true;
                partnerAt = p->position - f->position;
                // The passes' motions on animations of their own, as a real partner has them.
                p->motionTable[70] = 12;
                p->motionTable[73] = 14;
            }
            if (waitFrom < 0 && f->skillPhase == 1) {
                // The frame it fired on (the partner turns no more).
                waitFrom = seconds;
                catchFrom = *AttachPoint(p, 0);
                catchAim = AimedDirection(p, catchFrom, 45);
            }
            if (f->skillPhase >= 3 && f->skillPhase < 8 && f->owner)
                protectedLater = protectedLater && f->state == CHARA_PROTECTED_SKILL;
            if (f->skillPhase == 6 && (f->shots[0] || f->shots[1]) && f->phaseTimer > 0)
                keysAfterPasses = false;
            if (keysFrom < 0 && f->skillPhase == 7) keysFrom = seconds;
            if (beamsAt < 0 && f->skillPhase == 8) {
                beamsAt = seconds;
                if (r.action == COMBO_OPEN) {
                    f->hitCount = 10;
                    f->hitCountTime = 1.2f;
                }
                combo = f->hitCount;
            }
            if (f->skillPhase == 8 && f->shots[0] && f->hitCount > combo) {
                ++hits;
                if (r.action == BEAM_GONE && hits == 3 && f->shots[0]) f->shots[0]->Destroy();
            }
            combo = f->hitCount;
            if (t && t->hp < hp) heavyHitSeen = true;
            // Alone, the catching shot kept in the air at the partner's hand (the stage's walls
            // would end it first).
            if (!t && f->skillPhase == 1 && f->shots[0]) f->shots[0]->position = catchFrom;
            if (r.action == SHOT_GONE && f->skillPhase == 1 && !f->owner && f->shots[0])
                f->shots[0]->Destroy();
            if (f->skillPhase == 5 && r.action == PARTNER_GONE) f->RemoveChildren(1, 1);
            if (f->skillPhase == 5 && r.action == HOLD_LOST) BreakHold(f);
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 30);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_TRUE(partnerSeen);
        EXPECT_LT((partnerAt - TurnedByFacing(f, CkldVector3::Make(10, 0, 0))).Length(), 0.05f);
        EXPECT_EQ(f->children[0], nullptr) << "the partner removed";
        EXPECT_EQ(sent.Count(SENT_REMOVE_CHILDREN), 1u);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], r.counted ? 1u : 0u);
        EXPECT_EQ(f->owner.Get(), nullptr);
        const std::vector<SentEvent> catching = Shots(33);
        ASSERT_EQ(catching.size(), 1u);
        EXPECT_LT((catching[0].position - catchFrom).Length(), 0.3f) << "from the partner's hand";
        EXPECT_LT((catching[0].direction.Normalized() - catchAim).Length(), 0.02f);
        EXPECT_EQ(catching[0].target, t ? t->GetFighterIndex() : 0xFF);
        EXPECT_EQ(CountBy(f, SENT_VOICE, 34), 1u);
        if (!t) {
            EXPECT_EQ(deepest, 1);
            EXPECT_NEAR(run.seconds - waitFrom, 3.0f, 2 * kFrame) << "given up 3 s after the shot";
            EXPECT_EQ(sent.Count(SENT_SHOT_DESTROY), 1u);
            EXPECT_EQ(CleanEnd(f), "");
            continue;
        }
        if (r.action == SHOT_GONE) {
            EXPECT_EQ(deepest, 1);
            EXPECT_LT(run.seconds - waitFrom, 3 * kFrame);
            continue;
        }
        ASSERT_GE(deepest, 5);
        EXPECT_TRUE(protectedLater) << "out of reach from the closing in on";
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_NE(t->state, CHARA_HELD);
        EXPECT_EQ(Shots(46).size(), r.action == NOTHING || r.action >= BEAM_GONE ? 2u : 1u);
        EXPECT_EQ(CountOf(run.effects, 199), 1u) << "the second circle in the passes";
        if (!r.counted) {
            EXPECT_EQ(t->hp, hp);
            EXPECT_EQ(Shots(131).size(), 0u);
            continue;
        }
        EXPECT_TRUE(keysAfterPasses) << "the keyed camera waits for both passes";
        EXPECT_NEAR(beamsAt - keysFrom, 1.5f, 2 * kFrame);
        EXPECT_EQ(Shots(47).size(), 1u);
        EXPECT_EQ(Shots(48).size(), f->bitCount);
        EXPECT_EQ(hits, r.hits);
        EXPECT_GE(CountOf(run.effects, 10), r.hits) << "a blast on each hit";
        EXPECT_EQ(Shots(131).size(), r.action == BEAM_GONE ? 0u : 1u);
        EXPECT_TRUE(heavyHitSeen) << "the heavy hit";
        EXPECT_EQ(CountOf(run.effects, 185), 3u)
            << "the partner's power, and on the fighter as each pass arrives";
        for (uint8_t line = 31; line <= 36; ++line)
            EXPECT_EQ(CountBy(f, SENT_VOICE, line), 1u) << int(line);
        for (CShot* s : f->shots)
            EXPECT_EQ(s, nullptr) << "the beams ended";
        for (uint8_t k = 0; k < f->bitCount; ++k)
            EXPECT_EQ(f->bits[k].type, 2) << "bit " << int(k) << " sent home";
        EXPECT_EQ(CleanEnd(f), "");
    }
}
