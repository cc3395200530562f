// Ownerless attack objects scattered over a stage before the battle: how many by the setting,
// kept 65 apart from the fighters and each other, inside the stage and off its mesh, their
// messages flushed in batches, and stages with no room left.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"
#include "platform/sys/sys.h"
#include "tests/support/collision_stage.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
struct Created {
    CkldVector3 position;
    uint8_t type;
    CChara* owner;
    CChara* target;
};
std::vector<Created> Shots;
std::vector<size_t> FlushedAfter; // shots created when each flush came

struct Scatter : ::testing::Test {
    FighterKit kit;
    CChara* f[2] = {};
    CollisionStage stage{V(400, 150, 400)};
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f[0] = kit.Fighter(1, 0);
        f[1] = kit.Fighter(2, 1);
        f[0]->position = V(-100, 0, 0);
        f[1]->position = V(100, 0, 0);
        stage.AddFloor(-150);
        stage.AddPillar(V(-30, -150, -30), V(30, -60, 30));
        ASSERT_EQ(InitShots(), 1);
        Shots.clear();
        FlushedAfter.clear();
        CNetSenderHooks h{};
        h.shotCreate = [](const CkldVector3* p, const CkldVector3*, float, uint8_t type, CChara* owner,
                          CChara* target, uint16_t) {
            Shots.push_back({*p, type, owner, target});
        };
        h.flushBroadcast = [] { FlushedAfter.push_back(Shots.size()); };
        SetNetSenderHooks(&h);
        SysSrand(3);
    }
    void TearDown() override {
        SetNetSenderHooks(nullptr);
        ReleaseShots();
    }
};
} // namespace

TEST_F(Scatter, TheSettingGivesTheNumberAndEachKeepsItsDistance) {
    const struct {
        uint8_t setting;
        size_t objects;
    } rows[] = {{0, 0}, {1, 10}, {2, 15}, {3, 20}, {4, 30}};
    for (const auto& r : rows) {
        ClearShots();
        Shots.clear();
        ScatterStageShots(stage.Get(), f, 2, r.setting, 144);
        ASSERT_EQ(Shots.size(), r.objects) << int(r.setting);
        for (size_t i = 0; i < Shots.size(); ++i) {
            const Created& s = Shots[i];
            EXPECT_TRUE(s.type == 144 || s.type == 145) << i;
            EXPECT_EQ(s.owner, nullptr);
            EXPECT_EQ(s.target, f[0]);
            // Inside the box by the spacing, clear of the pillar, apart from the fighters and the others.
            EXPECT_LE(std::fabs(s.position.x), 400 - 65 + 1e-3f);
            EXPECT_LE(std::fabs(s.position.y), 150 - 65 + 1e-3f);
            EXPECT_FALSE(std::fabs(s.position.x) < 30 && std::fabs(s.position.z) < 30 && s.position.y < -60)
                << i;
            for (CChara* x : f)
                EXPECT_GE((x->position - s.position).Length(), 65) << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_GE((Shots[j].position - s.position).Length(), 65) << i << " and " << j;
        }
    }
    // The mission pair of types.
    ClearShots();
    Shots.clear();
    ScatterStageShots(stage.Get(), f, 2, 1, 146);
    for (const Created& s : Shots)
        EXPECT_TRUE(s.type == 146 || s.type == 147);
}

TEST_F(Scatter, SettingZeroDrawsNothingAtAll) {
    SysSrand(11);
    const int first = SysRand();
    SysSrand(11);
    ScatterStageShots(stage.Get(), f, 2, 0, 144);
    EXPECT_EQ(SysRand(), first);
    EXPECT_TRUE(Shots.empty());
    EXPECT_TRUE(FlushedAfter.empty());
    // An unknown setting places nothing either.
    ScatterStageShots(stage.Get(), f, 2, 9, 144);
    EXPECT_TRUE(Shots.empty());
}

TEST_F(Scatter, MessagesGoOutEveryFivePointsTheFightersIncluded) {
    ScatterStageShots(stage.Get(), f, 2, 1, 144);
    ASSERT_EQ(Shots.size(), 10u);
    EXPECT_EQ(FlushedAfter, (std::vector<size_t>{3, 8}));
    // Empty fighter slots count for nothing; the first slot is still the target.
    Shots.clear();
    FlushedAfter.clear();
    CChara* slots[4] = {f[0], nullptr, nullptr, f[1]};
    ScatterStageShots(stage.Get(), slots, 4, 1, 144);
    EXPECT_EQ(FlushedAfter, (std::vector<size_t>{3, 8}));
}

TEST_F(Scatter, AStageWithoutRoomEndsTheScatter) {
    // 65 apart inside a box of 70: only one point fits, and the draw does not run forever.
    CollisionStage small(V(70, 70, 70));
    ScatterStageShots(small.Get(), nullptr, 0, 4, 144);
    EXPECT_EQ(Shots.size(), 1u);
    // A box too small to draw from does not divide by zero.
    Shots.clear();
    CollisionStage flat(V(0.3f, 0.3f, 0.3f));
    ScatterStageShots(flat.Get(), nullptr, 0, 1, 144);
    EXPECT_EQ(Shots.size(), 1u);
}

// A mission's full list of fighters and the largest scatter together hold more than 60 points.
TEST_F(Scatter, AFullMissionListAndTheLargestScatterFit) {
    CChara* list[32];
    for (int i = 0; i < 32; ++i)
        list[i] = f[i % 2];
    ScatterStageShots(stage.Get(), list, 32, 4, 146);
    EXPECT_EQ(Shots.size(), 30u);
}
