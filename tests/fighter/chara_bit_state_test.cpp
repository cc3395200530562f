// A bit's change of state: its row, the power level of the power bits (by the bit's index) with
// their effect, docking with its effect's release or its sound, and the message that mirrors
// the change, sent only by the machine that started it.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <gtest/gtest.h>

namespace {
struct BitState : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* t = nullptr;
    void SetUp() override {
        TestChara c = FighterKit::Chara();
        c.bits.push_back(TestCharaBit{"Body"});
        ASSERT_TRUE(kit.Load(c));
        kit.DefineEffect(392);
        kit.DefineSound(34);
        f = kit.Fighter(1);
        t = kit.Fighter(2, 1);
        ASSERT_EQ(f->bitCount, 3);
    }
};
} // namespace

TEST_F(BitState, RowTakesWhatItIsGiven) {
    const CkldVector3 at = V(1, 2, 3), anchor = V(0, 5, -4);
    EXPECT_EQ(f->SetBitState(&at, &anchor, t, 5, 0, 1), 1u);
    const CCharaBit& b = f->bits[0];
    ExpectNear(b.position, at);
    ExpectNear(b.homeOffset, anchor);
    EXPECT_EQ(b.target.Get(), t);
    EXPECT_EQ(b.type, 5);
    EXPECT_EQ(b.timer, 0);
    EXPECT_EQ(b.value, 1u);
    // No place given: an out bit keeps its own, a docked one starts from where it rests.
    f->bits[0].timer = 3;
    EXPECT_EQ(f->SetBitState(nullptr, nullptr, nullptr, 6, 0, 1), 1u);
    ExpectNear(f->bits[0].position, at);
    ExpectNear(f->bits[0].homeOffset, anchor);
    EXPECT_EQ(f->bits[0].timer, 0);
    f->bits[2].returnPoint = V(7, 7, 7);
    f->SetBitState(nullptr, nullptr, nullptr, 3, 2, 1);
    ExpectNear(f->bits[2].position, V(7, 7, 7));
    // No such bit.
    EXPECT_EQ(f->SetBitState(&at, nullptr, nullptr, 5, 3, 1), 0u);
    EXPECT_EQ(sent.Count(SENT_BIT), 3u);
}

TEST_F(BitState, PowerBitsRaiseThePowerLevelByIndex) {
    const struct { uint8_t type, index, level; } rows[] = {{11, 0, 1}, {12, 1, 2}, {11, 2, 3}, {5, 1, 0}};
    for (const auto& r : rows) {
        f->powerLevel = 0;
        f->powerTime = 0;
        sent.Clear();
        f->SetBitState(nullptr, nullptr, t, r.type, r.index, 1);
        EXPECT_EQ(f->powerLevel, r.level) << int(r.type) << " " << int(r.index);
        EXPECT_EQ(f->powerTime, r.level ? 15.0f : 0.0f);
        if (!r.level) continue;
        const std::vector<SentEvent> e = sent.Of(SENT_EFFECT);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].id, 392);
        EXPECT_EQ(e[0].slot, 26 + r.index);
        EXPECT_EQ(e[0].codes[0], 166 + r.index);
        EXPECT_EQ(e[0].codes[1], 146 + r.index);
        EXPECT_NE(f->GetEffectSlot(uint8_t(26 + r.index)), nullptr);
    }
}

// Docking ends the power level; the machine that started it releases the bit's effect (sent),
// otherwise the bit's sound plays; only that machine sends the change.
TEST_F(BitState, DockingReleasesTheEffectOrPlaysTheSound) {
    f->SetBitState(nullptr, nullptr, t, 12, 1, 1);
    ASSERT_NE(f->GetEffectSlot(27), nullptr);
    sent.Clear();
    f->SetBitState(nullptr, nullptr, nullptr, 0, 1, 1);
    EXPECT_EQ(f->powerLevel, 0);
    EXPECT_EQ(f->GetEffectSlot(27), nullptr);
    EXPECT_EQ(sent.Count(SENT_EFFECT_RELEASE), 1u);
    EXPECT_EQ(sent.Count(SENT_BIT), 1u);
    // A peer's message: no effect of its own, the sound plays, nothing is sent back.
    f->SetBitState(nullptr, nullptr, t, 12, 0, 0);
    EXPECT_EQ(f->GetEffectSlot(26), nullptr);
    EXPECT_EQ(f->powerLevel, 1);
    sent.Clear();
    f->SetBitState(nullptr, nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(f->powerLevel, 0);
    EXPECT_EQ(sent.Events().size(), 0u);
}
