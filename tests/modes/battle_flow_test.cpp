// The shared battle frame and the frame after the battle on the sample data: a routine that
// takes the fighters of the other teams gets only those, in the battle and after it.
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "modes/battle_flow.h"
#include "tests/support/skill_battle.h"

#include <gtest/gtest.h>

namespace {
const uint32_t kHopsin = 4;
const uint8_t kScatterShot = 44;

class BattleFlow : public SkillBattle {
  protected:
    void SetUp() override {
        SkillBattle::SetUp();
        Current = this;
    }
    void TearDown() override {
        Current = nullptr;
        SkillBattle::TearDown();
    }
    static uint8_t Role(uint8_t slot) { return Current->fighters[slot] ? ROLE_HUMAN : ROLE_OUT; }
    static CBattleCamera* Camera(uint8_t slot) { return &Current->cameras[slot]; }
    CBattleRoster Roster() { return CBattleRoster{fighters, count, stage, Role, Camera, nullptr}; }

    static BattleFlow* Current;
};
BattleFlow* BattleFlow::Current = nullptr;
} // namespace

// Hopsin's bit barrage ends in shots scattered at the fighters of the other teams: in a team
// battle none of them is aimed at its team-mate, whether the barrage runs in the battle frame
// or finishes after the battle is decided.
TEST_F(BattleFlow, TheScatteredShotsSpareTheTeamMate) {
    for (bool after : {false, true}) {
        SCOPED_TRACE(after ? "after the battle" : "in the battle");
        NewBattle();
        CPlayerChara* f = AddSkillUser(kHopsin);
        CPlayerChara* mate = AddFighter(0, 1, 0);
        CPlayerChara* foe = AddFighter(1, 2, 1);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(mate, nullptr);
        ASSERT_NE(foe, nullptr);
        f->SetTarget(foe);
        ASSERT_EQ(f->skillTableB[0].routineId, 38);
        ASSERT_EQ(f->StartSkillB(0), 1u);
        sent.Clear();
        const CBattleRoster r = Roster();
        for (int k = 0; k < 1000 && f->state == CHARA_SKILL; ++k) {
            SetFrameTime(17);
            if (after)
                StepAfterBattleWorld(r, false, 0);
            else
                StepBattleWorld(r);
        }
        EXPECT_NE(f->state, CHARA_SKILL);
        size_t scattered = 0;
        for (const SentEvent& e : ShotsBy(f, kScatterShot)) {
            ++scattered;
            EXPECT_EQ(e.target, foe->GetFighterIndex());
        }
        EXPECT_EQ(scattered, 25u);
    }
}
