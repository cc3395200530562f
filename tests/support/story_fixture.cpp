/*
 * Plays the story scene without a player, on top of the versus fixture's frame loop. The base's
 * Frame sets keys and time, then calls the StepScene override here, which mixes sound, runs the
 * current state's handler and logs the state it leaves behind. StartStory has to come first,
 * because it fills the node that StepScene passes on. Drive, LoadOwnStage and EnterBattle then
 * steer by writing or watching the global StoryState between frames.
 */
#include "tests/support/story_fixture.h"
#include "engine/frame_timer.h"
#include "engine/token_reader.h"
#include "fighter/chara.h"
#include "modes/mode_services.h"
#include "modes/story_state.h"
#include "tests/support/sound_harness.h"

int StoryTest::saves = 0;

void StoryTest::SetUp() {
    // The base installs the mode shell's services, so the counting save hook goes in after it.
    VersusTest::SetUp();
    StoryState = StoryStateRecord{};
    saves = 0;
    ModeShell.saveGameConfig = [] {
        ++saves;
        return 1;
    };
    StoryScriptLoads = DefaultStoryScriptLoads;
    states.clear();
    cards.clear();
}

void StoryTest::TearDown() {
    VersusTest::TearDown();
    StoryScriptLoads = DefaultStoryScriptLoads;
    StoryState = StoryStateRecord{};
}

int StoryTest::StepScene() {
    // The frame's sound plays out, so voices end as they would.
    MixFrames(44100 * GetFrameMs() / 1000);
    const int result = RunModeSceneState(node, StoryStateTable, STORY_STATE_COUNT, StoryState.State);
    // Checked after the handler has run, so a state that is left within its first step never gets
    // into the list.
    if (states.empty() || states.back() != StoryState.State) {
        states.push_back(StoryState.State);
        if (StoryState.State == STORY_STATE_TITLE_CARD) cards.push_back(StoryState.Script.currentStage);
    }
    return result;
}

void StoryTest::StartStory() {
    node = StorySceneInit();
    TakeMenuSounds();
}

void StoryTest::Decide(Outcome outcome) {
    CStoryStage* stage = StoryCurrentStage();
    CChara* player = StoryState.Fighters[0];
    if (!stage || !player) return;
    const uint8_t team = player->GetTeam();
    for (uint8_t i = 0; i < stage->fighterCount; ++i) {
        CChara* f = StoryState.Fighters[i];
        // With WIN the right side is false, so fighters of other teams fall; with LOSE it is true
        // and the player's own team falls.
        if (f && (f->GetTeam() == team) == (outcome == LOSE)) f->hp = 0;
    }
    for (uint8_t t = 0; t < STORY_TEAM_COUNT; ++t)
        if ((t == team) == (outcome == LOSE)) stage->livesLeft[t] = 0;
}

bool StoryTest::Drive(const std::function<bool()>& done, Outcome outcome, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        if (StoryState.State == STORY_STATE_BATTLE && !StoryState.Flow.MenuOpen) Decide(outcome);
        // Confirm is down on even frames and up on odd ones, so each press is a new one, not a
        // long hold.
        if (i % 2 == 0)
            Frame({KEY_CONFIRM});
        else
            Frame();
    }
    return done();
}

bool StoryTest::LoadOwnStage(const TestStoryStage& stage) {
    TestStoryScript script;
    script.sections = {StoryBattle(stage)};
    const std::string text = MakeStoryScript(script);
    StoryScriptLoads.loadPicture = [](const char*, uint16_t) { return true; };
    StoryScriptLoads.loadMusic = [](const char*) { return true; };
    // The script held so far is released before the reader fills the same record.
    StoryReleaseScript(&StoryState.Script);
    CTokenReader reader;
    if (!reader.LoadMemory(text.data(), uint32_t(text.size()))) return false;
    if (ReadStoryScript(&reader, &StoryState.Script) != 1) return false;
    StoryState.State = STORY_STATE_LOAD;
    StoryState.Flow.SubState = 0;
    Frame();
    return StoryState.State == STORY_STATE_TITLE_CARD;
}

bool StoryTest::EnterBattle() {
    StoryState.State = STORY_STATE_INTRO;
    StoryState.Flow.SubState = 0;
    return RunUntil([] { return StoryState.State != STORY_STATE_INTRO; }) &&
           StoryState.State == STORY_STATE_BATTLE;
}
