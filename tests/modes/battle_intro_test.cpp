// The battle intro through the versus scene: its timeline at 17 ms frames, who speaks the
// intro line, the skip, a long line, the announcer pair and the cameras behind the fighters.
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "modes/battle_intro.h"
#include "modes/versus_state.h"
#include "tests/support/versus_fixture.h"

#include <gtest/gtest.h>

namespace {
// Drives the intro frame by frame through the versus scene and watches the shared mode flow. The
// sub-states run from the fade in through the camera sweep, the black and the ready call to the go
// call, after which the scene's state becomes the battle. SetUp starts the scene, each test then
// loads a battle with its own slots, and FramesIn moves it on to the sub-state under test.
class BattleIntro : public VersusTest {
  protected:
    void SetUp() override {
        VersusTest::SetUp();
        Start();
    }
    CModeFlow& Flow() { return VersusState.Flow; }
    CChara* F(int i) { return VersusState.Fighters[i]; }
    // Frames until the intro leaves the sub-state; how many it took.
    int FramesIn(uint8_t subState) {
        int n = 0;
        // The cap of 10000 frames ends the loop if the intro hangs. If the sub-state has already
        // passed, the answer is 0 and no frame runs.
        while (VersusState.State == VERSUS_INTRO && Flow().SubState == subState && n < 10000) {
            Frame();
            ++n;
        }
        return n;
    }
    bool Speaking(CChara* f) { return f->voicePriority > 0; }
};

const uint8_t P1 = SLOT_PAD1, P2 = SLOT_PAD2, C = SLOT_COMPUTER;

TEST_F(BattleIntro, EachStepTakesItsTimeAndTheAnnouncerSaysReadyAndGoFromOnePair) {
    ASSERT_TRUE(LoadBattle({C, C}));
    EXPECT_EQ(FramesIn(INTRO_FADE_IN), 17);
    // Without a voice the sweep ends with its track at 4.5 s.
    EXPECT_EQ(FramesIn(INTRO_SWEEP), 265);
    EXPECT_EQ(FramesIn(INTRO_TO_BLACK), 17);
    // The pair has to be noted now, because the cursor is back at 0 once the battle begins.
    const uint32_t pair = Flow().Cursor;
    ASSERT_LT(pair, 18u);
    EXPECT_TRUE(Playing(uint16_t(READY_VOICE_FIRST + pair)));
    EXPECT_EQ(FramesIn(INTRO_FROM_BLACK), 17);
    // 115 frames are 1955 ms and 116 are 1972, the first past 1960.
    EXPECT_EQ(FramesIn(INTRO_READY), 116) << "the go voice at 1960 ms";
    EXPECT_TRUE(Playing(uint16_t(GO_VOICE_FIRST + pair)));
    for (uint16_t r = 0; r < 18; ++r) {
        if (r == pair) continue;
        EXPECT_FALSE(Playing(uint16_t(GO_VOICE_FIRST + r))) << r;
    }
    // The clock runs on from the ready step: 1972 + 37 * 17 = 2601 ms, while 36 frames would give
    // only 2584.
    EXPECT_EQ(FramesIn(INTRO_GO), 37) << "the battle at 2600 ms";
    EXPECT_EQ(VersusState.State, VERSUS_BATTLE);
    EXPECT_EQ(Flow().PhaseTimer, 0u);
    EXPECT_EQ(Flow().Cursor, 0u);
    EXPECT_EQ(Flow().SubState, 0);
}

TEST_F(BattleIntro, OnlyALoneHumanOnPadOneSpeaksTheIntroLine) {
    struct Row {
        const char* what;
        std::initializer_list<uint8_t> kinds;
        int speaker; // -1 nobody
    };
    const Row rows[] = {
        {"one human on pad 1", {C, P1}, 1},
        {"two humans", {P1, P2}, -1},
        {"one human on pad 2", {P2, C}, -1},
        {"computers", {C, C}, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(LoadBattle(r.kinds));
        FramesIn(INTRO_FADE_IN);
        ASSERT_EQ(Flow().SubState, INTRO_SWEEP);
        // A speaker of -1 equals no slot, so both fighters must then be silent.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Speaking(F(i)), i == r.speaker) << "slot " << i;
        // Each row loads its own battle, so the last one is given back first.
        VersusReleaseBattle();
    }
}

TEST_F(BattleIntro, AnyPadZeroButtonSkipsTheSweepAndStopsTheLine) {
    ASSERT_TRUE(LoadBattle({P1, C}));
    FramesIn(INTRO_FADE_IN);
    ASSERT_TRUE(Speaking(F(0)));
    Frame({KEY_CANCEL});
    EXPECT_EQ(Flow().SubState, INTRO_TO_BLACK);
    EXPECT_FALSE(Speaking(F(0)));
    EXPECT_EQ(Flow().PhaseTimer, 0u);
}

TEST_F(BattleIntro, ALongLineHoldsTheSweepOnItsLastKeyUntilItEnds) {
    ASSERT_TRUE(LoadBattle({P1, C}));
    FramesIn(INTRO_FADE_IN);
    // Held by hand, the priority makes the line look unfinished. The 400 frames are 6800 ms, well
    // past the track's 4.5 s, so only the voice can be holding the sweep.
    F(0)->voicePriority = 100;
    for (int k = 0; k < 400; ++k)
        Frame();
    EXPECT_EQ(Flow().SubState, INTRO_SWEEP);
    const CkldVector3 eye = VersusState.PlayerCamera[0].eye;
    Frame();
    EXPECT_EQ(VersusState.PlayerCamera[0].eye.x, eye.x) << "the camera rests on the last key";
    F(0)->voicePriority = 0;
    Frame();
    EXPECT_EQ(Flow().SubState, INTRO_TO_BLACK);
}

TEST_F(BattleIntro, InTheDarkTheCamerasTurnBehindTheirFightersAndTheSweepsPlainDrawEnds) {
    ASSERT_TRUE(LoadBattle({P1, P2}));
    EXPECT_EQ(Flow().AnimState, 1u);
    // Two unlike headings show that each camera follows its own fighter.
    F(0)->facing.y = 33;
    F(1)->facing.y = -120;
    // Without a target the snap keeps the heading the intro gave (a target turns it there).
    F(0)->SetTarget(nullptr);
    F(1)->SetTarget(nullptr);
    Frame({KEY_CONFIRM});
    FramesIn(INTRO_FADE_IN);
    Frame({KEY_CONFIRM});
    FramesIn(INTRO_TO_BLACK);
    EXPECT_EQ(Flow().AnimState, 0u);
    EXPECT_FLOAT_EQ(VersusState.PlayerCamera[0].angles.y, 33);
    EXPECT_FLOAT_EQ(VersusState.PlayerCamera[1].angles.y, -120);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(F(i)->motion, F(i)->GetMotionTable()[0]);
}
} // namespace
