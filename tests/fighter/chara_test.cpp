// The fighter record: battle reset and destruction, links to fighters that end, rules,
// accessors and predicates, and the stage darkening steps.
#include "battle/effect_instance.h"
#include "engine/frame_timer.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {
// Each test of this fixture starts with the kit's test character loaded, because it needs arrays
// sized from a record, motions or a skin. The CharaRecord tests do without it and build bare
// fighters.
struct Chara : ::testing::Test {
    FighterKit kit;
    void SetUp() override { ASSERT_TRUE(kit.Load(FighterKit::Chara())); }
};
} // namespace

// The index has a meaning only when exactly one bit is set. No bit at all, or two bits as in 3
// (bits 0 and 1), gives 0, the same answer as bit 0 itself, so a caller cannot tell these cases
// apart by the index.
TEST(CharaRecord, FighterIndexIsThePositionOfTheOneBit) {
    const struct {
        uint32_t bit;
        uint8_t index;
    } rows[] = {{0, 0}, {1, 0}, {2, 1}, {1u << 5, 5}, {1u << 31, 31}, {3, 0}, {0x80000001u, 0}};
    for (const auto& r : rows) {
        CChara f;
        f.fighterBit = r.bit;
        EXPECT_EQ(f.GetFighterIndex(), r.index) << "bit " << r.bit;
    }
}

// Only types 0 and 1 have a cost of their own; types 2 to 5 share 15.
TEST(CharaRecord, BoostDashCostByType) {
    const float costs[6] = {30, 20, 15, 15, 15, 15};
    for (uint8_t type = 0; type < 6; ++type) {
        CChara f;
        f.charaType = type;
        EXPECT_EQ(f.GetBoostDashCost(), costs[type]) << "type " << int(type);
    }
}

// The -1 instance, the null arrays and the "no sound" and "no copy" values mark what a fighter
// does not hold yet. With no model or motion, the getters still answer, with null and 0.
TEST(CharaRecord, ConstructionLeavesNothingToFree) {
    CChara f;
    EXPECT_EQ(f.skinId, 255);
    EXPECT_EQ(f.skinInstance, -1);
    EXPECT_EQ(f.alpha, 1.0f);
    EXPECT_EQ(f.loopSoundId, CHARA_NO_SOUND);
    EXPECT_EQ(f.loopSoundCopy, CHARA_NO_COPY);
    EXPECT_EQ(f.hitSphereCentres, nullptr);
    EXPECT_EQ(f.bits, nullptr);
    EXPECT_EQ(f.GetModel(), nullptr);
    EXPECT_EQ(f.GetMotionLength(), 0.0f);
}

// The levels are codes, not a rising scale: damage 3 doubles the damage, 7 halves it and 255
// removes it. MP or burst level 4 stops the gain, and burst level 4 or 5 also starts the gauge at
// 100. Training overrides the MP and burst levels, so its level 0 gives factor 0 instead of 0.5,
// but it keeps the damage level: 4 still gives 1.5.
TEST(CharaRecord, BattleRulesByLevel) {
    const struct {
        const char* row;
        uint8_t training, damage, mp, burst;
        float damageFactor, mpFactor, burstFactor, burstGauge;
        uint8_t burstOn;
    } rows[] = {
        {"reset values", 0, 8, 5, 6, 1.0f, 1.0f, 1.0f, 0, 0},
        {"heaviest handicap", 0, 0, 0, 0, 4.0f, 0.5f, 0.5f, 0, 0},
        {"level 3", 0, 3, 3, 3, 2.0f, 2.0f, 2.0f, 0, 0},
        {"lightest handicap", 0, 7, 2, 2, 0.5f, 1.5f, 1.5f, 0, 0},
        {"no damage", 0, 255, 1, 1, 0.0f, 1.0f, 1.0f, 0, 0},
        {"no gain, full gauge", 0, 5, 4, 4, 1.0f, 0.0f, 0.0f, 100, 0},
        {"burst always on", 0, 6, 1, 5, 0.8f, 1.0f, -1.0f, 100, 1},
        {"training", 1, 4, 0, 0, 1.5f, 0.0f, 0.0f, 100, 0},
    };
    for (const auto& r : rows) {
        FighterPtr f = NewFighter();
        f->maxHp = 100;
        f->ResetForBattle(1, 0, 0);
        // Set after the reset and to neither 0 nor 100, so that training's refill to 100 can be
        // told from MP that the rules leave alone.
        f->mp = 40;
        f->ApplyBattleRules(r.training, r.damage, r.mp, r.burst, 1, 2, 3, 4);
        EXPECT_EQ(f->damageFactor, r.damageFactor) << r.row;
        EXPECT_EQ(f->mpRegenFactor, r.mpFactor) << r.row;
        EXPECT_EQ(f->burstGainFactor, r.burstFactor) << r.row;
        EXPECT_EQ(f->burstGauge, r.burstGauge) << r.row;
        EXPECT_EQ(f->burst, r.burstOn) << r.row;
        EXPECT_EQ(f->mp, r.training ? 100.0f : 40.0f) << r.row;
        EXPECT_EQ(f->escapeGauge, r.training ? 1.0f : 0.0f) << r.row;
        EXPECT_EQ(f->ruleBytes[3], 4) << r.row;
    }
}

// A gain is multiplied before it is capped: 20 * 1.5 gives 30, then 100 * 1.5 would reach 180 and
// stops at 100. While the burst is on, a gain is dropped altogether and the gauge stays at 10.
TEST(CharaRecord, BurstGaugeGainsByItsFactorUpToFull) {
    FighterPtr f = NewFighter();
    f->ResetForBattle(1, 0, 0);
    f->burstGainFactor = 1.5f;
    f->AddBurstGauge(20);
    EXPECT_FLOAT_EQ(f->burstGauge, 30);
    f->AddBurstGauge(100);
    EXPECT_EQ(f->burstGauge, 100);
    f->burstGauge = 10;
    f->burst = 1;
    f->AddBurstGauge(20);
    EXPECT_EQ(f->burstGauge, 10);
}

// The darkening takes at most one step per call once 17 ms have gathered (the rest is kept),
// whatever the frame time: 12 steps need 204 ms, or 12 calls.
TEST(CharaRecord, DarknessStepsBy17Milliseconds) {
    // At 5 ms the fourth call has gathered 20 ms, takes the first step and keeps 3. The twelve
    // steps need 204 ms, which is 40.8 frames and so 41 calls. From 17 ms up each call takes one
    // step, however much time is left over.
    const struct {
        uint32_t ms;
        int firstStepCall, callsToFull;
    } rows[] = {{1, 17, 204}, {5, 4, 41}, {17, 1, 12}, {34, 1, 12}, {500, 1, 12}};
    for (const auto& r : rows) {
        CChara f;
        SetFrameTime(r.ms);
        int calls = 0, ones = 0, firstStep = 0;
        while (f.stageDarkness < 192 && calls < 1000) {
            // The return values are summed because a whole fade must report 1 exactly once, so
            // that a caller can hang a single event on it. Calls made after full darkness report
            // 0.
            ones += int(f.FadeInSkillDarkness());
            ++calls;
            if (!firstStep && f.stageDarkness == 16) firstStep = calls;
        }
        EXPECT_EQ(firstStep, r.firstStepCall) << r.ms << " ms";
        EXPECT_EQ(calls, r.callsToFull) << r.ms << " ms";
        EXPECT_EQ(ones, 1) << r.ms << " ms";
        EXPECT_EQ(f.FadeInSkillDarkness(), 0u) << r.ms << " ms";
        EXPECT_EQ(f.stageDarkness, 192) << r.ms << " ms";
        // The skill camera carries its own copy of the darkness, which has to end at the same
        // value.
        EXPECT_EQ(f.skillCamera.darkening, 192) << r.ms << " ms";
    }
}

// Fading out goes down by 12 a call, while fading in goes up by 16. The last step is cut short at
// zero: 16 goes to 4 and then to 0, two calls, which is what (16 + 11) / 12 rounds down to.
TEST(CharaRecord, DarknessFadesOutToExactlyZeroFromAnyValue) {
    for (uint8_t start : {uint8_t(192), uint8_t(16), uint8_t(5)}) {
        CChara f;
        SetFrameTime(17);
        f.stageDarkness = start;
        int calls = 0, ones = 0;
        while (f.stageDarkness > 0 && calls < 100) {
            ones += int(f.FadeOutSkillDarkness());
            ++calls;
        }
        EXPECT_EQ(f.stageDarkness, 0) << int(start);
        EXPECT_EQ(calls, (start + 11) / 12) << int(start);
        EXPECT_EQ(ones, 1) << int(start);
        EXPECT_EQ(f.FadeOutSkillDarkness(), 0u);
    }
}

TEST(CharaRecord, ActiveCameraFollowsHoldersAndSurvivesALoopOfHolds) {
    CChara a, b, c;
    // A fighter that is neither in a skill nor held has no active camera, so callers must expect
    // null.
    EXPECT_EQ(a.GetActiveCamera(), nullptr);
    a.state = CHARA_SKILL;
    EXPECT_EQ(a.GetActiveCamera(), &a.skillCamera);
    // b held by a: a's camera; c held by b held by a: still a's.
    b.state = CHARA_HELD;
    b.owner = &a;
    EXPECT_EQ(b.GetActiveCamera(), &a.skillCamera);
    c.state = CHARA_HELD;
    c.owner = &b;
    EXPECT_EQ(c.GetActiveCamera(), &a.skillCamera);
    // A holder that holds its camera answers at once.
    b.cameraHoldTime = 1;
    // The search goes from holder to holder and stops at the first one with hold time left. Here
    // it ends at b, although b is itself still held by a.
    EXPECT_EQ(c.GetActiveCamera(), &b.skillCamera);
    // Held by nobody: its own camera.
    CChara lone;
    lone.state = CHARA_HELD;
    EXPECT_EQ(lone.GetActiveCamera(), &lone.skillCamera);
    // Two fighters held by each other end the search.
    CChara x, y;
    x.state = y.state = CHARA_HELD;
    x.owner = &y;
    y.owner = &x;
    // Following the owners here would go round without end, so the search has to give up and
    // return null.
    EXPECT_EQ(x.GetActiveCamera(), nullptr);
}

// The target is made with new because Destroy ends the object itself. After that call the plain
// pointer a must not be used; only the links may still be asked.
TEST(CharaRecord, LinksToAFighterReadNullOnceItEnds) {
    CChara* a = new CChara();
    CChara holder;
    holder.target = a;
    holder.owner = a;
    // A copied link has to notice the end of the fighter by itself, since nothing connects it to
    // the link it was copied from.
    CCharaLink copy = holder.target;
    EXPECT_EQ(holder.GetTarget(), a);
    EXPECT_TRUE(holder.target == a);
    a->Destroy();
    EXPECT_EQ(holder.GetTarget(), nullptr);
    EXPECT_EQ(holder.owner.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    // A new fighter in the freed entry is not named by the old links.
    CChara* b = new CChara();
    EXPECT_EQ(copy.Get(), nullptr);
    holder.target = b;
    EXPECT_EQ(holder.target.Get(), b);
    b->Destroy();
}

// A name holds 16 bytes. Text is cut before a two-byte character that does not fit whole, so 15
// letters and such a character leave 15 bytes, not 16 with half a character at the end.
TEST(CharaRecord, NamesAndChatCutAtACharacterBoundary) {
    CChara f;
    f.SetName("ABCDEFGHIJKLMNOPQRS");
    EXPECT_STREQ(f.name, "ABCDEFGHIJKLMNOP");
    // 15 single bytes, then a two-byte character that would end past byte 16.
    f.SetName("ABCDEFGHIJKLMNO\xB0\xA1");
    EXPECT_STREQ(f.name, "ABCDEFGHIJKLMNO");
    // Null is ignored and the old name stays.
    f.SetName(nullptr);
    EXPECT_STREQ(f.name, "ABCDEFGHIJKLMNO");
    std::string chat(42, 'x');
    f.SetChatText((chat + "\xB0\xA1" + "y").c_str());
    EXPECT_EQ(std::string(f.chatText), chat);
    EXPECT_EQ(f.chatTime, 5.0f);
    // Moved off 5 first, so that a null text wrongly restarting the display time would show.
    f.chatTime = 1;
    f.SetChatText(nullptr);
    EXPECT_EQ(f.chatTime, 1.0f);
}

// Idle and busy are not opposites: state 8 is both. In hit stun the reaction decides the rest: 12
// can be pushed but cannot act, 15 can do neither, and 3 allows both.
TEST(CharaRecord, StatePredicates) {
    const struct {
        uint8_t state, reaction;
        uint32_t idle, busy, pushable, canAct;
    } rows[] = {
        {CHARA_FREE, 0, 1, 0, 1, 1},
        {CHARA_SHOT, 0, 0, 1, 1, 1},
        {8, 0, 1, 1, 1, 1},
        {CHARA_MAGIC_BURST, 0, 0, 1, 0, 1},
        {CHARA_HIT_STUN, 12, 0, 1, 1, 0},
        {CHARA_HIT_STUN, 15, 0, 1, 0, 0},
        {CHARA_HIT_STUN, 3, 0, 1, 1, 1},
        {CHARA_SKILL, 0, 0, 1, 0, 1},
        {CHARA_HELD, 0, 0, 1, 0, 1},
        {CHARA_KNOCKED_OUT, 0, 0, 1, 1, 1},
        {CHARA_CHARGE, 0, 1, 0, 1, 1},
        {CHARA_NORMAL_ATTACK, 0, 1, 0, 1, 1},
    };
    for (const auto& r : rows) {
        CChara f;
        f.state = r.state;
        f.reactionType = r.reaction;
        EXPECT_EQ(f.IsIdle(), r.idle) << int(r.state);
        EXPECT_EQ(f.IsBusy(), r.busy) << int(r.state);
        EXPECT_EQ(f.IsPushable(), r.pushable) << int(r.state) << "/" << int(r.reaction);
        EXPECT_EQ(f.CanAct(), r.canAct) << int(r.state) << "/" << int(r.reaction);
    }
    CChara f;
    f.actionLocks = LOCK_STAGE_COLLISION;
    EXPECT_EQ(f.IsPushable(), 0u);
    f.actionLocks = 0;
    // Any hit stop left, even a hundredth of a second, keeps a fighter from acting whatever its
    // state allows.
    f.hitStopTime = 0.01f;
    EXPECT_EQ(f.CanAct(), 0u);
}

// A negative exponent gives the reciprocal, 1 / 8 for 2 to the -3, and an odd power keeps the sign
// of the base. These results are exact in a float, so they are compared without a tolerance.
TEST(CharaRecord, PowIntByRepeatedSquaring) {
    EXPECT_EQ(PowInt(2, 10), 1024.0f);
    EXPECT_EQ(PowInt(3, 0), 1.0f);
    EXPECT_EQ(PowInt(2, -3), 0.125f);
    EXPECT_EQ(PowInt(-1.5f, 3), -3.375f);
}

TEST_F(Chara, ResetSizesTheArraysAndChoosesTheColour) {
    CChara* f = kit.Fighter(1u << 2, 1, 2);
    EXPECT_EQ(f->hp, 600.0f);
    EXPECT_EQ(f->shownHp, 600.0f);
    EXPECT_EQ(f->mp, 100.0f);
    EXPECT_EQ(f->escapeFillTime, 10.0f);
    EXPECT_EQ(f->weapon, 0);
    EXPECT_EQ(f->GetFighterIndex(), 2);
    EXPECT_EQ(f->team, 1);
    EXPECT_EQ(f->colourIndex, 2);
    ASSERT_NE(f->hitSphereCentres, nullptr);
    ASSERT_NE(f->prevHitSphereCentres, nullptr);
    ASSERT_NE(f->attachPointPositions, nullptr);
    ASSERT_NE(f->bits, nullptr);
    ASSERT_NE(f->afterimagePoints, nullptr);
    ASSERT_NE(f->trails[0].firstEdge, nullptr);
    ASSERT_NE(f->trails[1].secondEdge, nullptr);
    // The test character has 8 hit spheres and 26 voices. The first index past either end must
    // give null, not an address outside the array.
    EXPECT_EQ(f->GetHitSphereCentre(7), &f->hitSphereCentres[7]);
    EXPECT_EQ(f->GetHitSphereCentre(8), nullptr);
    EXPECT_EQ(f->GetVoiceEntry(25), &f->voices[25]);
    EXPECT_EQ(f->GetVoiceEntry(26), nullptr);
    // Lists 0, 4, 5, 6 have the third entry; list 3 has one entry only and keeps its own.
    EXPECT_EQ(f->textureVariant[0], 2);
    EXPECT_EQ(f->textureVariant[3], 0);
    EXPECT_EQ(f->textureVariant[6], 2);
    EXPECT_EQ(f->textureVariant[1], 0); // a face list is the expression's
    // The model instance and the animated weapon's.
    EXPECT_GE(f->skinInstance, 0);
    EXPECT_GE(f->weaponInstances[0], 0);
    EXPECT_EQ(f->weaponInstances[1], -1);
    // Colour 7 is not among the character's colours, so the reset falls back to 0. Two fighters
    // sharing a skin still need an instance each, or they would share one pose.
    CChara* g = kit.Fighter(1, 0, 7);
    EXPECT_EQ(g->colourIndex, 0);
    EXPECT_NE(g->skinInstance, f->skinInstance);
}

TEST_F(Chara, DestroyGivesBackModelInstancesLoopSoundAndFollowers) {
    kit.DefineEffect(40, 10.0f);
    kit.DefineSound(90);
    CChara* f = new CChara();
    // Only the record part is assigned, so the run-time members keep their constructed values. It
    // must come before ResetForBattle, which sizes the arrays from the record.
    static_cast<CCharaRecord&>(*f) = *kit.record;
    f->ResetForBattle(1, 0, 0);
    f->CreateAnimControllers();
    const int instance = f->skinInstance;
    f->position.Set(5, 6, 7);
    // An effect in no slot following the fighter, and one following the other fighter.
    f->SpawnEffect(&f->position, nullptr, 0, 40, 1, 0, 0, ATTACH_NONE, EFFECT_SLOT_NONE, 0);
    // Fetched while the unslotted effect is the only one, so the first in the list is sure to be
    // it.
    CEffectInstance* free = GetFirstEffect();
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->followPosition, &f->position);
    f->SpawnEffect(&f->position, nullptr, 0, 40, 1, 0, 0, ATTACH_NONE, 7, 0);
    const uint8_t copy = f->PlaySound(90, &f->position, 1, 1);
    const uint8_t tracked = f->PlaySound(90, &f->position, 1, 0);
    ASSERT_NE(copy, CHARA_NO_COPY);
    ASSERT_NE(tracked, CHARA_NO_COPY);
    EXPECT_EQ(IsSoundPlaying(90, copy), 1);
    f->Destroy();
    // The looped sound and a sound that tracked the fighter's place stop with it.
    EXPECT_EQ(IsSoundPlaying(90, copy), 0);
    EXPECT_EQ(IsSoundPlaying(90, tracked), 0);
    // The sound copy must also forget the address, which pointed into the fighter that has just
    // ended.
    EXPECT_EQ(GetSoundRecord(90)->copies[tracked]->trackedPosition, nullptr);
    EXPECT_EQ(GetSkin(FighterKit::kSkin)->FindFreeInstance(), instance);
    // The slotted effect ended with the fighter; the free one stayed where the fighter was.
    ASSERT_EQ(CountEffects(), 1u);
    EXPECT_EQ(free->followPosition, nullptr);
    // The place is copied before the link is cut: 7 is the z the fighter was given above.
    EXPECT_EQ(free->position.z, 7.0f);
}

TEST_F(Chara, BodySphereAndPredicatesReadOnlyWhatTheRecordHolds) {
    CChara* f = kit.Fighter();
    f->position.Set(1, 2, 3);
    f->hitSphereCentres[1].Set(9, 9, 9);
    CkldVector3 c;
    f->GetBodySphereCentre(&c);
    EXPECT_EQ(c.x, 9.0f);
    f->GetBodyCentre(&c);
    // The body centre ignores the spheres and lies 4 above the feet: 2 + 4 = 6.
    EXPECT_EQ(c.y, 6.0f);
    // A character without a second sphere answers with its body centre.
    TestChara one = FighterKit::Chara();
    one.hitSpheres.resize(1);
    ASSERT_TRUE(kit.Load(one));
    CChara* g = kit.Fighter();
    g->position.Set(1, 2, 3);
    g->GetBodySphereCentre(&c);
    EXPECT_EQ(c.y, 6.0f);
}

TEST_F(Chara, GuardingTrailAndAttackWindows) {
    CChara* f = kit.Fighter();
    f->state = CHARA_GUARD;
    // The guard state alone is not enough; the motion from table entry 15 must be playing too.
    // That motion stays on for the skill checks below.
    EXPECT_EQ(f->IsGuarding(), 0u);
    f->SetMotion(f->motionTable[15], 1, 1);
    EXPECT_EQ(f->IsGuarding(), 1u);
    f->state = CHARA_SKILL;
    f->skillKind = 3;
    EXPECT_EQ(f->IsGuarding(), 1u);
    f->barrierType = 9;
    f->skillPhase = 1;
    // With barrier type 9 in phase 1, the motion no longer decides. The fighter guards once the
    // wall is raised and has guard points.
    EXPECT_EQ(f->IsGuarding(), 0u);
    f->wallRaised = 1;
    f->guardPoints = 3;
    EXPECT_EQ(f->IsGuarding(), 1u);

    f->state = CHARA_MELEE;
    f->trailOn = 1;
    EXPECT_EQ(f->IsTrailShown(), 1u);
    f->state = CHARA_SKILL;
    f->skillId = 62;
    EXPECT_EQ(f->IsTrailShown(), 1u);
    f->skillId = 61;
    EXPECT_EQ(f->IsTrailShown(), 0u);

    // Melee: live after the window start until the motion's end (role 51 plays a 0.5 s set).
    f->state = CHARA_MELEE;
    f->SetMotion(1, 1, 1);
    f->attackWindowStart = 0.1f;
    f->motionTime = 0.05f;
    EXPECT_EQ(f->IsAttackActive(), 0u);
    f->motionTime = 0.3f;
    EXPECT_EQ(f->IsAttackActive(), 1u);
    f->motionTime = 0.5f;
    EXPECT_EQ(f->IsAttackActive(), 0u);
    f->state = CHARA_SKILL;
    f->skillKind = 0;
    f->activeHitMask = 1;
    // In a skill of this kind the hit mask decides, not the motion's time, which still stands at
    // the end where the melee attack was over.
    EXPECT_EQ(f->IsAttackActive(), 1u);
}

// The effect in slot 3 follows the fighter's alpha. SetActive(1) has to restore both to 1, or the
// aura would stay faint around a solid fighter.
TEST_F(Chara, SetAlphaReachesTheAura) {
    kit.DefineEffect(41, 5.0f);
    CChara* f = kit.Fighter();
    ASSERT_EQ(f->SpawnEffect(&f->position, &f->facing, 0, 41, 1, 0, 0, 21, 3, 0), 1u);
    f->SetAlpha(0.25f);
    EXPECT_EQ(f->GetEffectSlot(3)->alpha, 0.25f);
    f->SetActive(1);
    EXPECT_EQ(f->alpha, 1.0f);
    EXPECT_EQ(f->GetEffectSlot(3)->alpha, 1.0f);
}

TEST_F(Chara, SkillCameraAtBodyTurnsWithTheFacing) {
    CChara* f = kit.Fighter();
    f->hitSphereCentres[1].Set(0, 5, 0);
    const CkldVector3 offset = CkldVector3::Make(0, 0, 10);
    // The camera looks at a point 2 above the body sphere, 5 + 2 = 7, with the eye 10 away along
    // the offset.
    f->SetSkillCameraAtBody(&offset, 0, 0, 2, 1);
    EXPECT_EQ(f->skillCamera.active, 1u);
    EXPECT_FLOAT_EQ(f->skillCamera.lookAt.y, 7);
    EXPECT_FLOAT_EQ(f->skillCamera.eye.z, 10);
    // Pitched a quarter turn, the fighter's up lies along the horizontal.
    f->facing.Set(90, 0, 0);
    // The 90 degrees of yaw swing the offset from z to x, so the eye ends 10 to the side. Only the
    // size is checked, not the sign.
    f->SetSkillCameraAtBody(&offset, 0, 90, 2, 1);
    EXPECT_NEAR(std::fabs(f->skillCamera.up.y), 0, 1e-5);
    EXPECT_NEAR(std::fabs(f->skillCamera.eye.x - f->skillCamera.lookAt.x), 10, 1e-4);
    f->SetSkillCameraAtBody(&offset, 0, 0, 2, 0);
    // With the last argument 0 the up vector stays upright, although the fighter is still pitched
    // by 90 degrees.
    EXPECT_EQ(f->skillCamera.up.y, 1.0f);
}

// A player is also used through a CChara pointer, so the base part must be constructed to its own
// defaults as well.
TEST(CharaPlayer, PadIndexStartsAtZero) {
    CPlayerChara p;
    EXPECT_EQ(p.GetPad(), 0);
    p.SetPad(3);
    EXPECT_EQ(p.padIndex, 3);
    CChara* asChara = &p;
    EXPECT_EQ(asChara->skinInstance, -1);
}
