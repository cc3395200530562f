// Every shot type on a sample stage: made by one sample fighter at another, launched when it
// waits, stepped in the battle frame until it and all it leaves behind have ended. Nothing turns
// NaN, every shot ends, and no effect or sound of it stays behind.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/sound/sound.h"
#include "fighter/player_chara.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/shot_kit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace {
struct TypeRange {
    uint8_t first, end;
};

class ShotSoak : public TwoFighterBattle, public ::testing::WithParamInterface<TypeRange> {
  protected:
    void SetUp() override {
        TwoFighterBattle::SetUp();
        control = [](CChara* f, uint8_t) {
            f->RunState(nullptr, nullptr, 0);
            f->UpdateStatus();
            f->UpdateAnimRate();
            f->UpdatePose();
        };
    }
    // Both fighters back at their start, facing each other, whole and free.
    void Reset() {
        CChara* both[2] = {a, b};
        for (uint8_t i = 0; i < 2; ++i) {
            CChara* f = both[i];
            f->SetPosition(stage->GetStartPosition(i));
            f->hp = f->maxHp;
            f->mp = 100;
            f->state = CHARA_FREE;
            f->owner = nullptr;
            f->displacement = CkldVector3();
            f->velocity = CkldVector3();
            f->invincibleTime = 0;
            f->UpdatePose();
            f->UpdatePose();
        }
        a->SetTarget(b);
        b->SetTarget(a);
        a->facing.y =
            std::atan2(-(b->position.x - a->position.x), -(b->position.z - a->position.z)) / kDegToRad;
    }
    static bool Finite(const CkldVector3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
    // What is wrong with the live shots now ("" when nothing).
    static std::string ShotViolations() {
        std::string out;
        for (CShot* s : LiveShots()) {
            if (!Finite(s->position) || !Finite(s->direction) || !Finite(s->step) ||
                !std::isfinite(s->GetRadius()))
                out += "type " + std::to_string(s->GetType()) + " not finite; ";
        }
        return out;
    }
    // The effects the fighters themselves hold in their slots (a bound fighter's, say).
    uint32_t HeldByFighters() {
        uint32_t n = 0;
        for (CChara* f : {static_cast<CChara*>(a), static_cast<CChara*>(b)})
            for (uint32_t slot = 0; slot < 26u + f->bitCount; ++slot)
                n += f->GetEffectSlot(uint8_t(slot)) ? 1 : 0;
        return n;
    }
};

// Types that wait for a launch, and those that only end when something else ends them: the
// markers stand until broken, the seeker until its skill takes it back.
bool Waits(uint8_t t) {
    return t == 10 || t == 14 || t == 24 || t == 54 || (t >= 114 && t <= 116) || t == 125 || t == 128;
}
bool EndsOnlyWhenTaken(uint8_t t) {
    return t == 91 || (t >= 144 && t <= 148);
}
} // namespace

TEST_P(ShotSoak, EveryTypeEndsAndLeavesNothingBehind) {
    const uint32_t effectsBefore = CountEffects();
    uint32_t struck = 0; // runs in which the target lost HP: the shots do reach it
    for (uint32_t type = GetParam().first; type < GetParam().end; ++type) {
        SCOPED_TRACE(type);
        for (float strength : {0.0f, 1.0f}) {
            SCOPED_TRACE(strength);
            Reset();
            CkldVector3 from;
            a->GetBodyCentre(&from);
            CShot* s = CreateShot(&from, nullptr, strength, uint8_t(type), a, b, 0xFFFF);
            ASSERT_NE(s, nullptr);
            a->shots[0] = s;
            const uint16_t serial = s->GetSerial();
            uint32_t frames = 0;
            const uint32_t limit = 40000 / 17;
            bool hurt = false;
            for (; frames < limit && GetLiveShotCount() > 0; ++frames) {
                Step(17);
                hurt = hurt || b->hp < b->maxHp;
                if (frames == 30 && Waits(uint8_t(type)))
                    if (CShot* held = FindShotBySerial(serial)) held->Launch();
                if (frames == 60 && Waits(uint8_t(type)))
                    if (CShot* held = FindShotBySerial(serial)) held->Launch();
                if (frames == 300 && EndsOnlyWhenTaken(uint8_t(type))) {
                    for (CShot* x : LiveShots())
                        if (x->GetType() == type) x->Destroy();
                }
                ASSERT_EQ(ShotViolations(), "") << "frame " << frames;
                ASSERT_EQ(Violations(a), "") << "frame " << frames;
                ASSERT_EQ(Violations(b), "") << "frame " << frames;
            }
            struck += hurt ? 1 : 0;
            EXPECT_EQ(GetLiveShotCount(), 0u) << "still live after " << frames << " frames: type "
                                              << (LiveShots().empty() ? -1 : int(LiveShots()[0]->GetType()));
            ClearShots();
            // What the shots spawned plays out: nothing loops on without them.
            StepFrames(60, 17);
            EXPECT_EQ(CountEffects() - HeldByFighters(), effectsBefore)
                << "effect " << (GetFirstEffect() ? int(EffectNumberOf(GetFirstEffect())) : -1);
            EXPECT_FALSE(IsSoundPlaying(74, 0) || IsSoundPlaying(74, 1));
            KillAllEffects();
        }
    }
    // Most types reach a fighter standing where they are aimed.
    EXPECT_GT(struck, 2u * (GetParam().end - GetParam().first) / 4);
}

INSTANTIATE_TEST_SUITE_P(Types, ShotSoak,
                         ::testing::Values(TypeRange{0, 30}, TypeRange{30, 60}, TypeRange{60, 90},
                                           TypeRange{90, 120}, TypeRange{120, 149}),
                         [](const ::testing::TestParamInfo<TypeRange>& i) {
                             return "From" + std::to_string(i.param.first) + "To" +
                                    std::to_string(i.param.end - 1);
                         });
