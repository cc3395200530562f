// The set-up of every shot type on the sample data: the effects that show it (which slot, which
// definition, looping, following, delayed), its one-shot effects and its trail; the strength
// rules; the summoned figures' model instances; the announcement of the set-up's direction.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "engine/graphics/resource_tables.h"
#include "fighter/player_chara.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/shot_kit.h"

#include <gtest/gtest.h>
#include <map>

namespace {
// Marks an empty effect slot in the rows. EffectNumberOf gives the same number for a slot without
// an effect, so the two can be compared directly.
const uint16_t N = 0xFFFF;

// One expected set-up, shared by all the types listed in it. A type belongs in exactly one row,
// which the test over the table checks by counting.
struct SetupRow {
    std::vector<uint8_t> types;
    // The definitions expected in the shot's effect slots 0, 1 and 2, in that order. The same
    // number twice means two separate instances of one definition, as in the row of type 28.
    uint16_t e1, e2, e3;
    // Effects started by the set-up but not held in a slot of the shot, so they can be found only
    // by counting the running effects.
    std::vector<uint16_t> once;
    // The number of trail points, or 0 for a shot whose trail count stays at zero.
    uint8_t trail;
};

// Per type, made with strength 0, no owner and no target.
const std::vector<SetupRow>& SetupRows() {
    static const std::vector<SetupRow> rows = {
        {{0, 2}, N, N, N, {}, 5},
        {{1, 3}, N, N, N, {}, 8},
        {{4, 105, 109}, 30, 29, N, {28}, 0},
        {{5, 94, 106, 107}, 66, 65, N, {28}, 0},
        {{6}, 70, N, N, {}, 0},
        {{7, 8, 9, 10}, N, N, N, {}, 3},
        {{11, 13, 14}, 80, N, N, {}, 0},
        {{12}, 81, N, N, {}, 0},
        {{15}, 84, 82, N, {28}, 0},
        {{16}, 92, 91, N, {}, 0},
        {{17, 18}, 109, N, N, {}, 0},
        {{19}, 111, N, N, {209}, 0},
        {{20}, 112, N, N, {35}, 0},
        {{21}, 115, N, N, {}, 0},
        {{22, 23, 110, 111}, 147, N, N, {148, 149, 38}, 0},
        {{24}, 147, N, N, {149, 38}, 0},
        {{25}, 150, N, N, {}, 0},
        {{26, 95}, 159, 157, N, {158}, 0},
        {{27}, 161, N, N, {}, 0},
        {{28, 29, 33}, 171, 171, N, {}, 0},
        {{30, 46}, 174, 174, N, {173}, 0},
        {{31}, 178, 178, N, {173}, 0},
        {{32}, 184, N, N, {173}, 0},
        {{34, 41, 42, 47}, 198, 197, N, {196}, 0},
        {{35, 43, 48}, 205, 205, N, {}, 0},
        {{36}, 186, 186, N, {173}, 0},
        {{37, 39, 45}, 193, N, N, {}, 0},
        {{38, 44}, 203, N, N, {}, 0},
        {{40, 49, 51}, N, N, N, {458}, 6},
        {{50}, N, N, N, {458}, 9},
        {{52, 53}, 215, N, N, {}, 0},
        {{54}, 219, 220, N, {}, 0},
        {{55}, 221, N, N, {220}, 0},
        {{56}, 227, 226, N, {}, 0},
        {{57}, 229, N, N, {230}, 0},
        {{58, 60}, 240, 240, N, {239}, 0},
        {{59}, 241, 241, N, {239}, 0},
        {{61}, N, N, N, {242}, 0},
        {{62, 66, 144, 145, 146, 147, 148}, N, N, N, {}, 0},
        {{63}, N, N, N, {244}, 0},
        {{64}, 246, 247, N, {}, 0},
        {{65}, 249, 250, N, {}, 0},
        {{67}, 252, N, N, {}, 0},
        {{68}, 256, N, N, {255}, 0},
        {{69, 70}, 263, N, N, {}, 0},
        {{71}, 266, 267, N, {230}, 0},
        {{72}, 272, 271, N, {273}, 0},
        {{73}, 275, 275, 275, {274}, 0},
        {{74}, N, N, N, {277}, 0},
        {{75, 76}, 284, N, N, {}, 0},
        {{77}, 286, N, N, {}, 0},
        {{78}, 287, N, N, {32}, 0},
        {{79}, 290, N, N, {}, 0},
        {{80, 81, 83, 85}, 297, N, N, {296}, 0},
        {{82}, 298, N, N, {}, 0},
        {{84}, 300, N, N, {}, 0},
        {{86, 88, 102, 104}, N, N, N, {}, 5},
        {{87, 103}, N, N, N, {}, 8},
        {{89}, N, N, N, {196, 327}, 9},
        {{90, 96}, 336, 335, N, {196}, 0},
        {{91}, 318, 337, 337, {}, 0},
        {{92}, 338, N, N, {327}, 0},
        {{93}, 342, N, N, {}, 0},
        {{97, 98, 99, 101}, 357, N, N, {358}, 0},
        {{100}, 369, N, N, {}, 0},
        {{108}, 401, 401, N, {}, 0},
        {{112, 113}, 147, N, N, {}, 0},
        {{114, 115, 116}, 159, N, N, {}, 12},
        {{117, 118}, 434, N, N, {}, 0},
        {{119, 120}, 435, 435, N, {}, 0},
        {{121, 122}, 436, N, N, {}, 0},
        {{123}, 439, 439, N, {}, 0},
        {{124}, 442, N, N, {}, 0},
        {{125, 128}, N, N, N, {448}, 0},
        {{126}, 451, 450, N, {452}, 0},
        {{127}, 453, 453, N, {}, 0},
        {{129}, 208, N, N, {}, 0},
        {{130}, 268, N, N, {}, 0},
        {{131}, 11, N, N, {}, 0},
        {{132}, 456, N, N, {}, 0},
        {{133}, 12, N, N, {}, 0},
        {{134}, 13, N, N, {}, 0},
        {{135}, 156, N, N, {}, 0},
        {{136}, 326, N, N, {196}, 0},
        {{137}, 328, N, N, {}, 0},
        {{138}, 307, N, N, {}, 0},
        {{139}, 415, N, N, {}, 0},
        {{140}, 393, N, N, {}, 0},
        {{141}, 394, N, N, {}, 0},
        {{142, 143}, 305, N, N, {}, 0},
    };
    return rows;
}

class ShotSetup : public BattleFixture {
  protected:
    // Makes a shot at height 10 with a unit direction along -z, so any other length found later
    // comes from the set-up. The serial 0xFFFF asks for an automatic one.
    static CShot* Make(uint8_t type, float strength, CChara* owner = nullptr, CChara* target = nullptr) {
        const CkldVector3 at = V(0, 10, 0), dir = V(0, 0, -1);
        return CreateShot(&at, &dir, strength, type, owner, target, 0xFFFF);
    }
};
} // namespace

TEST_F(ShotSetup, EveryTypeShowsItsEffectsAndTrail) {
    std::vector<uint32_t> seen(SHOT_TYPE_COUNT);
    for (const SetupRow& r : SetupRows())
        for (uint8_t type : r.types) {
            SCOPED_TRACE(int(type));
            ++seen[type];
            // Running effects per definition before the shot is made. The checks below compare
            // against this baseline, so they measure what this one set-up adds.
            std::map<uint16_t, uint32_t> before;
            for (uint16_t n : {r.e1, r.e2, r.e3})
                before[n] = CountEffectsOf(n);
            for (uint16_t n : r.once)
                before[n] = CountEffectsOf(n);
            CShot* s = Make(type, 0);
            ASSERT_NE(s, nullptr);
            const uint16_t slots[3] = {r.e1, r.e2, r.e3};
            // Adds up the expected new effects per definition, because one number can stand in
            // several slots. Type 73 has 275 in all three slots and 274 once, so the counts must
            // rise by 3 and by 1.
            std::map<uint16_t, uint32_t> more;
            for (uint32_t i = 0; i < 3; ++i) {
                EXPECT_EQ(EffectNumberOf(s->Effect(i)), slots[i]) << "E" << i + 1;
                // An empty slot adds nothing to the expected counts.
                if (slots[i] != N) ++more[slots[i]];
            }
            for (uint16_t n : r.once)
                ++more[n];
            for (const auto& [n, count] : more)
                EXPECT_EQ(CountEffectsOf(n), before[n] + count) << "effect " << n;
            EXPECT_EQ(s->trail.count, r.trail);
            if (r.trail) {
                ASSERT_NE(s->trail.points, nullptr);
                // The last point already lies at the shot's starting height of 10, so the trail is
                // filled to its end at creation and has no unset points.
                EXPECT_EQ(s->trail.points[r.trail - 1].y, 10.0f);
            }
            // Clearing the shots keeps the list from reaching its live limit over the whole table.
            // The effects are killed separately because the one-shot ones are not held by the
            // shot.
            ClearShots();
            KillAllEffects();
        }
    // A type left out of the table shows up here as 0 and one listed twice as 2, so adding a shot
    // type requires adding it to a row.
    for (uint32_t t = 0; t < SHOT_TYPE_COUNT; ++t)
        EXPECT_EQ(seen[t], 1u) << t;
}

// How each effect is held: a beam's start effect stays put, its moving one loops along; plain
// bursts neither loop nor follow; the second of a pair starts later; oriented effects face the
// direction.
TEST_F(ShotSetup, EffectsLoopFollowAndWaitAsSetUp) {
    CShot* beam = Make(5, 0);
    CEffectInstance* fixedStart = beam->Effect(0);
    CEffectInstance* moving = beam->Effect(1);
    EXPECT_TRUE(fixedStart->loop);
    EXPECT_EQ(fixedStart->followPosition, nullptr);
    EXPECT_TRUE(moving->loop);
    // The addresses are compared, not the coordinates: the effect is tied to the shot's own
    // position field and so moves with it.
    EXPECT_EQ(moving->followPosition, &beam->position);
    CShot* burst = Make(78, 0);
    EXPECT_FALSE(burst->Effect(0)->loop);
    EXPECT_EQ(burst->Effect(0)->followPosition, nullptr);
    // A negative time is a delay. The effect starts at -0.3 and reaches its beginning 0.3 seconds
    // later.
    EXPECT_FLOAT_EQ(burst->Effect(0)->GetTime(), -0.3f);
    CShot* drop = Make(20, 0);
    EXPECT_FALSE(drop->Effect(0)->loop);
    EXPECT_EQ(drop->Effect(0)->followPosition, &drop->position);
    CShot* pair = Make(28, 0);
    EXPECT_FLOAT_EQ(pair->Effect(0)->GetTime(), 0.0f);
    // Both slots hold definition 171, and the second instance runs 0.17 seconds behind the first.
    EXPECT_FLOAT_EQ(pair->Effect(1)->GetTime(), -0.17f);
    // The heading along -z comes out as 360 and not as the equivalent 0, so a change in how the
    // angle is wrapped would fail here.
    EXPECT_NEAR(pair->Effect(0)->GetDirection()->y, 360.0f, 1e-3f); // along -z
    CShot* triple = Make(73, 0);
    EXPECT_FLOAT_EQ(triple->Effect(2)->GetTime(), -0.66f);
}

// The strength: beam lengths, hits and time of the charged beams, the tiers of type 105, the
// aura at full strength, the other types' rules.
TEST_F(ShotSetup, StrengthRules) {
    // The hit counts of types 4, 15, 41 and 123 fit 6 + 6 * strength rounded down: 0.5 gives 9,
    // 0.999 gives 11 and 1 gives 12. Their lifetimes grow steadily too, while the length of types
    // 4 and 15 jumps at full strength. Type 105 instead goes by steps that begin at 0.2, 0.5 and
    // 0.8, so 0.19 falls to the lowest one.
    struct Row {
        uint8_t type;
        float strength, length, lifetime;
        uint8_t maxHits;
    } beams[] = {
        {4, 0.999f, 650, 1 + 2 * 0.999f, 11},
        {4, 1.0f, 1600, 3, 12},
        {41, 0.5f, 650, 2, 9},
        {15, 0.999f, 750, 1 + 0.999f, 11},
        {15, 1.0f, 1500, 2, 12},
        {105, 0.8f, 2800, 4, 18},
        {105, 0.5f, 2200, 3.5f, 15},
        {105, 0.2f, 1600, 3, 12},
        {105, 0.19f, 900, 1.5f, 6},
        {123, 1.0f, 0, 2, 12},
        {123, 0.5f, 0, 1.5f, 9},
    };
    for (const Row& r : beams) {
        SCOPED_TRACE(int(r.type));
        SCOPED_TRACE(r.strength);
        CShot* s = Make(r.type, r.strength);
        // A length of 0 in a row means that the length is not checked for that type.
        if (r.length > 0) {
            EXPECT_NEAR(s->direction.Length(), r.length, 1e-2f);
        }
        EXPECT_NEAR(s->param.lifetime, r.lifetime, 1e-5f);
        EXPECT_EQ(s->param.maxHits, r.maxHits);
    }
    // At full strength type 123 shows effect 440 in slot 0, where strength 0 gives 439.
    EXPECT_EQ(EffectNumberOf(Make(123, 1.0f)->Effect(0)), 440);

    for (uint8_t type : {1, 12, 38, 50, 59, 87, 103}) {
        SCOPED_TRACE(int(type));
        // This is a reference into the parameter table, read again after the full-strength shot is
        // made. The raised power must therefore sit in the shot's own copy, or the sums below
        // would not hold.
        const tag_KLDSHOTPARAM& row = *GetShotParam(type);
        CShot* full = Make(type, 1.0f);
        EXPECT_EQ(EffectNumberOf(full->Effect(2)), 314);
        EXPECT_EQ(full->param.power, row.power + (type == 87 ? 3 : 5));
        EXPECT_EQ(full->param.attackLevel, 4);
        // The bonus needs the full 1.0: at 0.99 slot 2 stays empty and the power is the table's.
        CShot* less = Make(type, 0.99f);
        EXPECT_EQ(less->Effect(2), nullptr);
        EXPECT_EQ(less->param.power, row.power);
    }
    CShot* long25 = Make(25, 1.0f);
    // Full strength swaps effect 150 for 151 and lengthens the lifetime by 3.4 to 5.2 seconds.
    EXPECT_EQ(EffectNumberOf(long25->Effect(0)), 151);
    EXPECT_FLOAT_EQ(long25->param.lifetime, 1.8f + 3.4f);
    CShot* burst = Make(115, 1.0f);
    EXPECT_EQ(burst->param.power, 60);
    EXPECT_EQ(burst->param.speed, 700.0f);
    EXPECT_EQ(Make(124, 1.0f)->trail.timer, 0.5f);
    EXPECT_EQ(Make(124, 0.5f)->trail.timer, 0.0f);
    CChara* owner = AddFighter(0, 0, 0);
    // The owner's power level counts as well as the strength: level 2 raises the 9 of type 102 to
    // 13, and without an owner it stays at 9.
    owner->powerLevel = 2;
    EXPECT_EQ(Make(102, 0, owner)->param.power, 9 + 4);
    EXPECT_EQ(Make(102, 0)->param.power, 9);
}

// A summoned figure takes a model instance of its skin only with an owner; the walking figure
// also gets its nine body points and its goal.
TEST_F(ShotSetup, FiguresTakeTheirModelInstances) {
    CChara* owner = AddFighter(0, 0, 0);
    CChara* target = AddFighter(1, 1, 1);
    struct Row {
        uint8_t type;
        uint16_t skin;
    } rows[] = {{61, 0}, {74, 1}, {125, 2}, {128, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.type));
        CShot* alone = Make(r.type, 0);
        // Without an owner the shot is still made, but it holds no model instance, so code that
        // uses drawId has to check for this value first.
        EXPECT_EQ(alone->param.drawId, SHOT_NO_INSTANCE);
        CShot* a = Make(r.type, 0, owner);
        CShot* b = Make(r.type, 0, owner, target);
        ASSERT_NE(a->param.drawId, SHOT_NO_INSTANCE);
        ASSERT_NE(b->param.drawId, SHOT_NO_INSTANCE);
        // Two figures alive at once must not share an instance, or they would be posed and freed
        // together.
        EXPECT_NE(a->param.drawId, b->param.drawId);
        CSkinMeshRecord* skin = GetSkin(r.skin);
        ASSERT_NE(skin, nullptr);
        EXPECT_TRUE(skin->GetInstance(a->param.drawId)->inUse);
        // The walking figure keeps its body points and goal in the trail's arrays, although its
        // trail count in the table above is 0. The goal is in angles[0]: 100 units along the
        // direction (0, 0, -1) without a target, and otherwise the target's position.
        if (r.type == 74) {
            ASSERT_NE(a->trail.points, nullptr);
            EXPECT_EQ(a->trail.angles[0].z, -100.0f); // ahead of it without a target
            EXPECT_EQ(b->trail.angles[0].x, target->position.x);
            EXPECT_EQ(alone->trail.points, nullptr);
            EXPECT_EQ(skin->GetInstance(a->param.drawId)->currentSet, 3u);
        }
        // Ended, the instances are free for the next figure.
        const uint16_t first = a->param.drawId;
        // The instance number has to be read before this call, since the shots made above are gone
        // after it.
        ClearShots();
        EXPECT_FALSE(skin->GetInstance(first)->inUse);
        CShot* again = Make(r.type, 0, owner);
        // The new figure gets the instance that the first owned one gave back, which shows that
        // ended figures do not use up the skin's instances.
        EXPECT_EQ(again->param.drawId, first);
        ClearShots();
    }
}

// The peers are told the direction the set-up left: a beam's at its full length.
TEST_F(ShotSetup, TheAnnouncementCarriesTheSetUpDirection) {
    Make(5, 0);
    Make(4, 1.0f);
    // The events come in the order in which the shots were made, so made[0] is the type 5 beam and
    // made[1] the charged type 4.
    const std::vector<SentEvent> made = sent.Of(SENT_SHOT_CREATE);
    ASSERT_EQ(made.size(), 2u);
    // The shot was given a direction of length 1, so -750 shows that the message is sent after the
    // set-up has scaled it. A peer takes this length as it comes and does not scale it again.
    EXPECT_NEAR(made[0].direction.z, -750.0f, 1e-3f);
    EXPECT_NEAR(made[1].direction.z, -1600.0f, 1e-3f);
    EXPECT_FLOAT_EQ(made[1].value, 1.0f);
}
