// The story scene played through with scripted input on the sample story: the select, the
// prologue, every stage's title card, scenes and battle in order, the ending and its record;
// a lost battle retried; damaged or missing scripts answered with a message on the select.
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/graphics/text_texture.h"
#include "fighter/chara.h"
#include "engine/graphics/render_state.h"
#include "modes/battle_intro.h"
#include "modes/battle_menu.h"
#include "modes/story_draw.h"
#include "platform/gfx/gfx.h"
#include "modes/story_state.h"
#include "tests/support/story_fixture.h"
#include "tools/writers/story_script_writer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The banner test loads this slot itself before it draws and frees it at its end.
const uint16_t kConsole = 22; // the console texture's slot

// Reads the shared StoryState, so lambdas without captures can use it as the stop condition of a
// Drive.
bool In(uint8_t state) {
    return StoryState.State == state;
}

// Plays every battle to a win and compares the recorded states, cards and scenes with lists built
// here, so a state skipped, repeated or out of order fails the test.
TEST_F(StoryTest, TheSampleStoryPlaysFromTheSelectToItsEnding) {
    // Cleared first, so that the completion bit found at the end can only come from this run.
    GetGameProfile()->UnlockBits = 0;
    StartStory();
    const bool reached = Drive([] { return In(STORY_STATE_ENDING); }, WIN);
    // The states passed so far go into the failure message, to show where a run that never reached
    // the ending got stuck.
    std::string seen;
    for (uint8_t s : states)
        seen += std::to_string(s) + " ";
    ASSERT_TRUE(reached) << "states " << seen << " sub " << int(StoryState.Flow.SubState) << " scenes "
                         << scenes.size();
    EXPECT_EQ(StoryState.StoryChara, 0u);
    const uint8_t stages = StoryState.Script.stageCount;
    ASSERT_EQ(stages, 3);
    EXPECT_EQ(cards, (std::vector<uint8_t>{0, 1, 2})) << "one title card per stage, in order";
    // Each stage: load, card, scenes before, intro, battle, after the battle, scenes after.
    const std::vector<uint8_t> stage = {
        STORY_STATE_LOAD,   STORY_STATE_TITLE_CARD,   STORY_STATE_EVENTS_BEFORE, STORY_STATE_INTRO,
        STORY_STATE_BATTLE, STORY_STATE_AFTER_BATTLE, STORY_STATE_EVENTS_AFTER};
    // Two opening states, seven for each of the three stages and the ending make 24 entries.
    std::vector<uint8_t> expected = {STORY_STATE_SELECT, STORY_STATE_PROLOGUE};
    for (uint8_t n = 0; n < stages; ++n)
        expected.insert(expected.end(), stage.begin(), stage.end());
    expected.push_back(STORY_STATE_ENDING);
    EXPECT_EQ(states, expected);
    EXPECT_EQ(StoryState.Script.eventCursor, StoryState.Script.events.count) << "every event played";
    EXPECT_EQ(saves, 0) << "nothing is recorded before the ending is over";

    // A frame result of -1 means the scene is over. Confirm is down on even frames and up on odd
    // ones, so it counts as a new press each time instead of a held button; the limit of 20000
    // frames keeps a stuck ending from hanging the test.
    int result = 0;
    for (int i = 0; i < 20000 && result != -1; ++i)
        result = i % 2 ? Frame() : Frame({KEY_CONFIRM});
    EXPECT_EQ(result, -1);
    EXPECT_EQ(scenes, (std::vector<uint8_t>{0})) << "back to the title";
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(GetGameProfile()->UnlockBits & 1u, 1u) << "the story's completion bit";
    // The profile is shared by the whole program, so the bit must not leak into later tests.
    GetGameProfile()->UnlockBits = 0;
}

TEST_F(StoryTest, TheFightersPlayTheScenesWithTheSceneFlagAndFightWithout) {
    // Every fighter of the stage: the flag, or -1 when a fighter is missing.
    auto flags = [] {
        // Gives one digit per fighter, such as "01". A missing fighter adds "-1", which can match
        // neither the row of zeros nor the row of ones. Without a current stage the string is
        // empty.
        std::string seen;
        const CStoryStage* stage = StoryCurrentStage();
        for (uint8_t i = 0; stage && i < stage->fighterCount; ++i)
            seen += StoryState.Fighters[i] ? std::to_string(StoryState.Fighters[i]->sceneFlag) : "-1";
        return seen;
    };
    StartStory();
    ASSERT_TRUE(Drive([] { return In(STORY_STATE_TITLE_CARD); }, WIN));
    // The width comes from the first stage and serves all the checks below, which stay within that
    // stage. The string of ones takes its length from the string of zeros, so that one must be
    // declared first.
    const std::string none(StoryCurrentStage()->fighterCount, '0'), all(none.size(), '1');
    EXPECT_EQ(flags(), none) << "fresh from the load";
    ASSERT_TRUE(Drive([] { return In(STORY_STATE_EVENTS_BEFORE); }, WIN));
    EXPECT_EQ(flags(), all) << "the scenes before the battle";
    ASSERT_TRUE(Drive([] { return In(STORY_STATE_INTRO); }, WIN));
    EXPECT_EQ(flags(), none) << "the intro and the battle";
    ASSERT_TRUE(Drive([] { return In(STORY_STATE_AFTER_BATTLE); }, WIN));
    EXPECT_EQ(flags(), none);
    ASSERT_TRUE(Drive([] { return In(STORY_STATE_EVENTS_AFTER); }, WIN));
    EXPECT_EQ(flags(), all) << "the scenes after the battle";
}

TEST_F(StoryTest, TheLastStagesIntroGivesTheIntroPoseAsTheSweepStarts) {
    StartStory();
    // Drive only plays forward, so the stages are visited in rising order; stage 1 is played
    // through without checks.
    for (uint8_t stage : {0, 2}) {
        SCOPED_TRACE(int(stage));
        ASSERT_TRUE(
            Drive([stage] { return In(STORY_STATE_INTRO) && StoryState.Script.currentStage == stage; }, WIN));
        // Stage 2 is the last stage only while the sample has three, and the expectation below
        // rests on that.
        ASSERT_EQ(StoryState.Script.stageCount, 3);
        // An intro weapon other than the start weapon, due 4 s into the sweep.
        const CBattleRoster& r = StoryRoster();
        // The two weapons must differ for the switch to show, and they must be set before the
        // sweep begins. At its first frame the 4 s have not passed, so a fighter already holding
        // weapon 2 got it from the last stage's rule and not from the timer.
        for (uint8_t i = 0; i < r.count; ++i) {
            CChara* f = r.fighters[i];
            ASSERT_NE(f, nullptr);
            f->startWeapon = f->weapon = 0;
            f->introWeapon = 2;
            f->introWeaponTime = 4.0f;
        }
        ASSERT_TRUE(RunUntil([] { return StoryState.Flow.SubState == INTRO_SWEEP; }, 200));
        for (uint8_t i = 0; i < r.count; ++i)
            EXPECT_EQ(r.fighters[i]->weapon, stage == 2 ? 2 : 0) << "fighter " << int(i);
    }
}

TEST_F(StoryTest, ALostBattleIsRetriedFromItsIntro) {
    StartStory();
    ASSERT_TRUE(Drive([] { return In(STORY_STATE_BATTLE); }, LOSE));
    // Taken once the scenes before the battle have played; a retry that rewound the events would
    // change it.
    const uint32_t cursor = StoryState.Script.eventCursor;
    // The after-battle menu shows for a loss and waits.
    ASSERT_TRUE(Drive([] { return In(STORY_STATE_AFTER_BATTLE) && StoryState.Flow.MenuOpen; }, LOSE));
    EXPECT_EQ(StoryState.Flow.SubState, 0) << "a loss does not go on by itself";
    // A hundred frames without input: the menu must not close by itself.
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_TRUE(In(STORY_STATE_AFTER_BATTLE));
    // Retry (the first row), then yes.
    ASSERT_TRUE(Drive([] { return !In(STORY_STATE_AFTER_BATTLE); }, LOSE, 400));
    EXPECT_TRUE(In(STORY_STATE_INTRO)) << "no title card and no scenes before the battle again";
    EXPECT_EQ(StoryState.Script.currentStage, 0);
    EXPECT_EQ(StoryState.Script.eventCursor, cursor) << "the events keep their place";
    ASSERT_NE(StoryState.Fighters[0], nullptr);
    EXPECT_GT(StoryState.Fighters[0]->hp, 0) << "a fresh battle";
    // Winning the retried battle must lead to the scenes after it without another title card, so
    // the count has to stay the same.
    const size_t cardsBefore = cards.size();
    ASSERT_TRUE(Drive([] { return In(STORY_STATE_EVENTS_AFTER); }, WIN));
    EXPECT_EQ(cards.size(), cardsBefore);
    EXPECT_EQ(StoryState.Script.currentStage, 0);
}

TEST_F(StoryTest, TheWindDownShowsTheWinOrLoseBannerUntilTheMenu) {
    // The lose banner is 312 wide and the win banner 288, both centred on the screen; the lost
    // battle is retried and then won.
    struct Row {
        Outcome outcome;
        // Horizontal offsets from the screen's centre, one inside the banner and one just outside
        // it.
        int filledAt, emptyAt;
    };
    // Half of 312 is 156, so -150 is inside the lose banner and -180 outside. Half of 288 is 144,
    // so -100 is inside the win banner and -150 outside. The point at -150 thus tells the two
    // banners apart.
    const Row rows[] = {{LOSE, -150, -180}, {WIN, -100, -150}};
    ASSERT_TRUE(LoadTexturePack(&GetPackFiles()[PACK_GAMEDATA], "Texture\\Battle\\Console_01.dds", kConsole));
    StartStory();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.outcome == WIN ? "win" : "lose");
        ASSERT_TRUE(Drive([] { return In(STORY_STATE_AFTER_BATTLE); }, r.outcome));
        Set2DMode();
        // The probe below overwrites the timer and the menu flag; both are put back afterwards so
        // that play continues from the real moment.
        const uint32_t timer = StoryState.Flow.PhaseTimer;
        auto banner = [&](uint32_t at, uint8_t menuOpen, int dx) {
            StoryState.Flow.PhaseTimer = at;
            StoryState.Flow.MenuOpen = menuOpen;
            GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            StoryDrawResultBanner();
            // The mask drops the alpha byte; with it, the clear colour 0xFF000000 would count as a
            // drawn pixel.
            return (PixelAt(ReadFrame(), int(kWidth) / 2 + dx, int(kHeight) / 2) & 0xFFFFFF) != 0;
        };
        EXPECT_TRUE(banner(5000, 0, r.filledAt));
        EXPECT_FALSE(banner(5000, 0, r.emptyAt));
        EXPECT_FALSE(banner(3000, 0, 0)) << "not before 4 s";
        EXPECT_FALSE(banner(5000, 1, 0)) << "not under the menu";
        StoryState.Flow.MenuOpen = 0;
        StoryState.Flow.PhaseTimer = timer;
        // The lost battle has to be left here, or the next row's wait for the after-battle state
        // would already be satisfied by this loss.
        if (r.outcome == LOSE) {
            ASSERT_TRUE(Drive([] { return !In(STORY_STATE_AFTER_BATTLE); }, LOSE, 800));
        }
    }
    FreeTexture(kConsole);
}

TEST_F(StoryTest, ThePrologueLinesShowOnlyInsideTheirWindow) {
    ASSERT_EQ(InitTextTexture(1024, 1024, "SIMHEI", 22), 1);
    StartStory();
    ASSERT_TRUE(Drive([] { return In(STORY_STATE_PROLOGUE); }, WIN));
    ASSERT_GT(StoryState.Script.prologueCount, 0);
    // Sub-state and alpha are forced instead of played to, so the two frames compared below differ
    // by the event timer alone.
    StoryState.Flow.SubState = 1;
    StoryState.CardAlpha = 255;
    const float s = 0.625f; // the layout at 640 x 480
    // The frame of the scrolled lines at `timer`, drawn twice (a new line shows from its
    // second frame).
    auto frame = [&](uint32_t timer) {
        StoryState.EventTimer = timer;
        for (int i = 0; i < 2; ++i) {
            Set2DMode();
            // The stencil is cleared with the colour, so nothing left there by the previous pass
            // affects this one.
            GfxClear(GFXCLEAR_TARGET | GFXCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
            StorySceneDraw(nullptr);
        }
        return ReadFrame();
    };
    // At 0 the first line is still below the window; at 15535 ms its top is 9 units above the
    // mask's top edge (174), so it straddles the edge.
    const std::vector<uint32_t> none = frame(0), straddling = frame(15535);
    int changedAbove = 0, changedBelow = 0;
    // In pixels this scans rows 100 to 116 and columns 112 to 526. The mask's edge, 174 * 0.625 =
    // 108.75, is cut to 108, which leaves eight rows above it and nine from it down.
    for (int y = int(160 * s); y < int(188 * s); ++y)
        for (int x = int(180 * s); x < int(844 * s); ++x) {
            // Comparing with the frame that has no line yet keeps the background out of both
            // counts.
            if (PixelAt(none, x, y) == PixelAt(straddling, x, y)) continue;
            if (y < int(174 * s))
                ++changedAbove;
            else
                ++changedBelow;
        }
    EXPECT_EQ(changedAbove, 0) << "the line shows above the mask";
    // Without this check the one above would also pass when no line is drawn at all.
    EXPECT_GT(changedBelow, 0) << "the line does not show inside the window";
    FreeTextTexture();
}

TEST_F(StoryTest, TheTargetFighterAndTimeDecideTheBattle) {
    StartStory();
    ASSERT_TRUE(Drive([] { return In(STORY_STATE_BATTLE); }, WIN, 20000));
    // Stop before the battle is decided, then try the end rules on the stage's fighters.
    CStoryStage* stage = StoryCurrentStage();
    CChara* player = StoryState.Fighters[0];
    CChara* enemy = StoryState.Fighters[1];
    ASSERT_TRUE(stage && player && enemy);
    struct Row {
        const char* name;
        // An index into the stage's fighters; 0 stands for no target fighter.
        uint8_t target;
        float time;
        int16_t enemyHp;
        uint32_t over;
        uint8_t winner; // 0 the player's team, 1 the enemy's, 4 none
    };
    // Without a target, time running out with both standing ends the battle with no winner. With
    // target 1, the enemy, its team counts as the winner as long as it stands, even before the
    // battle is over, and the player's team wins once it falls.
    const Row rows[] = {
        {"both standing", 0, 100, 50, 0, 4},       {"time out, both standing", 0, 0, 50, 1, 4},
        {"the enemy falls", 0, 100, 0, 1, 0},      {"target fighter standing", 1, 100, 50, 0, 1},
        {"target fighter falls", 1, 100, 0, 1, 0}, {"target fighter at time out", 1, 0, 50, 1, 1},
    };
    const int16_t hp = enemy->hp;
    for (const Row& r : rows) {
        stage->targetFighter = r.target;
        // Set for every row, so that the outcome depends on the row's values alone.
        stage->reserveRule = 0;
        StoryState.Flow.TimeLeft = r.time;
        enemy->hp = r.enemyHp;
        EXPECT_EQ(StoryBattleOver(), r.over) << r.name;
        const uint8_t winner = StoryWinningTeam();
        // Team numbers are turned into sides by comparing with the player's team; 4 is passed
        // through first because it means no team.
        EXPECT_EQ(winner == 4 ? 4 : winner == player->GetTeam() ? 0 : 1, r.winner) << r.name;
    }
    enemy->hp = hp;
    stage->targetFighter = 0;
}

// A script the select reads in place of the pack's.
std::string ReplacedScript;
bool ReplacedFound = true;
// Has the signature of the pack reader. On success it hands over a malloc copy of the script; the
// spare byte is not counted in the reported size.
uint8_t* ReadReplaced(const char*, uint32_t* size, bool* found) {
    *found = ReplacedFound;
    // Not found is reported by the flag together with a null pointer.
    if (!ReplacedFound) return nullptr;
    uint8_t* bytes = static_cast<uint8_t*>(malloc(ReplacedScript.size() + 1));
    memcpy(bytes, ReplacedScript.data(), ReplacedScript.size());
    *size = uint32_t(ReplacedScript.size());
    return bytes;
}

TEST_F(StoryTest, ADamagedOrMissingScriptShowsAMessageOnTheSelect) {
    struct Row {
        const char* name;
        bool found;
        std::string text;
    };
    TestStoryStage stage;
    stage.fighters.resize(2);
    // Only teams 0 to 3 are accepted, so 9 makes the reader refuse the stage.
    stage.fighters[1].team = 9;
    TestStoryScript badTeam;
    badTeam.sections = {StoryBattle(stage)};
    TestStoryScript noStages;
    noStages.stageCount = 0;
    const Row rows[] = {
        {"missing", false, ""},
        {"a team past the fourth", true, MakeStoryScript(badTeam)},
        {"no stages", true, MakeStoryScript(noStages)},
    };
    StoryScriptLoads.readStoryEntry = ReadReplaced;
    // Pictures and music succeed every time, so the script itself is what each row fails on.
    StoryScriptLoads.loadPicture = [](const char*, uint16_t) { return true; };
    StoryScriptLoads.loadMusic = [](const char*) { return true; };
    StartStory();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ReplacedFound = r.found;
        ReplacedScript = r.text;
        // Cleared before each row, so that the wait below ends on this row's message.
        StoryState.Message = nullptr;
        ASSERT_TRUE(Drive([] { return StoryState.Message != nullptr; }, WIN, 2000));
        EXPECT_TRUE(In(STORY_STATE_SELECT));
        EXPECT_EQ(StoryState.Script.stageCount, 0) << "the script is released";
        // The select must have come to sub-state 2 before the confirm is pressed; the same
        // sub-state afterwards shows that the press did not also choose a story.
        ASSERT_TRUE(RunUntil([] { return StoryState.Flow.SubState == 2; }, 200));
        for (int i = 0; i < 30; ++i)
            Frame();
        EXPECT_NE(StoryState.Message, nullptr) << "the message waits for a button";
        EXPECT_TRUE(In(STORY_STATE_SELECT));
        Press(KEY_CONFIRM);
        EXPECT_EQ(StoryState.Message, nullptr);
        EXPECT_EQ(StoryState.Flow.SubState, 2) << "the answer only closes the message";
    }
}
} // namespace
