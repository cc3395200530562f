// The shot types' rows checked against the category lists, the reach table and the list of
// reflectable types, and the regularities that hold across rows.
#include "battle/shot_effects.h"
#include "battle/shot_params.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {
// Holds the table of shot types against lists written out by hand, so a changed row must be
// changed here too. Range and Join let CategoryLists spell out each category's types compactly,
// and the first test uses it to prove that every type has one row and one category. The later
// tests look rows up by type without testing for null and so lean on that proof. Reach and
// reflection are asked of their own functions, over all 256 values a type byte can take.
std::vector<uint8_t> Range(uint8_t first, uint8_t last) {
    std::vector<uint8_t> out;
    // Both ends belong to the range, so 0 to 3 gives four types. The counter is wider than a byte
    // because a byte would wrap to 0 after 255 and never pass a last type of 255.
    for (uint32_t t = first; t <= last; ++t)
        out.push_back(uint8_t(t));
    return out;
}

// Keeps the parts in the order given. A part in braces is a list of types, so {40} adds the one
// type 40 and not forty entries.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The types of each category as the category list gives them.
std::map<uint8_t, std::vector<uint8_t>> CategoryLists() {
    // The lists must not overlap and must hold 149 types between them, 0 to 148; a new type has to
    // be added to exactly one.
    return {
        {0, {63}},
        {1, Join({Range(0, 3), {40}, Range(49, 51), {89}, Range(102, 104), Range(114, 116)})},
        {2, {4,  5,  15, 16, 26, 34, 35,  41,  42,  43,  47,  48,
             56, 72, 90, 94, 95, 96, 105, 106, 107, 108, 109, 126}},
        {3, Join({{6},
                  Range(11, 14),
                  Range(17, 25),
                  Range(27, 33),
                  Range(36, 39),
                  Range(44, 46),
                  Range(52, 55),
                  Range(57, 60),
                  {64, 65},
                  Range(67, 71),
                  {73},
                  Range(75, 77),
                  Range(80, 85),
                  {91, 92},
                  Range(97, 99),
                  {101},
                  Range(110, 113),
                  Range(117, 124),
                  {127}})},
        {4, Range(7, 10)},
        {5, Join({{78, 79, 93, 100}, Range(129, 143)})},
        {6, {62, 66}},
        {7, {61}},
        {8, {74}},
        {9, {125}},
        {10, {128}},
        {11, Range(86, 88)},
        {12, Range(144, 148)},
    };
}
} // namespace

TEST(ShotParamTable, EveryRowIsItsTypeInItsCategory) {
    std::set<uint32_t> seen;
    for (const auto& [category, types] : CategoryLists())
        for (uint8_t t : types) {
            SCOPED_TRACE(int(t));
            const tag_KLDSHOTPARAM* p = GetShotParam(t);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->type, t);
            EXPECT_EQ(p->category, category);
            // The insertion fails for a type listed twice. With no repeats, the total checked
            // below can only be right if no type is left out.
            EXPECT_TRUE(seen.insert(t).second);
        }
    EXPECT_EQ(seen.size(), size_t(SHOT_TYPE_COUNT));
    EXPECT_EQ(CategoryLists()[3].size(), 72u);
    // 149 is the first number past the table and 255 the highest a byte can hold; both answer
    // null.
    EXPECT_EQ(GetShotParam(149), nullptr);
    EXPECT_EQ(GetShotParam(255), nullptr);
}

TEST(ShotParamTable, ReachOfTheTypesThatHaveOne) {
    const std::map<float, std::vector<uint8_t>> reach = {
        {240, {7}},
        {288, {28}},
        {350, {6}},
        {360, {17}},
        {400, {4, 5}},
        {420, {80, 97}},
        {440, {52, 69}},
        {450, {0, 11, 37, 58}},
        {460, {22, 110, 117, 119, 121}},
        {520, {75}},
        {550, {102, 103}},
        {650, {49}},
        {660, {86, 87}},
        {1100, {3}},
    };
    // The table above is grouped by distance for reading; this turns it round to look up by type.
    std::map<uint32_t, float> expected;
    for (const auto& [r, types] : reach)
        for (uint8_t t : types)
            expected[t] = r;
    // Types without an entry must answer exactly 0, and so must the numbers past the table. The
    // count is asked first because indexing the map would add the missing type.
    for (uint32_t t = 0; t < 256; ++t)
        EXPECT_EQ(GetShotReach(uint8_t(t)), expected.count(t) ? expected[t] : 0.0f) << t;
}

TEST(ShotParamTable, ExactlyTheThirtyNineReflectableTypes) {
    const std::set<uint32_t> reflectable = {0,  1,  3,  7,  9,  11,  14,  17,  19,  22,  24,  25,  28,
                                            30, 31, 37, 38, 40, 44,  49,  50,  52,  55,  58,  63,  69,
                                            80, 86, 87, 97, 99, 102, 103, 110, 112, 113, 117, 119, 121};
    // A set swallows repeats, so this count guards the list itself against a number typed twice.
    ASSERT_EQ(reflectable.size(), 39u);
    for (uint32_t t = 0; t < 256; ++t)
        EXPECT_EQ(IsShotReflectable(uint8_t(t)), reflectable.count(t) ? 1u : 0u) << t;
}

// The inert twins share their flying type's drawing and never hit; blasts and markers carry
// the values their set-up and update build on.
TEST(ShotParamTable, TwinsBlastsAndMarkersFollowTheirPattern) {
    // Each pair is the flying type, then its inert twin. The twin is usually the next number, but
    // 0, 11, 37 and 58 have theirs two further on, so it cannot be worked out from the type.
    const uint8_t twins[][2] = {{0, 2},     {7, 8},     {11, 13},   {17, 18},  {22, 23}, {28, 29},
                                {37, 39},   {52, 53},   {58, 60},   {69, 70},  {80, 81}, {97, 98},
                                {110, 111}, {117, 118}, {119, 120}, {121, 122}};
    for (const auto& pair : twins) {
        SCOPED_TRACE(int(pair[1]));
        const tag_KLDSHOTPARAM& flying = *GetShotParam(pair[0]);
        const tag_KLDSHOTPARAM& inert = *GetShotParam(pair[1]);
        EXPECT_EQ(inert.reaction, SHOT_INERT);
        EXPECT_EQ(inert.lifetime, 10.0f);
        EXPECT_EQ(inert.category, flying.category);
        EXPECT_EQ(inert.drawId, flying.drawId);
        // Together with the first check on the twin, this catches a pair written the wrong way
        // round.
        EXPECT_NE(flying.reaction, SHOT_INERT);
    }
    for (uint32_t t = 0; t < SHOT_TYPE_COUNT; ++t) {
        const tag_KLDSHOTPARAM& p = *GetShotParam(uint8_t(t));
        SCOPED_TRACE(t);
        if (p.category == SHOT_CAT_AREA) {
            EXPECT_EQ(p.lifetime, 0.0f);
            EXPECT_EQ(p.radius, 0.0f);
            EXPECT_EQ(p.hitInterval, 2.0f);
        }
        if (p.category == SHOT_CAT_MARKER) {
            EXPECT_EQ(p.radius, 50.0f);
            EXPECT_EQ(p.hitInterval, 0.25f);
        }
        // This holds for every category, so a row whose blend mode was left at 0 fails here.
        EXPECT_TRUE(p.blendMode == 1 || p.blendMode == 2);
    }
    // Types 144, 146 and 148 share a category but not their power, so each value is pinned on its
    // own and not in the loop.
    EXPECT_EQ(GetShotParam(144)->power, 120);
    EXPECT_EQ(GetShotParam(146)->power, 20);
    EXPECT_EQ(GetShotParam(148)->power, 600);
    EXPECT_EQ(GetShotParam(126)->maxHits, 50);
    EXPECT_EQ(GetShotParam(5)->hitEffect, SHOT_NO_EFFECT);
}
