// The effect steps of the skill routines: the magic circle's three stages in its slot, the
// places and codes effects follow, and the looped sound test.
#include "skills/skill_effects.h"
#include "battle/effect_instance.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

namespace {
struct SkillEffects : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        kit.DefineEffect(kOrvelaCircle.appear, 0.1f);
        kit.DefineEffect(kOrvelaCircle.loop, 0.1f);
        kit.DefineEffect(kOrvelaCircle.vanish, 0.1f);
        kit.DefineEffect(44, 0.5f);
        kit.DefineSound(45);
    }
    std::vector<uint16_t> Spawned() const {
        std::vector<uint16_t> ids;
        for (const SentEvent& e : sent.Of(SENT_EFFECT))
            ids.push_back(e.id);
        return ids;
    }
};
} // namespace

// Appear once, the loop once the appear effect has played (and never again: it loops), and the
// vanish effect left behind when the circle goes; a second vanish finds nothing to end.
TEST_F(SkillEffects, CircleAppearsLoopsAndVanishes) {
    CChara* f = kit.Fighter();
    int appeared = 0;
    for (int frame = 0; frame < 30; ++frame) {
        appeared += CircleStep(f, kOrvelaCircle) ? 1 : 0;
        UpdateEffects();
    }
    EXPECT_EQ(appeared, 1);
    EXPECT_EQ(Spawned(), (std::vector<uint16_t>{49, 50}));
    ASSERT_NE(f->GetEffectSlot(5), nullptr);
    EXPECT_FALSE(f->GetEffectSlot(5)->IsFinished());
    for (const SentEvent& e : sent.Of(SENT_EFFECT)) {
        EXPECT_EQ(e.slot, 5);
        EXPECT_EQ(e.codes[0], 0); // the position
        EXPECT_EQ(e.codes[1], 0); // the facing
    }
    sent.Clear();
    EXPECT_TRUE(CircleVanish(f, kOrvelaCircle));
    EXPECT_TRUE(IsSlotEmpty(f, 5));
    EXPECT_FALSE(CircleVanish(f, kOrvelaCircle));
    EXPECT_EQ(Spawned(), (std::vector<uint16_t>{51}));
    EXPECT_EQ(sent.Count(SENT_EFFECT_RELEASE), 1u);
    EXPECT_EQ(sent.Of(SENT_EFFECT)[0].slot, 255);
}

// A circle whose effects cannot be made answers false every time (so a voice played on its
// appearance is not played), nothing is sent, and the vanish finds nothing to end.
TEST_F(SkillEffects, CircleWithoutItsDefinitionNeverAppears) {
    CChara* f = kit.Fighter();
    const CircleEffects missing = {300, 301, 302};
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_FALSE(CircleStep(f, missing));
    EXPECT_EQ(f->GetEffectSlot(5), nullptr);
    EXPECT_FALSE(CircleVanish(f, missing));
    EXPECT_EQ(sent.Count(SENT_EFFECT), 0u);
}

// A slot effect that could not be made counts as one that has played to its end (a wait on it
// ends at once), though it has no instance or place; the previous occupant ends all the same.
// A release, or a spawn that works, clears the mark.
TEST_F(SkillEffects, AnEffectThatCouldNotBeMadeCountsAsEnded) {
    CChara* f = kit.Fighter();
    ASSERT_EQ(LoopEffect(f, kOrvelaCircle.loop, 6, FollowBody(f)), 1u);
    EXPECT_FALSE(HasSlotFinished(f, 6));
    EXPECT_EQ(SlotEffect(f, 300, 6, FollowBody(f)), 0u);
    EXPECT_EQ(f->GetEffectSlot(6), nullptr);
    EXPECT_EQ(FighterKit::CountLiveEffects(kOrvelaCircle.loop), 0u);
    EXPECT_FALSE(IsSlotEmpty(f, 6));
    EXPECT_TRUE(HasSlotFinished(f, 6));
    EXPECT_EQ(SlotEffectPosition(f, 6), nullptr);
    EXPECT_EQ(f->ReleaseEffectSlot(6), 0u);
    EXPECT_TRUE(IsSlotEmpty(f, 6));
    EXPECT_FALSE(HasSlotFinished(f, 6));
    EXPECT_EQ(LoopEffect(f, 301, 7, FollowBody(f)), 0u);
    EXPECT_TRUE(HasSlotFinished(f, 7));
    ASSERT_EQ(SlotEffect(f, kOrvelaCircle.appear, 7, FollowBody(f)), 1u);
    EXPECT_FALSE(HasSlotFinished(f, 7));
    EXPECT_NE(SlotEffectPosition(f, 7), nullptr);
}

// The places carry the attach codes of the points they follow; a point the character lacks
// starts at its position and follows nothing the code would name.
TEST_F(SkillEffects, PlacesNameTheirCodes) {
    CChara* f = kit.Fighter(); // 3 attachment points, 8 hit spheres, 2 bits
    const struct {
        const char* name;
        EffectPlace place;
        const CkldVector3* at;
        uint8_t position, direction;
    } rows[] = {
        {"body followed", FollowBody(f), &f->position, 0, 0},
        {"body", AtBody(f), &f->position, 255, 255},
        {"point 1 followed", FollowPoint(f, 1), &f->attachPointPositions[1], 6, 255},
        {"point 1 and facing followed", FollowPoint(f, 1, true), &f->attachPointPositions[1], 6, 0},
        {"point 1 only", FollowPointOnly(f, 1), &f->attachPointPositions[1], 6, 255},
        {"point 2", AtPoint(f, 2), &f->attachPointPositions[2], 255, 255},
        {"point 3 missing", FollowPoint(f, 3), &f->position, 8, 255},
        {"weapon", FollowWeapon(f), &f->weaponPosition, 2, 2},
        {"bit 1", FollowBit(f, 1), &f->bits[1].position, 167, 147},
        {"bit 2 missing", FollowBit(f, 2), &f->position, 255, 255},
        {"bit 1 muzzle", FollowBitMuzzle(f, 1), &f->bits[1].muzzle, 147, 0},
        {"bit 2 muzzle missing", FollowBitMuzzle(f, 2), &f->position, 255, 255},
        {"sphere 1", FollowSphere(f, 1), &f->hitSphereCentres[1], 22, 255},
        {"sphere 7 and facing", FollowSphere(f, 7, true), &f->hitSphereCentres[7], 28, 0},
        {"sphere 9 missing", FollowSphere(f, 9), &f->position, 30, 255},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.place.at, r.at) << r.name;
        EXPECT_EQ(r.place.positionCode, r.position) << r.name;
        EXPECT_EQ(r.place.directionCode, r.direction) << r.name;
    }
    EXPECT_EQ(FollowPointOnly(f, 1).direction, nullptr) << "no direction given";
    EXPECT_EQ(FollowSphere(f, 1).direction, nullptr);
    EXPECT_EQ(FollowBitMuzzle(f, 1).direction, &f->facing);
}

// The full-charge flash follows attach code 22 from the body sphere and ends by itself.
TEST_F(SkillEffects, FullChargeFlashFollowsTheBodySphere) {
    CChara* f = kit.Fighter();
    f->hitSphereCentres[1].Set(1, 5, 2);
    FullChargeFlash(f);
    ASSERT_EQ(sent.Count(SENT_EFFECT), 1u);
    const SentEvent e = sent.Of(SENT_EFFECT)[0];
    EXPECT_EQ(e.id, 44);
    EXPECT_EQ(e.codes[0], 22);
    EXPECT_EQ(e.slot, 255);
    EXPECT_FLOAT_EQ(e.position.y, 5);
}

TEST_F(SkillEffects, LoopedSoundIsTheFightersOne) {
    CChara* f = kit.Fighter();
    EXPECT_FALSE(HasLoopSound(f));
    SoundAt(f, 45, &f->position);
    EXPECT_FALSE(HasLoopSound(f));
    LoopSoundAt(f, 45, &f->position);
    EXPECT_TRUE(HasLoopSound(f));
    EXPECT_EQ(sent.Of(SENT_SOUND).back().slot, 1);     // looped
    EXPECT_EQ(sent.Of(SENT_SOUND).back().codes[0], 1); // following its point
    f->StopLoopSound();
    EXPECT_FALSE(HasLoopSound(f));
}
