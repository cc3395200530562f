// Sample fighters on a sample stage, through the battle fixture: they stand, play their
// motions to their ends, speak, hold and release effects, respawn, are mirrored to a copy by
// their records, and stay sound under seeded random commands.
#include "battle/effect_instance.h"
#include "battle/stage_file.h"
#include "engine/math/geometry.h"
#include "engine/sound/sound.h"
#include "fighter/player_chara.h"
#include "platform/sys/sys.h"
#include "tests/support/battle_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
using SampleBattle = TwoFighterBattle;
} // namespace

TEST_F(SampleBattle, FightersStandAtTheirStartPoints) {
    // Copied by value before stepping; x and z are then compared exactly, so about two seconds of
    // idling may not drift at all.
    const CkldVector3 start = *stage->GetStartPosition(0);
    StepFrames(120, 17);
    EXPECT_EQ(a->position.x, start.x);
    EXPECT_EQ(a->position.z, start.z);
    EXPECT_EQ(a->state, CHARA_FREE);
    EXPECT_EQ(a->motion, a->motionTable[MOTION_NEUTRAL]);
    EXPECT_EQ(Violations(a), "");
    EXPECT_EQ(Violations(b), "");
    // Facing the centre of the stage.
    CkldMatrix turn;
    // Yaw 0 looks along -z. After turning that by the fighter's yaw, a negative dot product with
    // the start position means it looks back toward the origin rather than outward.
    turn.SetRotationY(a->facing.y);
    const CkldVector3 forward = CkldVector3::Make(0, 0, -1).Transformed(turn);
    EXPECT_LT(forward.Dot(&start), 0);
}

// Every role the core plays that does not loop reaches its end, at any frame time.
TEST_F(SampleBattle, EveryMotionPlaysToItsEnd) {
    for (uint32_t ms : {1u, 17u, 34u}) {
        for (uint8_t role : {1, 7, 9, 11, 15, 19, 20, 25, 34, 47, 51, 61, 65, 98, 99}) {
            a->SetMotion(a->motionTable[role], 1, 1);
            ASSERT_FALSE(a->IsLoopingMotion()) << int(role);
            const float length = a->GetMotionLength();
            // A motion of almost no length would finish at once and prove nothing about stepping.
            ASSERT_GT(length, 0.1f) << int(role);
            uint32_t frames = 0;
            // The callback only updates the animation rate and does not call RunState, so no state
            // logic run from here can replace the motion under test.
            control = [](CChara* f, uint8_t) { f->UpdateAnimRate(); };
            // The cap keeps a motion that never finishes from hanging the test; at 1 ms a frame it
            // allows 5 s.
            while (!a->IsMotionFinished() && frames < 5000) {
                Step(ms);
                ++frames;
            }
            // One frame of slack covers the step that crosses the end. A 1 s motion at 17 ms needs
            // 59 frames, 1003 ms, which is within 1017; its motionTime must still read 1 s, held
            // at the length and not overshooting.
            EXPECT_LE(frames * ms, uint32_t(length * 1000) + ms)
                << "role " << int(role) << " at " << ms << " ms";
            EXPECT_FLOAT_EQ(a->motionTime, length) << int(role);
        }
    }
}

TEST_F(SampleBattle, FightersSpeakAndTheHigherLineKeepsTheFace) {
    ASSERT_GE(a->voiceCount, 26);
    EXPECT_EQ(a->PlayVoice(13), 0); // the burst call
    // Kept in a local because the second PlayVoice may change voiceCopy, and the last check is
    // about the first line's copy.
    const uint8_t copy = a->voiceCopy;
    ASSERT_NE(copy, CHARA_NO_COPY);
    EXPECT_EQ(IsSoundPlaying(a->voiceSoundId, copy), 1);
    const float priority = a->voicePriority;
    // The lower line is still sent, hence two voice events, but it may not take over the priority.
    a->PlayVoice(22); // a shot call, lower
    EXPECT_EQ(a->voicePriority, priority);
    EXPECT_EQ(sent.Count(SENT_VOICE), 2u);
    // The lines end by themselves.
    StepFrames(40, 17);
    EXPECT_EQ(IsSoundPlaying(a->voices[13].soundId, copy), 0);
}

TEST_F(SampleBattle, EffectsAreHeldAndReleased) {
    ASSERT_EQ(a->SpawnEffect(&a->position, &a->facing, 0, 3, 1, 0, 22, 0, 5, 1), 1u);
    CEffectInstance* e = a->GetEffectSlot(5);
    ASSERT_NE(e, nullptr);
    // The effect holds a pointer into the fighter, not a copied position, so it follows the sphere
    // as the fighter moves.
    EXPECT_EQ(e->followPosition, &a->hitSphereCentres[1]);
    StepFrames(100, 17); // looping: still there
    EXPECT_EQ(a->GetEffectSlot(5), e);
    EXPECT_EQ(a->ReleaseEffectSlot(5), 1u);
    EXPECT_EQ(a->GetEffectSlot(5), nullptr);
    EXPECT_EQ(sent.Count(SENT_EFFECT_RELEASE), 1u);
    // One that ends by itself leaves its slot empty.
    a->SpawnEffect(&a->position, nullptr, 1, 3, 0, 0, 0, ATTACH_NONE, 6, 0);
    // Checked before stepping, so that the empty slot afterwards shows the effect ended and not
    // that it failed to start.
    ASSERT_NE(a->GetEffectSlot(6), nullptr);
    StepFrames(120, 17);
    EXPECT_EQ(a->GetEffectSlot(6), nullptr);
    EXPECT_EQ(Violations(a), "");
}

TEST_F(SampleBattle, KnockedOutFighterRespawnsAndDrops) {
    a->hp = 0;
    a->mp = 12;
    ASSERT_EQ(a->Respawn(stage), 1u);
    const CkldVector3 h = *stage->GetHalfExtents();
    // The drop starts one fighter height below the top of the stage, taking the half extent upward
    // from y 0.
    EXPECT_EQ(a->position.y, h.y - a->height);
    EXPECT_EQ(a->hp, float(a->maxHp));
    EXPECT_EQ(a->state, CHARA_RESPAWN_DROP);
    // Its column is free of the stage's pillars.
    for (uint32_t i = 0; i < stage->GetTriangleCount(); ++i) {
        CkldVector3 p, q, r, hit;
        ASSERT_TRUE(stage->GetTriangle(i, &p, &q, &r));
        // The segment runs from one fighter height below y 0 up to the spawn point, so a triangle
        // crossing that column fails the test.
        const CkldVector3 bottom = CkldVector3::Make(a->position.x, -a->height, a->position.z);
        EXPECT_FALSE(IntersectSegmentTriangle(&bottom, &a->position, &p, &q, &r, &hit)) << "triangle " << i;
    }
    // The drop falls each frame until it has come down to mid height, and the fighter is free.
    const float top = a->position.y;
    StepFrames(30, 17);
    EXPECT_LT(a->position.y, top);
    // The loop stops when the state changes; the 1000-frame cap, 17 s, only guards against a drop
    // that never ends.
    for (int k = 0; k < 1000 && a->state == CHARA_RESPAWN_DROP; ++k)
        Step(17);
    EXPECT_EQ(a->state, CHARA_FREE);
    EXPECT_LE(a->position.y, 0);
    EXPECT_GT(a->position.y, -h.y);
    EXPECT_EQ(Violations(a), "");
}

// An escape burst beside a knocked-out fighter (still hittable where it lies) may not kill and
// leaves it as it was: no HP back, and neither fighter's damage counters move.
TEST_F(SampleBattle, AnEscapeBesideAKnockedOutFighterLeavesItDown) {
    b->ApplyDamage(int16_t(b->maxHp), 4, a, 1);
    ASSERT_EQ(b->state, CHARA_DOWN);
    b->position = a->position + CkldVector3::Make(0, 0, -6);
    // The position was assigned directly, so the pose is refreshed to match it before the burst is
    // tested against this fighter.
    b->UpdatePose();
    // Read after the knockout, so the damage that caused it is already in both counters and only
    // the burst could move them.
    const uint32_t taken = b->stats.counters[STAT_DAMAGE_TAKEN];
    const uint32_t dealt = a->stats.counters[STAT_DAMAGE_DEALT];
    a->state = CHARA_HIT_STUN;
    a->reactionType = 4;
    a->mp = 100;
    a->escapeGauge = 1;
    a->burstGauge = 100;
    a->ruleBytes[1] = 1;
    ASSERT_EQ(a->StartEscape(), 1u);
    const float before = b->reactionCountTime;
    bool hit = false;
    for (int k = 0; k < 60; ++k) {
        Step(17);
        // Since HP and counters must not move, a rise in reactionCountTime is the evidence of
        // contact. It is latched because the value need not stay raised until the last frame.
        hit = hit || b->reactionCountTime > before;
        EXPECT_EQ(b->hp, 0.0f) << "frame " << k;
    }
    EXPECT_TRUE(hit) << "the burst never reached it";
    EXPECT_EQ(b->state, CHARA_DOWN);
    EXPECT_EQ(b->stats.counters[STAT_DAMAGE_TAKEN], taken);
    EXPECT_EQ(a->stats.counters[STAT_DAMAGE_DEALT], dealt);
    EXPECT_EQ(a->stats.counters[STAT_COMBO_DAMAGE], dealt);
    EXPECT_EQ(Violations(b), "");
}

// A host's fighter packed each frame and applied to a copy: the copy follows.
TEST_F(SampleBattle, RecordsReproduceAFighterOnACopy) {
    CPlayerChara* copy = new CPlayerChara();
    // Only the CCharaRecord part is assigned; the battle state and the animation controllers are
    // then set up on the copy itself, so it shares no controllers through this assignment.
    static_cast<CCharaRecord&>(*copy) = static_cast<CCharaRecord&>(*a);
    copy->ResetForBattle(a->fighterBit, a->team, a->colourIndex);
    copy->CreateAnimControllers();
    // The delta lives across frames while the state record starts from zero each time. The delta
    // is applied only when PackNetState reports a change, and before that frame's state.
    tag_KLDCHARANETDELTA delta{};
    a->mp = 37.5f;
    a->SetMotion(a->motionTable[51], 0, 1);
    a->facing.y = 123.4f;
    a->state = CHARA_GUARD;
    a->hp = 812.3f;
    a->position.x += 3.25f;
    for (int i = 0; i < 10; ++i) {
        Step(17);
        a->AdvanceAnimation(1.0f);
        tag_KLDCHARANETSTATE s{};
        const uint32_t changed = a->PackNetState(&s, &delta, nullptr, nullptr, nullptr, 0);
        if (changed) {
            ASSERT_EQ(copy->ApplyNetDelta(&delta), 1u);
        }
        ASSERT_EQ(copy->ApplyNetState(&s, fighters), 1u);
    }
    EXPECT_EQ(copy->position.x, a->position.x);
    EXPECT_EQ(copy->position.z, a->position.z);
    EXPECT_NEAR(copy->facing.y, 123.4f, 0.05f);
    EXPECT_EQ(copy->motion, a->motion);
    EXPECT_EQ(copy->motionTime, a->motionTime);
    // The tolerance is one step of 100 divided by 255, about 0.39. 37.5 lies at 95.6 steps, so
    // rounding either way stays inside it. Position and motion time are compared exactly and so
    // must arrive unrounded.
    EXPECT_NEAR(copy->mp, 37.5f, 1 / 2.55f);
    EXPECT_NEAR(copy->hp, 812.3f, 0.1f);
    EXPECT_EQ(copy->state, CHARA_GUARD);
    EXPECT_EQ(copy->GetTarget(), b);
    copy->Destroy();
}

// Short seeded scripts of random commands: nothing goes out of its range or turns non-finite.
TEST_F(SampleBattle, RandomCommandsKeepTheFightersSound) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SysSrand(seed);
        // The script has its own generator, apart from the one seeded by SysSrand, so random draws
        // inside the game do not shift the commands. The unsigned product wraps, which spreads the
        // small seeds apart.
        uint32_t script = seed * 2654435761u;
        auto next = [&script](uint32_t n) {
            script = script * 1103515245u + 12345u;
            // The high bits are used because the low bits of such a generator repeat after short
            // periods.
            return (script >> 16) % n;
        };
        control = [&](CChara* f, uint8_t slot) {
            // Values 0 to 10 issue a command and 11 falls to the default, so some frames only run
            // the state.
            switch (next(12)) {
            case 0:
                f->request = uint8_t(next(10));
                break;
            case 1:
                f->PlayVoice(uint8_t(next(30)));
                break;
            case 2:
                f->SpawnEffect(&f->position, &f->facing, uint8_t(next(2)), uint16_t(next(20)),
                               uint8_t(next(2)), 0, uint8_t(next(200)), uint8_t(next(200)), uint8_t(next(40)),
                               1);
                break;
            case 3:
                f->ReleaseEffectSlot(uint8_t(next(40)));
                break;
            case 4:
                // The table is indexed directly, so the draw must stay within its roles; 99 is the
                // highest here.
                f->SetMotion(f->motionTable[next(100)], uint8_t(next(2)), 0);
                break;
            case 5:
                f->PlaySound(uint16_t(next(40)), &f->position, uint8_t(next(2)), uint8_t(next(2)));
                break;
            case 6:
                f->StopLoopSound();
                break;
            case 7: {
                // Each axis runs from -10 to 10, so the direction can be the zero vector, and
                // turning toward it must not produce a non-finite angle.
                const CkldVector3 d =
                    CkldVector3::Make(float(next(21)) - 10, float(next(21)) - 10, float(next(21)) - 10);
                f->TurnYawToward(&d, float(next(700)));
                f->TurnPitchToward(&d, float(next(700)));
                break;
            }
            case 8:
                f->SwitchWeapon(uint8_t(next(4)));
                break;
            case 9:
                // One frame in 12 times one in 20 makes a respawn about once in 240 calls, rare
                // enough for other states to develop in between.
                if (next(20) == 0) f->Respawn(stage);
                break;
            case 10:
                f->SetWeaponAnimation(uint8_t(next(5)), 1);
                break;
            default:
                break;
            }
            // The state runs after the command in the same callback, so a request or motion set
            // above is acted on before the next check.
            f->RunState(&cameras[slot], fighters, count);
            f->UpdateStatus();
            f->UpdateAnimRate();
        };
        for (int k = 0; k < 300; ++k) {
            // Frame times cycle through 1, 17 and 34 ms, so 300 frames cover 5.2 s with uneven
            // steps.
            Step(k % 3 == 0 ? 1 : k % 3 == 1 ? 17 : 34);
            ASSERT_EQ(Violations(a), "") << "seed " << seed << " frame " << k;
            ASSERT_EQ(Violations(b), "") << "seed " << seed << " frame " << k;
        }
        // Clears the effects this seed left running, so they do not carry over into the next
        // script; the fighters keep their state.
        KillAllEffects();
    }
}
