// The event player stepped with a fixed frame time on the sample stage and fighters: timed
// events, colour fades, walks, camera keys, the sounds, the actor guards, the battle-rules card
// and the hand-over to the intro, the next stage or the ending.
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/sound/sound.h"
#include "engine/token_reader.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "modes/story_state.h"
#include "modes/story_syntax.h"
#include "tests/support/versus_fixture.h"
#include "tools/writers/story_script_writer.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace {
// Only the event states run: the others stand still, so a test sees where the player left.
const ModeStateHandler EventStates[STORY_STATE_COUNT] = {
    nullptr, nullptr, nullptr, nullptr,           StoryUpdateEvents,
    nullptr, nullptr, nullptr, StoryUpdateEvents, nullptr,
};

// An eighth of a second, which binary floats hold exactly, so sums over several frames carry no
// rounding. One second is 8 frames, 0.5 s is 4 and 0.25 s is 2.
constexpr uint32_t kFrame = 125; // ms: the fades and walks come out in whole frames

// Drives the event player through the global StoryState. Play fills in the script and fighters,
// Step advances one fixed frame and FramesOn measures how long an event holds the cursor. As the
// state is global, it is reset on both sides of each test.
class StoryPlayerTest : public VersusTest {
  protected:
    void SetUp() override {
        VersusTest::SetUp();
        StoryState = StoryStateRecord{};
        ASSERT_TRUE(UseStage(0));
    }

    void TearDown() override {
        // Fighters the player released are gone; the fixture destroys the rest.
        for (CChara*& f : fighters) {
            // Only the addresses are compared. A fighter the player has released may already be
            // destroyed, so f must not be dereferenced here.
            bool kept = false;
            for (CChara* g : StoryState.Fighters)
                kept = kept || (g == f);
            if (!kept) f = nullptr;
        }
        // The slots share their pointers with the fixture's array. They are emptied so that the
        // fixture alone still refers to the fighters when it destroys them.
        for (CChara*& g : StoryState.Fighters)
            g = nullptr;
        // The script has to be released before the record is overwritten, since the assignment
        // below would lose the only pointers to its entries and events.
        StoryReleaseScript(&StoryState.Script);
        StoryState = StoryStateRecord{};
        VersusTest::TearDown();
    }

    int StepScene() override {
        // Picks the handler by the current story state. When the player moves to a state whose
        // entry is null, the scene stays there for the test to inspect.
        return RunModeSceneState(node, EventStates, STORY_STATE_COUNT, StoryState.State);
    }

    // A script of `stages` stages, each of the fighters `count` fighters (actor i is fixture
    // fighter i), playing these events, in the events state with the screen already faded in.
    void Play(const std::vector<TestStoryEvent>& events, uint8_t count = 2, uint8_t stages = 1) {
        for (uint8_t i = 0; i < count; ++i) {
            ASSERT_NE(AddFighter(i, i, i), nullptr);
            StoryState.Fighters[i] = fighters[i];
        }
        CStoryScript& s = StoryState.Script;
        s.stageCount = stages;
        for (uint8_t n = 0; n < stages; ++n) {
            s.stages[n].fighterCount = count;
            s.stages[n].fieldCount = count;
            // The braces zero the entries, so a field not set below has a known value. The array
            // passes to the script, which TearDown releases.
            s.stages[n].entries = new CBattleEntry[count]{};
            for (uint8_t i = 0; i < count; ++i)
                s.stages[n].entries[i].startPosition = CkldVector3::Make(10.0f * float(i), 0, 20);
        }
        const std::string text = MakeStoryEventFile(events);
        CTokenReader r;
        ASSERT_TRUE(r.LoadMemory(text.data(), uint32_t(text.size())));
        // Appends to the script's own event list. The list is not closed afterwards, so each test
        // supplies the NextStage it needs.
        ASSERT_EQ(ReadStoryEvents(&r, &s), 1);
        StoryState.State = STORY_STATE_EVENTS_BEFORE;
        // Starts past the fade-in, so the first Step already plays event 0. The tests can then
        // count frames from there.
        StoryState.Flow.SubState = EVENTS_RUN;
        StoryState.Flow.CurrentStage = stage;
    }

    // Passes the frame time explicitly. Tests that call Frame without it run on the fixture's
    // default instead, and their frame counts do not follow the eighth-second rule.
    int Step(std::initializer_list<uint8_t> keys = {}) { return Frame(keys, 0, kFrame); }
    // Frames until the cursor leaves `cursor`: how many it took, or -1 past the limit.
    int FramesOn(uint32_t cursor, int limit = 400) {
        // Steps before it looks, so an event that passes at once counts as 1 and not 0. The frame
        // in which the cursor moves is included in the count.
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (StoryState.Script.eventCursor != cursor) return n;
        }
        return -1;
    }
    uint32_t Cursor() const { return StoryState.Script.eventCursor; }
    void LeaveStageInto(uint8_t stages, uint8_t state);
};

TEST_F(StoryPlayerTest, TimedEventsTakeTheirSecondsAndNeverShareTheTimer) {
    // Wait 0 still takes the frame it is played in. The half second needs 4 x 125 ms. Were its
    // time carried over, the 0.25 s wait after it would end before its 2 frames.
    Play({StoryEvent("Wait", {0}), StoryEvent("Wait", {0.5}), StoryEvent("Wait", {0.25}),
          StoryTextEvent("TimeTextOut", {10, 20, 1, 1.0}, "timed"), StoryEvent("NextStage")});
    EXPECT_EQ(FramesOn(0), 1) << "Wait 0";
    EXPECT_EQ(FramesOn(1), 4) << "Wait 0.5";
    EXPECT_EQ(FramesOn(2), 2) << "Wait 0.25";
    EXPECT_EQ(FramesOn(3), 8) << "TimeTextOut 1 s";
    EXPECT_EQ(StoryState.EventTimer, 0u);
}

TEST_F(StoryPlayerTest, TextOutWaitsForConfirm) {
    Play({StoryTextEvent("TextOut", {10, 20, 1}, "hello"), StoryEvent("NextStage")});
    for (int i = 0; i < 40; ++i)
        Step();
    // Forty frames are five seconds, and the text still holds the cursor: time alone does not pass
    // a TextOut.
    EXPECT_EQ(Cursor(), 0);
    Step({KEY_CONFIRM});
    EXPECT_EQ(Cursor(), 1);
}

TEST_F(StoryPlayerTest, ColourFadesRunAtTheirSpeedAndKeepTheColour) {
    Play({StoryEvent("ColorOut", {2, 10, 20, 30}), StoryEvent("ColorIn", {0.5}), StoryEvent("BlackOut", {1}),
          StoryEvent("WhiteOut", {1}), StoryEvent("NextStage")});
    // The speed is alpha per second. At 2 a frame adds 0.25, so 4 frames cover the screen. At 0.5
    // a frame takes off 0.0625, which needs 16.
    EXPECT_EQ(FramesOn(0), 4) << "ColorOut at 2 per second";
    EXPECT_FLOAT_EQ(StoryState.ColourAlpha, 1.0f);
    EXPECT_EQ(StoryState.OverlayColour[2], 30);
    EXPECT_EQ(FramesOn(1), 16) << "ColorIn at 0.5 per second";
    EXPECT_FLOAT_EQ(StoryState.ColourAlpha, 0.0f);
    EXPECT_EQ(FramesOn(2), 8) << "BlackOut";
    // BlackOut left the alpha at 1, so there is nothing to fade and the event ends in its first
    // frame. It still replaces the colour, as the checks below show.
    EXPECT_EQ(FramesOn(3), 1) << "WhiteOut finds the screen covered";
    EXPECT_EQ(StoryState.OverlayColour[0], 255);
    EXPECT_EQ(StoryState.OverlayColour[1], 255);
    EXPECT_EQ(StoryState.OverlayColour[2], 255);
}

TEST_F(StoryPlayerTest, MoveCharasWaitsForTheFarActorAndLeavesTheNearOneStanding) {
    Play({StoryEvent("MoveCharas", {2, 0, 0, 0, 120, 1, 10, 0, 20}), StoryEvent("NextStage")});
    CChara* far = StoryState.Fighters[0];
    CChara* near = StoryState.Fighters[1];
    // The far actor has 100 units to walk along z, and the near one stands on its target already.
    far->position = CkldVector3::Make(0, 0, 20);
    near->position = CkldVector3::Make(10, 0, 20);
    const float speed = far->moveSpeed;
    ASSERT_GT(speed, 0.0f);
    // The length of the walk over the distance per frame, rounded up for a partial last step. At a
    // speed of 80, for example, a frame covers 10 units and the walk takes 10 frames.
    const int frames = int(std::ceil(100.0f / (speed * kFrame / 1000.0f)));
    for (int i = 1; i < frames; ++i) {
        Step();
        ASSERT_EQ(Cursor(), 0) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(near->position.x, 10.0f);
    EXPECT_FLOAT_EQ(near->position.z, 20.0f);
    Step();
    EXPECT_EQ(Cursor(), 1);
    // The last step ends on the target instead of overshooting it, even when the distance is not a
    // whole number of steps.
    EXPECT_FLOAT_EQ(far->position.z, 120.0f);
    EXPECT_FLOAT_EQ(far->position.x, 0.0f);
}

TEST_F(StoryPlayerTest, MoveCameraGoesFromTheLastKeyToItsOwn) {
    // SetCamera at distance 20, then a 1 s move to distance 40 around the same actor.
    Play({StoryEvent("SetCamera", {0, 0, 5, 0, 10, 0, 20, 0, 0}),
          StoryEvent("MoveCamera", {0, 0, 5, 0, 10, 0, 40, 0, 1}),
          StoryEvent("MoveCamera", {0, 0, 5, 0, 10, 0, 60, 0, 0}), StoryEvent("NextStage")});
    CChara* f = StoryState.Fighters[0];
    auto distance = [&] {
        // Measured on the ground plane only. The pitch is 10 in all three keys, so this distance
        // grows with the key's own distance and the two can be compared in order.
        const float dx = StoryState.Camera.eye.x - f->position.x,
                    dz = StoryState.Camera.eye.z - f->position.z;
        return std::sqrt(dx * dx + dz * dz);
    };
    Step();
    ASSERT_EQ(Cursor(), 1);
    const float start = distance();
    // The first of these frames shows the move at t = 0 and each later one adds 0.125 s, so the
    // fifth shows 0.5 s. Three more make the 8 frames of a one-second move.
    for (int i = 0; i < 5; ++i) // the camera stands at t = 0.5 s in this frame
        Step();
    const float middle = distance();
    EXPECT_EQ(FramesOn(1), 3) << "a move of 1 s ends 1000 ms after it began";
    const float end = distance();
    EXPECT_GT(middle, start);
    EXPECT_LT(middle, end);
    // Halfway in time should be halfway in distance, within 5 percent of the whole move.
    EXPECT_NEAR(middle - start, end - middle, 0.05f * (end - start));
    // A finished move leaves its key as the last one, from which the next move sets out. The x of
    // a is the distance.
    EXPECT_FLOAT_EQ(StoryState.LastCameraKey.a.x, 40.0f);
    EXPECT_EQ(FramesOn(2), 1) << "a move of 0 s";
    EXPECT_FLOAT_EQ(StoryState.LastCameraKey.a.x, 60.0f);
    EXPECT_GT(distance(), end);
}

TEST_F(StoryPlayerTest, EventsOfEmptyOrMissingActorsPassAtOnce) {
    struct Row {
        const char* name;
        TestStoryEvent event;
    };
    // Play fills slots 0 and 1 only, so 5, 7, 9 and 31 are empty, while 99 and 200 lie beyond the
    // array. The walks and the three-second camera move would hold the cursor for many frames if
    // the guard did not pass them.
    const std::vector<Row> rows = {
        {"MoveChara empty slot", StoryEvent("MoveChara", {5, 0, 0, 300})},
        {"MoveChara past the slots", StoryEvent("MoveChara", {200, 0, 0, 300})},
        {"SetCamera empty slot", StoryEvent("SetCamera", {5, 0, 5, 0, 10, 0, 20, 0, 0})},
        {"MoveCamera empty slot", StoryEvent("MoveCamera", {7, 0, 5, 0, 10, 0, 20, 0, 3})},
        {"MoveCamera past the slots", StoryEvent("MoveCamera", {99, 0, 5, 0, 10, 0, 20, 0, 3})},
        {"ChangeAnimation empty slot", StoryEvent("ChangeAnimation", {9, 3})},
        {"PlayVoice empty slot", StoryEvent("PlayVoice", {9, 0})},
        {"CreateEffect empty slot", StoryEvent("CreateEffect", {31, 0})},
        {"MoveCharas all empty", StoryEvent("MoveCharas", {2, 5, 0, 0, 300, 40, 0, 0, 300})},
    };
    std::vector<TestStoryEvent> events;
    for (const Row& r : rows)
        events.push_back(r.event);
    events.push_back(StoryEvent("NextStage"));
    Play(events);
    // Each row is one event, so its index is also its cursor position. The limit of 3 makes a
    // hanging event fail soon with -1.
    for (uint16_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(FramesOn(i, 3), 1) << rows[i].name;
}

TEST_F(StoryPlayerTest, ActorEventsReachTheirFighter) {
    Play({StoryEvent("ChangeFace", {1, 2, 3, 4}), StoryEvent("FilterSepia"), StoryEvent("PlayBGM", {2, 0}),
          StoryEvent("Wait", {0.25}), StoryEvent("StopBGM", {2}), StoryEvent("FilterMonochrome"),
          StoryEvent("NextStage")});
    CChara* f = StoryState.Fighters[1];
    // Each Step here plays one event, so the checks follow the script's order. The Wait between
    // the two music events takes 2 frames, counted by FramesOn.
    Step();
    EXPECT_EQ(f->expression[0], 2);
    EXPECT_EQ(f->expression[1], 3);
    EXPECT_EQ(f->expression[2], 4);
    Step();
    EXPECT_EQ(StoryState.Filter, STORY_FILTER_SEPIA_KIND);
    Step();
    EXPECT_TRUE(Playing(2)) << "PlayBGM";
    EXPECT_EQ(FramesOn(3), 2);
    Step();
    EXPECT_FALSE(Playing(2)) << "StopBGM";
    Step();
    EXPECT_EQ(StoryState.Filter, STORY_FILTER_MONO_KIND) << "the filter keeps its last value";
}

TEST_F(StoryPlayerTest, BattleStartWaitsForTheFadeInThenTheCardAndConfirm) {
    Play({StoryEvent("BattleStart"), StoryEvent("NextStage")});
    // Play starts with the screen clear, so the fade-in is set up again by hand with a fully dark
    // overlay.
    StoryState.Flow.SubState = EVENTS_FADE_IN;
    StoryState.Flow.OverlayAlpha = 255;
    // Moved off its start point of (10, 0, 20), so that the checks at the end can tell whether the
    // hand-over put it back.
    StoryState.Fighters[1]->position = CkldVector3::Make(99, 0, 99);
    Frame({}, 0, 17);
    EXPECT_EQ(StoryState.Flow.SubState, EVENTS_FADE_IN) << "no card while the screen is still dark";
    ASSERT_TRUE(RunUntil([] { return StoryState.Flow.SubState == EVENTS_BATTLE_CARD; }, 100));
    EXPECT_EQ(StoryState.Flow.OverlayAlpha, 0);
    // Lets the card become visible first, so the twenty idle frames after it test the waiting and
    // not the card's own fade.
    ASSERT_TRUE(RunUntil([] { return StoryState.CardAlpha > 130; }, 100));
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(StoryState.Flow.SubState, EVENTS_BATTLE_CARD) << "the card waits for confirm";
    EXPECT_EQ(Cursor(), 0);
    Press(KEY_CONFIRM);
    ASSERT_TRUE(RunUntil([] { return StoryState.State != STORY_STATE_EVENTS_BEFORE; }, 100));
    EXPECT_EQ(StoryState.State, STORY_STATE_INTRO);
    EXPECT_EQ(StoryState.Flow.SubState, 0);
    EXPECT_EQ(StoryState.CardAlpha, 0);
    // The hand-over leaves the screen covered, and the intro begins from black.
    EXPECT_EQ(StoryState.Flow.OverlayAlpha, 255);
    EXPECT_EQ(Cursor(), 1) << "the cursor passes BattleStart";
    EXPECT_FLOAT_EQ(StoryState.Fighters[1]->position.x, 10.0f) << "fighters at their start points";
    EXPECT_FLOAT_EQ(StoryState.Fighters[1]->position.z, 20.0f);
}

// NextStage after the battle: the screen fades to black, the stage's battle goes, and the
// story moves on to the state given.
void StoryPlayerTest::LeaveStageInto(uint8_t stages, uint8_t state) {
    // Event 0 is the NextStage under test. The two events after it belong to the following stage
    // and must not be played yet, which the cursor check of 1 confirms.
    Play({StoryEvent("NextStage"), StoryEvent("BattleStart"), StoryEvent("NextStage")}, 2, stages);
    // Play sets the state before the battle, so it is changed here to the one after it.
    StoryState.State = STORY_STATE_EVENTS_AFTER;
    Step();
    EXPECT_EQ(StoryState.Flow.SubState, EVENTS_TO_NEXT_STAGE);
    ASSERT_TRUE(RunUntil([] { return StoryState.State != STORY_STATE_EVENTS_AFTER; }, 100));
    EXPECT_EQ(StoryState.State, state);
    EXPECT_EQ(StoryState.Flow.SubState, 0);
    // The stage number moves on in both cases. With two stages, 1 is still a valid index and the
    // next stage loads; with one stage it equals the count and the story ends.
    EXPECT_EQ(StoryState.Script.currentStage, 1);
    EXPECT_EQ(Cursor(), 1);
    EXPECT_EQ(StoryState.Fighters[0], nullptr) << "the stage's battle is released";
}

TEST_F(StoryPlayerTest, NextStageWithAStageLeftLoadsIt) {
    LeaveStageInto(2, STORY_STATE_LOAD);
}

TEST_F(StoryPlayerTest, NextStageAfterTheLastStageEndsTheStory) {
    LeaveStageInto(1, STORY_STATE_ENDING);
}

TEST_F(StoryPlayerTest, ACursorPastTheListStopsTheStoryWithAMessage) {
    Play({StoryEvent("Wait", {0}), StoryEvent("NextStage")});
    // The list has events 0 and 1, so 2 is the first position past its end.
    StoryState.Script.eventCursor = 2;
    Step();
    EXPECT_EQ(StoryState.State, STORY_STATE_SELECT);
    ASSERT_NE(StoryState.Message, nullptr);
    EXPECT_EQ(StoryState.Fighters[0], nullptr);
    // Stopping releases the script as well as the fighters, so the select state starts with
    // nothing left of the story.
    EXPECT_EQ(StoryState.Script.stageCount, 0);
}
TEST_F(StoryPlayerTest, AListPastSixtyFiveThousandEventsPlaysOnToItsEnd) {
    // The event after number 65,535 is the next one, not the first stage's first again.
    std::vector<TestStoryEvent> events(65536, StoryEvent("Wait", {0}));
    // The waits fill positions 0 to 65,535, which puts this event at 65,536, the first position a
    // 16-bit cursor could not hold.
    events.push_back(StoryEvent("NextStage"));
    Play(events);
    StoryState.State = STORY_STATE_EVENTS_AFTER;
    // Jumps to the last Wait, sparing the test the 65,535 frames before it.
    StoryState.Script.eventCursor = 65535;
    Step();
    // A cursor cut to 16 bits would be back at 0 here.
    EXPECT_EQ(Cursor(), 65536u);
    ASSERT_TRUE(RunUntil([] { return StoryState.State != STORY_STATE_EVENTS_AFTER; }, 100));
    EXPECT_EQ(StoryState.State, STORY_STATE_ENDING);
    EXPECT_EQ(Cursor(), 65537u);
}
} // namespace
