// The intro pose: the intro weapon taken at its time (form 4 early), without a switch when it
// is already held, and the aura raised once.
#include "battle/effect_instance.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

namespace {
struct Intro : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    void SetUp() override {
        kit.DefineEffect(40, 5.0f);
        kit.DefineEffect(44);
    }
    // The kit's character (start weapon 0, intro weapon 1 at 0.5 s) with an aura of effect 40.
    CChara* Fighter(uint8_t form, uint8_t introWeapon, uint8_t attach2) {
        TestChara c = FighterKit::Chara();
        SetCharaU8(&c, 326, introWeapon);
        SetCharaU16(&c, 332, 40);
        SetCharaU8(&c, 334, 21);
        SetCharaU8(&c, 335, 21);
        SetCharaU8(&c, 336, attach2);
        EXPECT_TRUE(kit.Load(c, form));
        return kit.Fighter();
    }
    size_t Switches() {
        size_t n = 0;
        for (const SentEvent& e : sent.Of(SENT_EFFECT))
            n += e.id == 44;
        return n;
    }
};
} // namespace

TEST_F(Intro, WeaponAtItsTimeByForm) {
    const struct {
        uint8_t form;
        float t;
        uint8_t weapon;
    } rows[] = {{0, 0.04f, 0}, {0, 0.06f, 0}, {0, 0.5f, 1}, {4, 0.04f, 0}, {4, 0.06f, 1}};
    for (const auto& r : rows) {
        CChara* f = Fighter(r.form, 1, 255);
        f->UpdateIntroPose(r.t);
        EXPECT_EQ(f->weapon, r.weapon) << "form " << int(r.form) << " at " << r.t;
    }
    EXPECT_EQ(Switches(), 2u);
}

TEST_F(Intro, NoSwitchWhenTheStartWeaponIsTheIntroWeapon) {
    CChara* f = Fighter(0, 0, 255);
    for (float t = -0.1f; t < 2.0f; t += 0.017f)
        f->UpdateIntroPose(t);
    EXPECT_EQ(f->weapon, 0);
    EXPECT_EQ(Switches(), 0u);
}

TEST_F(Intro, BeforeTheIntroTheWeaponIsTakenWithoutItsFlash) {
    CChara* f = Fighter(0, 1, 255);
    f->UpdateIntroPose(-1.0f);
    EXPECT_EQ(f->weapon, 1);
    EXPECT_EQ(Switches(), 0u);
    EXPECT_EQ(sent.Count(SENT_WEAPON_ANIMATION), 1u);
}

TEST_F(Intro, AuraRaisedOnce) {
    CChara* f = Fighter(0, 1, 21);
    for (float t = 0; t < 1.0f; t += 0.017f)
        f->UpdateIntroPose(t);
    ASSERT_NE(f->GetEffectSlot(2), nullptr);
    ASSERT_NE(f->GetEffectSlot(3), nullptr);
    ASSERT_NE(f->GetEffectSlot(4), nullptr);
    EXPECT_EQ(CountEffects(), 3u + 1u); // the aura and the weapon flash
    const std::vector<SentEvent> e = sent.Of(SENT_EFFECT);
    ASSERT_EQ(e.size(), 4u);
    // Copies on the same point start later, so they do not sit on each other.
    EXPECT_EQ(e[1].slot, 2);
    EXPECT_EQ(e[1].value, 0.0f);
    EXPECT_EQ(e[2].value, -0.17f);
    EXPECT_EQ(e[3].value, -0.34f);
    EXPECT_EQ(e[1].codes[1], 21);
    // Without a third code two copies only.
    CChara* g = Fighter(0, 0, 255);
    g->UpdateIntroPose(-1);
    EXPECT_NE(g->GetEffectSlot(3), nullptr);
    EXPECT_EQ(g->GetEffectSlot(4), nullptr);
}
