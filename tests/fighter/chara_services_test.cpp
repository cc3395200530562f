// The fighter's services: motions and the animation clock, the weapon's animation and the
// form change, voices with their priority, the looped sound, effect slots and what their
// attachment codes follow, and what each mirrors to the peers.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
// Each test loads a kit character, changes a fighter's fields directly, calls one service and
// checks the fighter's own state together with the messages that `sent` recorded. `SetUp` loads
// the plain character and defines the effects and sounds the tests spawn by number. A test that
// needs other data calls `kit.Load` again before `kit.Fighter`, because a fighter takes its counts
// from the record loaded at that moment. Time moves only by explicit steps, through `Advance` or
// `UpdateAnimRate`, each as long as the last `SetFrameTime` set.
struct Services : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        // Spawning needs a definition: a number left out here, such as the 300 used further down,
        // makes `SpawnEffect` return 0.
        for (uint16_t n : {7, 40, 41, 44, 81})
            kit.DefineEffect(n, 2.0f);
        kit.DefineSound(90);
        kit.DefineSound(91);
    }
    // Steps the fighter's own clock for that many frames.
    static void Advance(CChara* f, int frames) {
        // Steps at rate 1 directly, so the rate that `UpdateAnimRate` picks from state, burst and
        // hit stop plays no part.
        for (int i = 0; i < frames; ++i)
            f->AdvanceAnimation(1.0f);
    }
    // A fighter's motion length is 0.0001 s short of the set's own: set 3 of 1.5 s ends at 1.4999.
    float Length(uint8_t set) { return kKitMotionLengths[set] - 0.0001f; }
};
} // namespace

TEST_F(Services, SetMotionRestartsOnlyWhenForcedOrNew) {
    CChara* f = kit.Fighter();
    EXPECT_EQ(f->SetMotion(2, 0, 0), 1u);
    Advance(f, 10);
    const float t = f->motionTime;
    EXPECT_GT(t, 0.1f);
    // Asking again for the running motion returns 0 and leaves its clock alone. Code that requests
    // the same motion every frame would otherwise hold it at its first frame.
    EXPECT_EQ(f->SetMotion(2, 0, 0), 0u);
    EXPECT_EQ(f->motionTime, t);
    EXPECT_EQ(f->SetMotion(2, 1, 1), 1u);
    EXPECT_EQ(f->motionTime, 0.0f);
    EXPECT_FLOAT_EQ(f->GetMotionLength(), Length(2));
}

// A motion runs to its length and stops there; the neutral set loops on.
TEST_F(Services, MotionsEndAtTheirLengthAtEveryFrameTime) {
    // The frame times run from far shorter than a normal frame to a third of the motion, so both
    // rounding over many steps and a large overshoot are covered.
    for (uint32_t ms : {1u, 17u, 34u, 500u}) {
        SetFrameTime(ms);
        CChara* f = kit.Fighter();
        f->SetMotion(3, 1, 1); // 1.5 s
        int frames = 0;
        // The cap of 5000 makes a motion that does not end fail the checks below instead of
        // hanging the run; the slowest row needs about 1500 steps.
        while (!f->IsMotionFinished() && frames < 5000) {
            f->AdvanceAnimation(1.0f);
            ++frames;
        }
        EXPECT_FLOAT_EQ(f->motionTime, Length(3)) << ms;
        // A motion counts as finished within 0.001 s of its length. At 1 ms, 1499 steps reach
        // 1.499, which is near enough to 1.4999, and the clock is then set to the exact length. At
        // 500 ms, 1.4989 / 0.5 rounds up to 3 steps.
        EXPECT_EQ(frames, int(std::ceil((Length(3) - 0.001f) / (ms * 0.001f)))) << ms;
        Advance(f, 3);
        EXPECT_FLOAT_EQ(f->motionTime, Length(3)) << ms;
        f->SetMotion(f->motionTable[0], 1, 1);
        Advance(f, 3000 / int(ms) + 2);
        // The neutral motion's clock is not wrapped back: after a little over 3 s it reads more
        // than one length.
        EXPECT_GT(f->motionTime, Length(0)) << ms;
    }
}

TEST_F(Services, BanishPoseHoldsWhileItsMoveGoesOn) {
    CChara* f = kit.Fighter();
    f->motionTable[MOTION_BANISH] = 5; // 3 s
    f->SetMotion(f->motionTable[MOTION_BANISH], 1, 1);
    f->dashAngle = 30;
    // 30 frames of 17 ms would reach 0.51 s, yet the pose stops at 0.2 s while `dashAngle` is 30.
    // At -1 the clock runs on from there.
    Advance(f, 30);
    EXPECT_FLOAT_EQ(f->motionTime, 0.2f);
    f->dashAngle = -1;
    Advance(f, 3);
    EXPECT_GT(f->motionTime, 0.2f);
}

TEST_F(Services, AnimationRateByState) {
    const struct {
        const char* row;
        uint8_t state, reaction, burst;
        float hitStop;
        float rate; // 0: stands still
    } rows[] = {
        {"free", CHARA_FREE, 0, 0, 0, 1.0f},           {"melee in burst", CHARA_MELEE, 0, 1, 0, 1.2f},
        {"melee", CHARA_MELEE, 0, 0, 0, 1.0f},         {"light stun", CHARA_HIT_STUN, 3, 0, 0, 1.2f},
        {"heavy stun", CHARA_HIT_STUN, 6, 0, 0, 1.0f}, {"bound", CHARA_HIT_STUN, 12, 0, 0, 0.0f},
        {"hit stop", CHARA_FREE, 0, 0, 0.1f, 0.0f},
    };
    // A new fighter for each row starts the clock at zero, so one update shows the rate directly:
    // light stun gives 0.017 * 1.2 = 0.0204 s. Hit stop holds the pose even in the free state.
    for (const auto& r : rows) {
        CChara* f = kit.Fighter();
        f->SetMotion(5, 1, 1);
        f->state = r.state;
        f->reactionType = r.reaction;
        f->burst = r.burst;
        f->hitStopTime = r.hitStop;
        f->UpdateAnimRate();
        EXPECT_FLOAT_EQ(f->motionTime, 0.017f * r.rate) << r.row;
    }
}

TEST_F(Services, RemoteCopiesSetTheirTimeWithoutAdvancing) {
    CChara* f = kit.Fighter();
    f->SetMotion(5, 1, 1);
    f->motionTime = 1.25f;
    // A rate of 0 moves nothing but still copies `motionTime` to the motion clock and the skin
    // instance. Whoever writes the time from outside needs this call for the model to show it.
    f->AdvanceAnimation(0);
    // 1.25 has an exact binary form, so the comparisons can be exact.
    EXPECT_EQ(f->motionTime, 1.25f);
    EXPECT_EQ(f->motionClock, 1.25f);
    EXPECT_DOUBLE_EQ(GetSkin(FighterKit::kSkin)->GetInstance(f->skinInstance)->time, 1.25);
}

TEST_F(Services, WeaponAnimationsEndByForm) {
    const struct {
        uint8_t form, weapon, animation, after;
    } rows[] = {
        {0, 0, 3, 0}, // plays once, back to rest
        {2, 0, 3, 3}, // never returns by itself
        {11, 0, 2, 1}, {11, 0, 1, 1}, {11, 0, 3, 0}, {12, 2, 1, 3},
        {12, 2, 2, 4}, {12, 2, 3, 3}, {12, 0, 2, 0},
    };
    for (const auto& r : rows) {
        TestChara c = FighterKit::Chara();
        // A third weapon row makes weapon 2 valid for the form 12 cases.
        c.weapons = {c.weapons[0], c.weapons[1], c.weapons[0]};
        ASSERT_TRUE(kit.Load(c, r.form));
        CChara* f = kit.Fighter();
        f->weapon = r.weapon;
        f->SetWeaponAnimation(r.animation, 0);
        SetFrameTime(100);
        // The end value depends on form, weapon and animation together: form 12 turns animation 2
        // into 4 with weapon 2, but into 0 with weapon 0.
        Advance(f, 40); // 4 s: past every set's length
        EXPECT_EQ(f->weaponAnim, r.after) << "form " << int(r.form) << " animation " << int(r.animation);
        // The frame time is global, so it is put back before the next row builds its fighter.
        SetFrameTime(17);
    }
}

TEST_F(Services, WeaponSwitchFlashesOnceAndIsMirrored) {
    CChara* f = kit.Fighter();
    f->SwitchWeapon(0); // already held
    EXPECT_EQ(sent.Count(SENT_EFFECT), 0u);
    // A value other than 0 makes the reset by the switch visible.
    f->weaponAnim = 2;
    f->SwitchWeapon(1);
    EXPECT_EQ(f->weapon, 1);
    EXPECT_EQ(f->weaponAnim, 0);
    ASSERT_EQ(sent.Count(SENT_WEAPON_ANIMATION), 1u);
    const std::vector<SentEvent> flash = sent.Of(SENT_EFFECT);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0].id, 44);
    EXPECT_EQ(flash[0].codes[0], 2);
    EXPECT_EQ(flash[0].slot, EFFECT_SLOT_NONE);
    ASSERT_EQ(CountEffects(), 1u);
    // Code 2 in the message and this pointer are the same choice, once for the peers and once for
    // the local effect: both follow the weapon.
    EXPECT_EQ(GetFirstEffect()->followPosition, &f->weaponPosition);
}

// A line of lower priority still sounds, but the face keeps the stronger line's expression; a
// line of equal priority takes the face over.
TEST_F(Services, VoicePriorityDecidesTheFace) {
    CChara* f = kit.Fighter();
    // Kit lines: priority line % 4, expression (line, line + 1, line + 2).
    EXPECT_EQ(f->PlayVoice(3), 0); // priority 3
    EXPECT_EQ(f->expression[0], 3);
    EXPECT_EQ(f->PlayVoice(2), 0); // priority 2: sounds, face stays
    EXPECT_EQ(f->expression[0], 3);
    EXPECT_EQ(f->voiceSoundId, f->voices[2].soundId);
    EXPECT_NE(f->voiceCopy, CHARA_NO_COPY);
    EXPECT_EQ(IsSoundPlaying(f->voiceSoundId, f->voiceCopy), 1);
    EXPECT_EQ(f->PlayVoice(7), 0); // priority 3 again: takes the face
    EXPECT_EQ(f->expression[0], 7);
    // A line that cannot be played returns 0xFF and sends nothing, which is why the count below is
    // 3 after four calls.
    EXPECT_EQ(f->PlayVoice(26), 0xFF);
    EXPECT_EQ(sent.Count(SENT_VOICE), 3u);
    // Stopping also drops the priority to 0, so any later line can take the face again.
    f->StopVoice();
    EXPECT_EQ(f->voicePriority, 0.0f);
    EXPECT_EQ(f->voiceCopy, CHARA_NO_COPY);
    EXPECT_EQ(f->expression[0], 0);
    f->StopVoice(); // nothing plays: still mirrored
    EXPECT_EQ(sent.Count(SENT_VOICE_STOP), 2u);
}

TEST_F(Services, PartnerVoiceMovesTheChildsFace) {
    TestChara c = FighterKit::Chara();
    c.voices[5].partnerVoice = 50 + 9; // child 1, its row 9
    c.voices[6].partnerVoice = 200;    // no such child slot
    ASSERT_TRUE(kit.Load(c));
    CChara* f = kit.Fighter();
    CChara* child = kit.Fighter();
    f->children[1] = child;
    f->PlayVoice(5);
    EXPECT_EQ(child->expression[0], 9);
    // The child takes the priority of the speaker's line, 5 % 4 = 1, along with the expression of
    // its own row 9.
    EXPECT_EQ(child->voicePriority, f->voices[5].priority);
    // A partner number without a child behind it does not stop the speaker's own line.
    EXPECT_EQ(f->PlayVoice(6), 0);
    f->children[1] = nullptr;
}

TEST_F(Services, OneLoopedSoundPerFighter) {
    CChara* f = kit.Fighter();
    const uint8_t first = f->PlaySound(90, &f->position, 0, 1);
    // Starting a second loop stops the first, since the fighter remembers a single looped sound.
    // That replacement is not sent as a stop: the count below is 1, from the explicit call alone.
    const uint8_t second = f->PlaySound(91, &f->position, 0, 1);
    EXPECT_EQ(IsSoundPlaying(90, first), 0);
    EXPECT_EQ(IsSoundPlaying(91, second), 1);
    EXPECT_EQ(f->loopSoundId, 91);
    f->StopLoopSound();
    EXPECT_EQ(IsSoundPlaying(91, second), 0);
    // With no loop running nothing is sent, unlike `StopVoice`, which sends its message every
    // time.
    f->StopLoopSound();
    EXPECT_EQ(sent.Count(SENT_STOP_LOOP), 1u);
    // Sound 255 means no sound: no copy is returned and no message goes out.
    EXPECT_EQ(f->PlaySound(255, nullptr, 0, 0), CHARA_NO_COPY);
    EXPECT_EQ(sent.Count(SENT_SOUND), 2u);
}

TEST_F(Services, ASoundWithoutAPositionIsMirroredAtTheFighter) {
    CChara* f = kit.Fighter();
    f->position.Set(3, 4, 5);
    f->PlaySound(90, nullptr, 0, 0);
    const std::vector<SentEvent> s = sent.Of(SENT_SOUND);
    // The peers get the fighter's position at the time of the call, not an empty one.
    ASSERT_EQ(s.size(), 1u);
    ASSERT_TRUE(s[0].hasPosition);
    EXPECT_EQ(s[0].position.z, 5.0f);
}

TEST_F(Services, EffectSlotsKeepOneInstanceEach) {
    CChara* f = kit.Fighter();
    ASSERT_EQ(f->SpawnEffect(&f->position, nullptr, 0, 40, 0, 0, ATTACH_NONE, ATTACH_NONE, 5, 1), 1u);
    CEffectInstance* first = f->GetEffectSlot(5);
    ASSERT_NE(first, nullptr);
    f->SpawnEffect(&f->position, nullptr, 0, 40, 0, 0, ATTACH_NONE, ATTACH_NONE, 5, 1);
    // The second spawn into slot 5 ended the first effect, so the count stays at 1.
    EXPECT_EQ(CountEffects(), 1u);
    EXPECT_NE(f->GetEffectSlot(5), nullptr);
    // Slot 25 keeps nothing: both run on.
    f->SpawnEffect(&f->position, nullptr, 0, 40, 0, 0, ATTACH_NONE, ATTACH_NONE, 25, 0);
    f->SpawnEffect(&f->position, nullptr, 0, 40, 0, 0, ATTACH_NONE, ATTACH_NONE, 25, 0);
    EXPECT_EQ(CountEffects(), 3u);
    EXPECT_EQ(f->ReleaseEffectSlot(25), 0u);
    EXPECT_EQ(f->ReleaseEffectSlot(5), 1u);
    EXPECT_EQ(f->ReleaseEffectSlot(5), 0u);
    EXPECT_EQ(CountEffects(), 2u);
    // Only a release that found something is sent: slot 25 and the second try on slot 5 add
    // nothing, and neither did the replacement above.
    EXPECT_EQ(sent.Count(SENT_EFFECT_RELEASE), 1u);
    // A definition that does not exist spawns nothing and leaves the slot.
    f->SpawnEffect(&f->position, nullptr, 0, 40, 0, 0, ATTACH_NONE, ATTACH_NONE, 6, 0);
    // The definition is checked before the slot is emptied, so a failed spawn does not cost the
    // effect already there.
    EXPECT_EQ(f->SpawnEffect(&f->position, nullptr, 0, 300, 0, 0, 0, 0, 6, 1), 0u);
    EXPECT_NE(f->GetEffectSlot(6), nullptr);
    // Bit slots exist for the bits the character has.
    EXPECT_EQ(f->SpawnEffect(&f->position, nullptr, 0, 40, 0, 0, 0, 0, EFFECT_SLOT_BIT_FIRST + 1, 0), 1u);
    EXPECT_NE(f->GetEffectSlot(EFFECT_SLOT_BIT_FIRST + 1), nullptr);
    // The character has two bits, so the second bit slot is the last and the next one has no
    // handle.
    EXPECT_EQ(f->GetEffectSlotHandle(EFFECT_SLOT_BIT_FIRST + 2), nullptr);
}

// What a position code follows, by the character's counts: the first rule that fits decides.
TEST_F(Services, PositionCodesAgainstTheCounts) {
    TestChara many = FighterKit::Chara();
    // With 18 attachment points their codes run from 5 to 22 and overlap the sphere codes that
    // start at 21. Code 22 is then point 17 for this fighter, but sphere 1 for one with 3 points.
    many.attachPoints.resize(18);
    ASSERT_TRUE(kit.Load(many));
    CChara* wide = kit.Fighter();
    // `wide` keeps its 18 points after this load; only fighters made from here on have the plain
    // counts.
    ASSERT_TRUE(kit.Load(FighterKit::Chara())); // 3 attachment points, 8 spheres, 2 bits
    CChara* f = kit.Fighter();
    CChara* t = kit.Fighter(2);
    CChara* child = kit.Fighter(1);
    f->target = t;
    f->children[0] = child;
    struct Row {
        CChara* who;
        uint8_t code;
        const CkldVector3* expected;
    };
    const Row rows[] = {
        {f, 0, &f->position},
        {f, 1, &t->position},
        {f, 2, &f->weaponPosition},
        {f, 3, &f->barrierPosition},
        {f, 4, &t->barrierPosition},
        {f, 5, &f->attachPointPositions[0]},
        {f, 7, &f->attachPointPositions[2]},
        {f, 8, nullptr}, // past the attachment points, below the spheres
        {f, 21, &f->hitSphereCentres[0]},
        {f, 22, &f->hitSphereCentres[1]},
        {f, 28, &f->hitSphereCentres[7]},
        {f, 30, nullptr},
        {wide, 22, &wide->attachPointPositions[17]},
        {f, 81, &t->hitSphereCentres[0]},
        {f, 89, nullptr}, // the target has 8 spheres
        {f, 141, &child->position},
        {f, 142, nullptr},
        {f, 143, nullptr},
        {f, 146, &f->bits[0].muzzle},
        {f, 147, &f->bits[1].muzzle},
        {f, 148, nullptr},
        {f, 166, &f->bits[0].position},
        {f, 168, nullptr},
        {f, ATTACH_NONE, nullptr},
    };
    for (const Row& r : rows) {
        // With the earlier effects gone, `GetFirstEffect` can only return this row's. A code that
        // resolves to nothing still spawns, it just stays where it was put.
        KillAllEffects();
        ASSERT_EQ(r.who->SpawnEffect(&r.who->position, nullptr, 0, 40, 0, 0, r.code, ATTACH_NONE, 255, 0),
                  1u);
        EXPECT_EQ(GetFirstEffect()->followPosition, r.expected) << "code " << int(r.code);
    }
    // Without a target its codes follow nothing.
    f->target = nullptr;
    for (uint8_t code : {1, 4, 81}) {
        KillAllEffects();
        f->SpawnEffect(&f->position, nullptr, 0, 40, 0, 0, code, ATTACH_NONE, 255, 0);
        EXPECT_EQ(GetFirstEffect()->followPosition, nullptr) << "code " << int(code);
    }
    f->children[0] = nullptr;
}

TEST_F(Services, RotationCodes) {
    CChara* f = kit.Fighter();
    CChara* t = kit.Fighter(2);
    f->target = t;
    // Rotation codes share the numbers but not all the sources: every sphere code tested here
    // gives the fighter's one effect rotation, while an attachment point and a child give none.
    const struct {
        uint8_t code;
        const CkldVector3* expected;
    } rows[] = {{0, &f->facing},          {1, &t->facing},
                {2, &f->weaponRotation},  {3, &f->barrierRotation},
                {4, &t->barrierRotation}, {21, &f->effectRotation},
                {141, nullptr},           {146, &f->bits[0].direction},
                {148, nullptr},           {5, nullptr},
                {ATTACH_NONE, nullptr}};
    for (const auto& r : rows) {
        KillAllEffects();
        f->SpawnEffect(&f->position, nullptr, 0, 40, 0, 0, ATTACH_NONE, r.code, 255, 0);
        EXPECT_EQ(GetFirstEffect()->followDirection, r.expected) << "code " << int(r.code);
    }
}

TEST_F(Services, PendingSwingEffectWaitsForALiveSphere) {
    CChara* f = kit.Fighter();
    f->pendingHitEffect = 7;
    f->pendingHitSound = 90;
    f->activeHitMask = 4; // no sphere has mask 4
    f->SpawnPendingHitEffect();
    // The sound does not wait for a sphere and is cleared once sent, so the next call does not
    // repeat it. The effect stays pending for a later frame.
    EXPECT_EQ(f->pendingHitEffect, 7);
    EXPECT_EQ(f->pendingHitSound, 0xFFFF);
    EXPECT_EQ(sent.Count(SENT_SOUND), 1u);
    f->activeHitMask = 2; // sphere 3
    f->hitSphereCentres[3].Set(1, 2, 3);
    // 255 is cleared like a real sound but sends nothing, so the count stays at 1.
    f->pendingHitSound = 255;
    f->SpawnPendingHitEffect();
    EXPECT_EQ(f->pendingHitEffect, 0xFFFF);
    EXPECT_EQ(f->pendingHitSound, 0xFFFF);
    EXPECT_EQ(sent.Count(SENT_SOUND), 1u);
    ASSERT_EQ(CountEffects(), 1u);
    // The effect starts at the centre of the sphere that the mask selects.
    EXPECT_EQ(GetFirstEffect()->position.z, 3.0f);
}

TEST_F(Services, FormChangeKeepsHealthAndTheDownMotion) {
    TestChara other = FighterKit::Chara();
    SetCharaU16(&other, 298, 900);
    SetCharaU8(&other, 326, 0); // intro weapon 0
    // Fewer spheres than the 8 of the old form show that the sphere array is really replaced.
    other.hitSpheres.resize(4);
    const CCharaRecord* form = kit.AddRecord(other, 5);
    ASSERT_NE(form, nullptr);
    CChara* f = kit.Fighter();
    f->hp = 250;
    f->powerLevel = 2;
    f->powerTime = 5;
    f->state = CHARA_DOWN;
    f->SetMotion(f->motionTable[34], 1, 1);
    // A time inside the motion tells a kept motion from one started again at 0.
    f->motionTime = 0.7f;
    const uint8_t downMotion = f->motion;
    // Code 23 is sphere 2. The form change replaces the sphere array, so a pointer kept into it
    // would dangle; it has to be cleared while the effect itself lives on.
    f->SpawnEffect(&f->position, nullptr, 0, 40, 1, 0, 23, ATTACH_NONE, 7, 0);
    CEffectInstance* onSphere = f->GetEffectSlot(7);
    f->SpawnEffect(&f->position, nullptr, 0, 40, 1, 0, 0, ATTACH_NONE, 8, 0);
    CEffectInstance* onFighter = f->GetEffectSlot(8);
    f->ChangeForm(form, 1, 0);
    EXPECT_EQ(f->maxHp, 600);
    EXPECT_EQ(f->hp, 250.0f);
    EXPECT_EQ(f->powerLevel, 0);
    EXPECT_EQ(f->powerTime, 0.0f);
    EXPECT_EQ(f->formId, 5);
    EXPECT_EQ(f->motion, downMotion);
    EXPECT_EQ(f->motionTime, 0.7f);
    EXPECT_EQ(f->hitSphereCount, 4);
    EXPECT_EQ(f->weapon, 0);
    EXPECT_GE(f->skinInstance, 0);
    // An effect on a sphere of the old arrays stays where the sphere was; one on the fighter
    // follows it on.
    EXPECT_EQ(onSphere->followPosition, nullptr);
    EXPECT_EQ(onFighter->followPosition, &f->position);
    EXPECT_EQ(sent.Count(SENT_MODEL), 1u);
    EXPECT_EQ(sent.Of(SENT_MODEL)[0].id, 5);
    // A null form changes nothing and sends nothing.
    f->ChangeForm(nullptr, 1, 0);
    EXPECT_EQ(sent.Count(SENT_MODEL), 1u);
    // Standing, the new form starts its neutral motion.
    f->state = CHARA_FREE;
    // With the second argument 0 the change stays local, so the message count does not move.
    f->ChangeForm(kit.record, 0, 0);
    EXPECT_EQ(f->motion, f->motionTable[0]);
    EXPECT_EQ(f->hitSphereCount, 8);
    EXPECT_EQ(sent.Count(SENT_MODEL), 1u);
}

TEST_F(Services, MomentumCoastsUnlessTheSkillMovesTheFighter) {
    const struct {
        uint8_t state, skill, phase;
        uint8_t coasts;
    } rows[] = {
        {CHARA_SKILL, 1, 0, 1},  {CHARA_SKILL, 75, 0, 0},           {CHARA_SKILL, 5, 0, 1},
        {CHARA_SKILL, 5, 1, 0},  {CHARA_SKILL, 63, 1, 0},           {CHARA_SKILL, 63, 2, 1},
        {CHARA_SKILL, 82, 1, 0}, {CHARA_PROTECTED_SKILL, 75, 0, 1}, {CHARA_PROTECTED_SKILL, 22, 0, 0},
        {CHARA_FREE, 53, 0, 0},
    };
    CChara* f = kit.Fighter();
    // Skill numbers count only together with the state: 75 stops the coasting as a plain skill but
    // not as a protected one. Some skills decide by phase, such as 63, which moves the fighter in
    // phase 1 and coasts in phase 2. Outside the skill states nothing coasts.
    for (const auto& r : rows) {
        f->state = r.state;
        f->skillId = r.skill;
        f->skillPhase = r.phase;
        EXPECT_EQ(f->LetsMomentumCoast(), r.coasts)
            << int(r.state) << "/" << int(r.skill) << "/" << int(r.phase);
    }
    f->state = CHARA_SKILL;
    f->skillId = 1;
    f->skillStateFlag = 1;
    f->skillSlot = 1;
    // Skill 1 coasts by its number, but start kind 3 in its table row overrides that while the
    // state flag is set.
    f->skillTableA[1].startKind = 3;
    EXPECT_EQ(f->LetsMomentumCoast(), 0);
    f->skillSlot = 200; // not a table-A slot: read nothing
    EXPECT_EQ(f->LetsMomentumCoast(), 1);
}

// A damaged record's numbers past what it or its model holds are skipped, never read past.
TEST_F(Services, NumbersPastTheRecordAreSkipped) {
    TestChara c = FighterKit::Chara();
    c.motionTable[0] = 200; // no such animation set
    c.voices.resize(2);
    ASSERT_TRUE(kit.Load(c));
    CChara* f = kit.Fighter();
    EXPECT_EQ(f->motion, 200);
    // A motion without an animation set has length 0 and so counts as finished at once, which
    // keeps anything waiting for its end from waiting forever.
    EXPECT_EQ(f->GetMotionLength(), 0.0f);
    f->UpdateAnimRate();
    EXPECT_TRUE(f->IsMotionFinished());
    EXPECT_EQ(f->PlayVoice(2), 0xFF);
    f->StopVoiceLine(9);
    EXPECT_EQ(sent.Count(SENT_VOICE_STOP), 0u);
    f->weapon = 9; // past the rows
    f->SetWeaponAnimation(2, 0);
    f->UpdateAnimRate();
    // A weapon without a row reports no animation end.
    EXPECT_EQ(f->UpdateWeaponAnimEnd(), 0u);
    f->SwitchWeapon(200);
    // No value is checked after the switch; the updates only have to return without reading past
    // the rows.
    f->UpdateAnimRate();
}
