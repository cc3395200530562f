// The shots that strike with their effect's particles (types 67 and 123) on the sample data:
// the particles fly out along their paths and strike a fighter on them once the path has
// grown to it, then wait out the re-hit time; a fighter beside the paths, or a shot whose
// effect is gone, is never struck.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/shot_kit.h"

#include <gtest/gtest.h>

namespace {
class ParticleHits : public BattleFixture {
  protected:
    void SetUp() override {
        BattleFixture::SetUp();
        ASSERT_TRUE(UseStage(0));
        owner = AddFighter(0, 0, 0);
        victim = AddFighter(1, 1, 1);
        ASSERT_NE(owner, nullptr);
        ASSERT_NE(victim, nullptr);
    }
    // The victim stands with its body at the offset from the shot's start.
    void PlaceVictim(const CkldVector3& from, const CkldVector3& offset) {
        victim->position = from + offset - V(0, 4, 0);
        victim->displacement = V(0, 0, 0);
        victim->UpdatePose();
        victim->UpdatePose();
    }
    // The effects step and the shot tests the victim each frame, for at most `seconds`; the
    // seconds until the first hit, or -1.
    static float FirstHit(CShot* s, CChara* f, float seconds) {
        for (float t = 0.017f; t <= seconds; t += 0.017f) {
            SetFrameTime(17);
            UpdateEffects();
            if (s->HitChara(f)) return t;
        }
        return -1;
    }
    CPlayerChara* owner = nullptr;
    CPlayerChara* victim = nullptr;
};
} // namespace

TEST_F(ParticleHits, TheParticlesStrikeWhatLiesOnTheirPaths) {
    const struct {
        uint8_t type;
        float strength;
        uint16_t effect;
        uint8_t state; // by the shot's reaction: 67 blows away, 123 stuns
    } rows[] = {{67, 0, 252, CHARA_BLOWN_AWAY}, {123, 0, 439, CHARA_HIT_STUN}, {123, 1, 440, CHARA_HIT_STUN}};
    const CkldVector3 from = V(0, 30, 0), dir = V(0, 0, -1);
    for (const auto& r : rows) {
        SCOPED_TRACE(int(r.type));
        for (const float side : {0.0f, 60.0f}) {
            ClearShots();
            KillAllEffects();
            CShot* s = CreateShot(&from, &dir, r.strength, r.type, owner, victim, 0xFFFF);
            ASSERT_NE(s, nullptr);
            ASSERT_EQ(EffectNumberOf(s->Effect(0)), r.effect);
            victim->state = CHARA_FREE;
            victim->hp = victim->maxHp;
            PlaceVictim(from, V(side, 0, -60));
            const float hp = victim->hp;
            sent.Clear();
            const float at = FirstHit(s, victim, 1.2f);
            if (side != 0) {
                EXPECT_LT(at, 0) << "beside the paths";
                EXPECT_EQ(victim->hp, hp);
                continue;
            }
            // Half way out: the paths have grown to it by the middle of their window.
            EXPECT_GT(at, 0.2f);
            EXPECT_LT(at, 0.9f);
            const uint8_t k = victim->GetFighterIndex();
            EXPECT_EQ(s->hitCounts[k], 1);
            EXPECT_FLOAT_EQ(s->hitTimers[k], s->param.hitInterval);
            EXPECT_LT(victim->hp, hp);
            EXPECT_EQ(victim->state, r.state);
            EXPECT_EQ(sent.Count(SENT_EFFECT, s->param.hitEffect), 1u) << "its hit effect";
            // It waits out its re-hit time.
            EXPECT_EQ(s->HitChara(victim), 0u);
            s->hitTimers[k] = 0;
            EXPECT_EQ(s->HitChara(victim), 1u);
            EXPECT_EQ(s->hitCounts[k], 2);
            // Without its effect it strikes nothing.
            s->hitTimers[k] = 0;
            s->ReleaseEffect(0);
            EXPECT_EQ(s->HitChara(victim), 0u);
        }
    }
}
