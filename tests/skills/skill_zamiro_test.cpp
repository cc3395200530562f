// Zamiro's skills in a battle on the sample data: the shared opening and its one-in-ten failed
// variant (by the generator's first draw), the companion's stream, the shots at and after the
// motion's end, the rise over the world-aligned ring and the return to the ground, and the
// final skill caught and missed.
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "platform/sys/sys.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
const uint32_t kZamiro = 18;

using ZamiroSkills = CharacterSkills<kZamiro>;
} // namespace

// The three openings fail into the lone shot when the generator's draw on their first frame
// is a multiple of ten: motion entry 67, the opening's effect released with voice 23, the lone
// shot and nothing of the skill's own, no count; otherwise the skill's own shot and its count.
TEST_F(ZamiroSkills, OpeningsFailOneTimeInTen) {
    const struct {
        const char* name;
        uint8_t slot;
        uint16_t effect;
        uint8_t shot;
        uint8_t counter;
    } rows[] = {
        {"companion", 0, 243, 62, SKILL_DONE_FIRST},
        {"shot at the motion's end", 1, 245, 64, SKILL_DONE_SECOND},
        {"shot a second later", 2, 248, 65, SKILL_DONE_THIRD},
    };
    for (const auto& r : rows) {
        size_t failed = 0, succeeded = 0;
        for (uint32_t seed = 1; seed <= 24 && (failed == 0 || succeeded == 0); ++seed) {
            SCOPED_TRACE(std::string(r.name) + ", seed " + std::to_string(seed));
            Begin(OPPONENT_STANDING);
            SysSrand(seed);
            const SkillRun run = RunSkill(f, {0, r.slot, 0}, 16);
            ASSERT_TRUE(run.ended);
            EXPECT_EQ(CountOf(run.effects, r.effect), 1u);
            if (f->skillId == 45) {
                ++failed;
                EXPECT_EQ(run.shots, std::vector<uint8_t>{61});
                EXPECT_EQ(sent.Count(SENT_VOICE, 23), 1u);
                EXPECT_EQ(f->stats.counters[r.counter], 0u);
            } else {
                ++succeeded;
                ASSERT_FALSE(run.shots.empty());
                EXPECT_EQ(run.shots[0], r.shot);
                EXPECT_EQ(std::count(run.shots.begin(), run.shots.end(), 61), 0);
                EXPECT_EQ(f->stats.counters[r.counter], 1u);
            }
            EXPECT_EQ(CleanEnd(f), "");
        }
        EXPECT_GT(failed, 0u) << r.name;
        EXPECT_GT(succeeded, 0u) << r.name;
    }
}

// The rise: twelve ring shots about the head's vertical line on the world's headings 45, 75...
// whatever way the fighter faces, pointing inward; back on its starting height at the end.
TEST_F(ZamiroSkills, RiseOverTheRing) {
    for (float yaw : {0.0f, 70.0f}) {
        SCOPED_TRACE(yaw);
        Begin(OPPONENT_STANDING);
        f->facing.y = yaw;
        const float startY = f->position.y;
        float highest = startY;
        eachFrame = [&] { highest = std::max(highest, f->position.y); };
        const SkillRun run = RunSkill(f, {1, 0, 0}, 20);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = ShotsBy(f);
        ASSERT_EQ(shots.size(), 13u);
        EXPECT_EQ(shots[0].codes[0], 66);
        for (size_t k = 1; k <= 12; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(shots[k].codes[0], 67);
            const CkldVector3 out = -shots[k].direction;
            const float heading = std::atan2(-out.x, -out.z) * 57.29578f;
            float expected = 15 + 30 * float(k);
            while (expected > 180)
                expected -= 360;
            float diff = std::fabs(heading - expected);
            if (diff > 180) diff = 360 - diff;
            EXPECT_LT(diff, 0.1f);
        }
        EXPECT_NEAR(highest - startY, 26.5f, 0.6f);
        EXPECT_NEAR(f->position.y, startY, 0.6f);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The final skill: caught, the fighter hovers 30 above the catch, which fades and sinks and is
// then hit for real; missed, it ends with the shot or after 3 s; only the full run counts.
TEST_F(ZamiroSkills, FinalSkill) {
    for (SkillOpponent against : {OPPONENT_STANDING, OPPONENT_NONE}) {
        SCOPED_TRACE(int(against));
        Begin(against);
        if (t) PlaceAhead(f, t, 30);
        const float hp = t ? t->hp : 0;
        uint8_t deepest = 0;
        float gap = 0, lowestAlpha = 1;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            if (t && f->owner && f->skillPhase == 4) gap = f->position.y - t->position.y;
            if (t && f->owner) lowestAlpha = std::min(lowestAlpha, t->alpha);
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 30);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(CountOf(run.effects, 32), 1u) << "the flash when the stage is dark";
        EXPECT_EQ(f->owner.Get(), nullptr);
        if (!t) {
            EXPECT_EQ(deepest, 1);
            EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 0u);
            continue;
        }
        EXPECT_EQ(deepest, 6);
        EXPECT_NEAR(gap, 30, 0.2f);
        EXPECT_EQ(lowestAlpha, 0);
        EXPECT_LT(t->hp, hp);
        EXPECT_EQ(run.shots.back(), 131);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}
