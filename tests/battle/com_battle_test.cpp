// Computer fighters on a sample stage: closing in on a fighter and attacking it, meeting
// incoming shots, fighting each other and a scripted player to a knock-out, and the same fight
// again for the same seed.
#include "battle/com_chara.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "fighter/player_chara.h"
#include "platform/sys/sys.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/com_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {
const uint32_t kFrameMs = 17;
const uint32_t kFramesPerSecond = 1000 / kFrameMs;
// The damage rule that takes a hit four times over, which keeps a sample fight to a minute or
// two (at 1.0 it takes several).
const uint8_t kHeavyDamage = 0;

float Distance(const CChara* a, const CChara* b) {
    return (a->position - b->position).Length();
}

bool KnockedOut(const CChara* f) {
    return f->hp <= 0 || f->state == CHARA_DOWN;
}

class ComBattleTest : public BattleFixture {
  protected:
    void SetUp() override {
        BattleFixture::SetUp();
        ASSERT_TRUE(UseStage(0));
    }
    // Steps until a fighter is knocked out or the seconds run out: the frames it took, or 0.
    // Every fighter must stay sound every frame.
    uint32_t FightToKnockout(uint32_t seconds) {
        for (uint32_t k = 1; k <= seconds * kFramesPerSecond; ++k) {
            Step(kFrameMs);
            for (uint8_t i = 0; i < count; ++i) {
                const std::string v = Violations(fighters[i]);
                if (!v.empty()) {
                    ADD_FAILURE() << "fighter " << int(i) << " at frame " << k << ": " << v;
                    return 0;
                }
                if (KnockedOut(fighters[i])) return k;
            }
        }
        return 0;
    }
    CComChara* Computer(uint8_t slot, uint32_t level, uint32_t character, uint8_t damage = 5) {
        CComChara* f = AddComputer(character, slot, slot, level);
        if (f) f->InitLevel(level, 0, damage, 1, 1, 0, 0, 0);
        return f;
    }
};

TEST_F(ComBattleTest, ClosesInOnAStandingFighterAndAttacksIt) {
    CComChara* com = Computer(0, 4, 2);
    CPlayerChara* standing = AddFighter(1, 1, 1);
    ASSERT_TRUE(com && standing);
    SetPersonality(com, ComPersonality::P3); // a rusher
    const float start = Distance(com, standing);
    float nearest = start;
    bool attacked = false, hurt = false;
    for (uint32_t k = 0; k < 20 * kFramesPerSecond && !(attacked && hurt); ++k) {
        Step(kFrameMs);
        ASSERT_EQ(Violations(com), "") << k;
        nearest = std::fmin(nearest, Distance(com, standing));
        attacked = attacked || (com->IsTargetNear() && (com->state == CHARA_MELEE || com->state == CHARA_BANISH_MOVE));
        hurt = hurt || standing->hp < standing->maxHp;
    }
    EXPECT_EQ(com->target.Get(), standing);
    EXPECT_LT(nearest, 40.0f);
    EXPECT_TRUE(attacked);
    EXPECT_TRUE(hurt);
}
TEST_F(ComBattleTest, MeetsAnIncomingShotAsItsLevelAndTheShotAllow) {
    enum Response { DEFENCE_SKILL, GUARD, ESCAPE, SIDE };
    struct Case {
        const char* name;
        uint32_t level;
        bool skill; // a skill against shots ready
        uint8_t shotType;
        std::vector<int> rolls; // the set's roll, the defence skill's (from level 1), the evasion's
        Response response;
    };
    // Shot type 0 is the sample fighters' own (attack level 0, which a guard meets); type 1 has
    // attack level 2.
    const Case cases[] = {
        {"level 4, a defence skill ready", 4, true, 1, {50, 0}, DEFENCE_SKILL},
        {"level 4, a weak shot: guard", 4, false, 0, {50, 0, 80}, GUARD},
        {"level 4, a strong shot: escape", 4, false, 1, {50, 0, 10}, ESCAPE},
        {"level 4, a strong shot: aside", 4, false, 1, {50, 0, 40}, SIDE},
        {"level 0 never uses the skill: guard on roll 0", 0, true, 0, {50, 0}, GUARD},
        {"level 0, roll 1: escape", 0, false, 0, {50, 1}, ESCAPE},
        {"level 0, roll 30: aside", 0, false, 0, {50, 30}, SIDE},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(UseStage(0));
        CComChara* com = Computer(0, c.level, 2);
        CPlayerChara* shooter = AddFighter(1, 1, 1);
        ASSERT_TRUE(com && shooter) << c.name;
        SetPersonality(com, ComPersonality::P1); // notices shots 100 units off
        // Face to face 200 apart, above the pillars.
        com->position = CkldVector3::Make(0, 40, 100);
        com->facing = CkldVector3();
        shooter->position = CkldVector3::Make(0, 40, -100);
        shooter->facing = CkldVector3::Make(0, 180, 0);
        shooter->SetTarget(com);
        com->action = COM_IDLE;
        if (c.skill) {
            com->skillTableA[0] = tag_KLDSKILLSLOT{30, 0, 2, 1000, 0, 0};
            com->skillGauges[0] = 1.0f;
        }
        CkldVector3 muzzle;
        shooter->GetBodySphereCentre(&muzzle);
        const CkldVector3 toward = CkldVector3::Make(0, 0, 1);
        CShot* shot = CreateShot(&muzzle, &toward, 0, c.shotType, shooter, com, 0xFFFF);
        ASSERT_NE(shot, nullptr) << c.name;
        const uint16_t serial = shot->serial;
        // No decision until the shot is noticed; then one, with the rolls of the case.
        bool decided = false;
        for (uint32_t k = 0; k < 3 * kFramesPerSecond && !decided; ++k) {
            com->thinkTimer = 10;
            if (FindIncomingShot(com, com->shotAlertDistance)) {
                com->thinkTimer = 0;
                ComRolls rolls(c.rolls);
                Step(kFrameMs);
                EXPECT_EQ(rolls.Used(), c.rolls.size()) << c.name;
                decided = true;
            } else {
                Step(kFrameMs);
            }
        }
        ASSERT_TRUE(decided) << c.name;
        const CkldVector3 at = com->position;
        const float mp = com->mp;
        switch (c.response) {
        case DEFENCE_SKILL:
            EXPECT_EQ(com->state, CHARA_SKILL) << c.name;
            EXPECT_EQ(com->stats.counters[STAT_SKILL_A0], 1u) << c.name;
            break;
        case GUARD:
            EXPECT_EQ(com->action, COM_GUARD) << c.name;
            EXPECT_EQ(com->state, CHARA_GUARD) << c.name;
            break;
        case ESCAPE:
            EXPECT_EQ(com->action, COM_DASH_ESCAPE) << c.name;
            break;
        case SIDE:
            EXPECT_TRUE(com->action == COM_DASH_270 || com->action == COM_STRAFE_270) << c.name << ": "
                                                                                       << com->action;
            break;
        }
        // Then the answer plays out (no further decision meanwhile).
        bool guardedTillItCame = true;
        for (uint32_t k = 0; k < kFramesPerSecond; ++k) {
            com->thinkTimer = 10;
            if (FindShotBySerial(serial)) guardedTillItCame = guardedTillItCame && com->state == CHARA_GUARD;
            Step(kFrameMs);
        }
        const CkldVector3 moved = com->position - at;
        if (c.response == GUARD) {
            // Held until the shot came, which it kept off, paid for by the second.
            EXPECT_TRUE(guardedTillItCame) << c.name;
            EXPECT_EQ(com->hp, float(com->maxHp)) << c.name;
            EXPECT_LT(com->mp, mp) << c.name;
            EXPECT_EQ(FindShotBySerial(serial), nullptr) << c.name << ": the shot has arrived";
        }
        if (c.response == ESCAPE) {
            EXPECT_GT(moved.z, 1.0f) << c.name << ": away from the shot";
        }
        if (c.response == SIDE) {
            EXPECT_GT(std::fabs(moved.x), 1.0f) << c.name << ": to the side";
        }
        EndBattle();
    }
}
TEST_F(ComBattleTest, ComputersOfEveryLevelFightEachOtherToAKnockout) {
    struct Case {
        uint32_t levelA, levelB, seed;
    };
    // The passive level only idles: its opponent brings it down.
    const Case cases[] = {{0, 4, 3}, {1, 4, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 2}, {5, 4, 3}};
    for (const Case& c : cases) {
        ASSERT_TRUE(UseStage(0));
        SysSrand(c.seed);
        ASSERT_NE(Computer(0, c.levelA, 2, kHeavyDamage), nullptr);
        ASSERT_NE(Computer(1, c.levelB, 3, kHeavyDamage), nullptr);
        const std::string row = "levels " + std::to_string(c.levelA) + " and " + std::to_string(c.levelB);
        EXPECT_GT(FightToKnockout(180), 0u) << row;
        // Exactly one is down; the other still stands. The two lowest levels lose to level 4.
        EXPECT_NE(KnockedOut(fighters[0]), KnockedOut(fighters[1])) << row;
        if (c.levelA < 2) {
            EXPECT_TRUE(KnockedOut(fighters[0])) << row;
        }
        if (c.levelA == COM_PASSIVE_LEVEL) {
            EXPECT_TRUE(KnockedOut(fighters[0])) << row;
            EXPECT_EQ(fighters[0]->stats.counters[STAT_DAMAGE_DEALT], 0u) << row;
        }
        EndBattle();
    }
}

// A player's fighter driven by a script, as a pad would drive it: it runs in from afar, fires
// whenever it can once in range and backs off when the computer comes close.
class ComVersusScriptTest : public ComBattleTest {
  protected:
    void Script(CChara* f) {
        CChara* foe = fighters[0];
        const float dt = 0.001f * kFrameMs;
        if (f->hitStopTime > 0) {
            f->hitStopTime -= dt;
            return;
        }
        f->SetTarget(foe);
        f->FindNearTarget(&foe, 1);
        if (!f->IsBusy()) {
            const float d = Distance(f, foe);
            if (d > 200)
                f->MoveInDirection(nullptr, 0, 1, 0);
            else if (!f->StartShot(0) && d < 60)
                f->MoveInDirection(nullptr, 180, 1, 0);
        }
        f->RunState(nullptr, fighters, count);
        f->UpdateStatus();
        f->UpdateAnimRate();
        f->UpdateAimVector();
        f->UpdateAimBoneAngle();
    }
};

TEST_F(ComVersusScriptTest, ComputersOfEveryLevelFightAScriptedPlayerToAResult) {
    auto computerControl = control;
    control = [this, computerControl](CChara* f, uint8_t slot) {
        if (computer[slot])
            computerControl(f, slot);
        else
            Script(f);
    };
    float taken[COM_PASSIVE_LEVEL + 1] = {};
    for (uint32_t level = 0; level <= COM_PASSIVE_LEVEL; ++level) {
        ASSERT_TRUE(UseStage(0));
        SysSrand(11);
        CComChara* com = Computer(0, level, 2, kHeavyDamage);
        CPlayerChara* player = AddFighter(1, 1, 1);
        ASSERT_TRUE(com && player);
        player->ApplyBattleRules(0, kHeavyDamage, 1, 1, 0, 0, 0, 0);
        const uint32_t frames = FightToKnockout(180);
        EXPECT_GT(frames, 0u) << "level " << level;
        EXPECT_GT(player->stats.counters[STAT_DAMAGE_DEALT], 0u) << "level " << level;
        taken[level] = player->maxHp - player->hp;
        EndBattle();
    }
    // The passive computer never fights back; the hardest one hurts more than the easiest.
    EXPECT_EQ(taken[COM_PASSIVE_LEVEL], 0.0f);
    EXPECT_GT(taken[4], taken[0]);
}

TEST_F(ComBattleTest, TheSameSeedGivesTheSameFight) {
    // Every 10th frame of 40 seconds: where each fighter is, its HP, state and action.
    auto fight = [this](uint32_t seed) {
        EndBattle();
        EXPECT_TRUE(UseStage(0));
        SysSrand(seed);
        Computer(0, 4, 2);
        Computer(1, 3, 3);
        std::vector<float> trace;
        for (uint32_t k = 0; k < 40 * kFramesPerSecond; ++k) {
            Step(kFrameMs);
            if (k % 10) continue;
            for (uint8_t i = 0; i < 2; ++i) {
                const CComChara* f = static_cast<CComChara*>(fighters[i]);
                trace.insert(trace.end(), {f->position.x, f->position.y, f->position.z, f->facing.y, f->hp, f->mp,
                                           float(f->state), float(f->action)});
            }
        }
        return trace;
    };
    const std::vector<float> first = fight(5), again = fight(5), other = fight(6);
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], again[i]) << "sample " << i / 16 << " value " << i % 16;
    EXPECT_NE(first, other);
}
} // namespace
