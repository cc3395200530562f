// Two shots meeting: who clashes with whom, the power trade and what breaks, beams cutting each
// other back, the ring, markers worn down by beams and bursts, the network client's clash that
// only disables, and the pass over every pair.
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/shot_kit.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {
struct Clashes : ShotTest {
    CChara* red = nullptr;
    CChara* blue = nullptr;
    void SetUp() override {
        ShotTest::SetUp();
        red = FighterAt(-500, 0, 0, 0, 0);
        blue = FighterAt(500, 0, 0, 1, 1);
    }
    // Two shots closing on each other at the origin this frame.
    std::pair<CShot*, CShot*> Pair(uint8_t a, CChara* ownerA, uint8_t b, CChara* ownerB) {
        CShot* x = Make(a, V(-1.5f, 0, 0), V(1, 0, 0), 0, ownerA);
        CShot* y = Make(b, V(1.5f, 0, 0), V(-1, 0, 0), 0, ownerB);
        for (CShot* s : {x, y})
            if (s->param.radius <= 0.0f) s->param.radius = 5;
        x->step = V(2, 0, 0);
        y->step = V(-2, 0, 0);
        return {x, y};
    }
};
} // namespace

TEST_F(Clashes, PowerTradeAndWhatBreaks) {
    struct Row {
        const char* name;
        uint8_t a, b;
        bool sameOwner;
        uint32_t result;
        int16_t powerA, powerB; // left when the side survives
    } rows[] = {
        {"weaker breaks", 0, 22, false, CLASH_CONTACT | CLASH_THIS_DESTROYED, 0, 3},
        {"both break", 22, 110, false, CLASH_CONTACT | CLASH_THIS_DESTROYED | CLASH_OTHER_DESTROYED, 0, 0},
        {"a beam loses nothing", 4, 22, false, CLASH_CONTACT | CLASH_OTHER_DESTROYED, 12, 0},
        {"a ring loses nothing", 22, 32, false, CLASH_CONTACT | CLASH_THIS_DESTROYED, 0, 140},
        {"a burst loses nothing", 131, 0, false, CLASH_CONTACT | CLASH_OTHER_DESTROYED, 10, 0},
        {"a marker wears down", 144, 22, false, CLASH_CONTACT | CLASH_OTHER_DESTROYED, 110, 0},
        {"same owner", 0, 22, true, 0, 7, 10},
        {"an inert shot", 2, 22, false, 0, 6, 10},
        {"two markers", 144, 146, false, 0, 120, 20},
        {"two bursts", 131, 133, false, 0, 10, 120},
        {"two floor shots", 20, 20, false, 0, 60, 60},
        {"a drain field", 84, 22, false, 0, 0, 10},
        {"two rings", 32, 32, false, 0, 140, 140},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto [a, b] = Pair(r.a, red, r.b, r.sameOwner ? red : blue);
        const uint32_t result = a->ClashShot(b, 1);
        EXPECT_EQ(result, r.result);
        const std::vector<CShot*> live = LiveShots();
        const bool aLives = std::find(live.begin(), live.end(), a) != live.end();
        const bool bLives = std::find(live.begin(), live.end(), b) != live.end();
        EXPECT_EQ(aLives, !(result & CLASH_THIS_DESTROYED));
        EXPECT_EQ(bLives, !(result & CLASH_OTHER_DESTROYED));
        if (aLives) {
            EXPECT_EQ(a->param.power, r.powerA);
        }
        if (bLives) {
            EXPECT_EQ(b->param.power, r.powerB);
        }
        ClearShots();
    }
}

// A beam wears a marker down once per its re-hit interval; a burst only when it is as strong;
// a marker broken by a shot counts for that shot's target.
TEST_F(Clashes, MarkersAgainstBeamsAndBursts) {
    auto [marker, beam] = Pair(148, nullptr, 4, red); // 600 against 12 a time
    marker->target = blue;
    EXPECT_EQ(marker->ClashShot(beam, 1), CLASH_CONTACT);
    EXPECT_EQ(marker->param.power, 588);
    EXPECT_FLOAT_EQ(marker->param.lifetime, 0.2f);
    marker->ClashShot(beam, 1);
    EXPECT_EQ(marker->param.power, 588);
    marker->param.lifetime = 0;
    marker->ClashShot(beam, 1);
    EXPECT_EQ(marker->param.power, 576);
    ClearShots();

    auto [small, burst] = Pair(146, nullptr, 131, red); // 20 against a burst of 10
    EXPECT_EQ(small->ClashShot(burst, 1), CLASH_CONTACT);
    EXPECT_EQ(small->param.power, 20);
    burst->param.power = 20;
    EXPECT_EQ(burst->ClashShot(small, 1), CLASH_CONTACT | CLASH_OTHER_DESTROYED);
    ClearShots();

    auto [shot, last] = Pair(22, red, 146, nullptr);
    shot->target = blue;
    shot->param.power = 30;
    EXPECT_EQ(shot->ClashShot(last, 1), CLASH_CONTACT | CLASH_OTHER_DESTROYED);
    EXPECT_EQ(blue->stats.counters[2], 1u);
    EXPECT_EQ(LiveShotsOfType(129).size(), 1u); // the spent marker's burst
}

// On a network client nothing is destroyed: what breaks only loses its radius.
TEST_F(Clashes, AClientOnlyDisablesWhatBreaks) {
    auto [a, b] = Pair(22, red, 110, blue);
    EXPECT_EQ(a->ClashShot(b, 0), CLASH_CONTACT);
    EXPECT_EQ(LiveShots().size(), 2u);
    EXPECT_EQ(a->GetRadius(), 0.0f);
    EXPECT_EQ(b->GetRadius(), 0.0f);
    EXPECT_EQ(a->ClashShot(b, 0), 0u); // disabled shots clash no more
}

// Beams cut each other back: a level-10 beam wins and the other ends at its tip; two of one
// kind both end at their contact. Twin beams of one owner cut each other too.
TEST_F(Clashes, BeamsCutEachOtherBack) {
    struct Row {
        const char* name;
        uint8_t a, b;
        bool sameOwner;
    } rows[] = {{"level 10 against level 3", 5, 4, false},
                {"two of level 10", 5, 16, false},
                {"two of level 3", 4, 15, false},
                {"twin beams of one owner", 106, 107, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CShot* a = Make(r.a, V(0, 0, -50), V(0, 0, 1), 0, red);
        CShot* b = Make(r.b, V(-50, 0, 0), V(1, 0, 0), 0, r.sameOwner ? red : blue);
        a->step = V(0, 0, 100);
        b->step = V(100, 0, 0);
        const uint32_t result = a->ClashShot(b, 1);
        EXPECT_EQ(result, r.sameOwner ? 0u : uint32_t(CLASH_CONTACT));
        const CkldVector3 tipA = a->position + a->step, tipB = b->position + b->step;
        const bool aWins = a->param.attackLevel == 10 && b->param.attackLevel != 10;
        if (aWins) {
            EXPECT_EQ(tipA.z, 50.0f);
            EXPECT_NEAR((tipB - tipA).Length(), 0.0f, 1e-4f);
        } else {
            EXPECT_LT(tipA.z, 0.0f);
            EXPECT_LT(tipB.x, 0.0f);
            EXPECT_NEAR((tipA - tipB).Length(), 0.0f, 1e-3f);
        }
        EXPECT_EQ(a->param.power, GetShotParam(r.a)->power);
        ClearShots();
    }
}

// A ring clashes only with what passes through its disc, and cuts a beam there.
TEST_F(Clashes, TheRingCountsOnlyWhatPassesThroughIt) {
    CShot* ring = Make(32, V(0, 0, 0), V(0, 0, 1), 0, red);
    ring->param.radius = 20;
    ring->step = V(0, 0, 0);
    CShot* through = Make(22, V(0, 5, -3), V(0, 0, 1), 0, blue);
    through->step = V(0, 0, 6);
    CShot* alongside = Make(110, V(0, 5, -3), V(0, 0, 1), 0, blue);
    alongside->position.Set(0, 5, 3);
    alongside->step = V(0, 0, 1);
    EXPECT_EQ(ring->ClashShot(alongside, 1), 0u);
    EXPECT_EQ(ring->ClashShot(through, 1), CLASH_CONTACT | CLASH_OTHER_DESTROYED);
    CShot* beam = Make(4, V(5, 0, -30), V(0, 0, 1), 0, blue);
    beam->step = V(0, 0, 60);
    EXPECT_EQ(beam->ClashShot(ring, 1), CLASH_CONTACT);
    EXPECT_NEAR(beam->step.z, 30.0f, 0.5f);
}

// Every pair meets once a frame, and the pass goes on past shots that a clash destroyed.
TEST_F(Clashes, ThePairPassSurvivesWhatItDestroys) {
    std::vector<CShot*> shots;
    for (int i = 0; i < 6; ++i) {
        CShot* s = Make(i % 2 ? 22 : 110, V(float(i) * 0.5f, 0, 0), V(1, 0, 0), 0, i % 2 ? red : blue);
        s->step = V(0.1f, 0, 0);
        shots.push_back(s);
    }
    HitShotsOnShots(1);
    EXPECT_TRUE(LiveShots().empty());
    // Shots that cannot break each other all stay.
    for (int i = 0; i < 5; ++i)
        Make(4, V(0, float(i), 0), V(1, 0, 0), 0, i % 2 ? red : blue)->step = V(10, 0, 0);
    HitShotsOnShots(1);
    EXPECT_EQ(LiveShots().size(), 5u);
}
