// The versus select screens' rules: the cursor graph, the slot editor's kinds, teams and
// handicaps, the colours, the settings rows, the fades between the screens and the Esc
// overlay.
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "modes/versus_pictures.h"
#include "engine/sound/sound.h"
#include "engine/task_list.h"
#include "modes/versus_state.h"
#include "shell/confirm_overlay.h"
#include "tests/support/versus_fixture.h"

#include <gtest/gtest.h>

namespace {
// Places the select scene on a chosen screen, cursor and slot set-up by writing VersusState, then
// sends one key and looks at what changed. That keeps the tables below to one row per rule.
class VersusSelect : public VersusTest {
  protected:
    // The scene of a variant as it starts; started once, later rows begin from a copy.
    void Fresh(uint8_t variant) {
        // Starting the scene is done once per variant and its state is copied. Later calls put the
        // copy back, which also undoes every change a row made to the set-up.
        if (!started[variant]) {
            Start(variant);
            fresh[variant] = VersusState;
            started[variant] = true;
        }
        VersusState = fresh[variant];
        // The overlay and the recorded sounds are not part of the copied state, so they are
        // cleared separately; otherwise one row's sounds would show up in the next.
        CloseConfirmOverlay();
        TakeMenuSounds();
    }
    // The slot set-up idle on a cursor position (the normal or the training variant).
    void Browse(uint32_t cursor, uint8_t variant = 0) {
        Fresh(variant);
        // The order matters: the copy overwrites the whole state, so the screen and the cursor can
        // be set only after it.
        AtSelect(1);
        VersusState.Flow.Cursor = cursor;
    }
    // The editor open on a slot's field, with these kinds and teams in the four slots.
    void Edit(uint32_t slot, uint32_t column, const uint8_t (&kinds)[4], const uint8_t (&teams)[4] = {0, 1, 2, 3}) {
        // Has to come first, as it resets the slots and the flow that are filled in below.
        Browse(slot);
        for (int i = 0; i < 4; ++i) {
            VersusState.Setup.Slots[i].kind = kinds[i];
            VersusState.Setup.Slots[i].team = teams[i];
        }
        VersusState.Flow.Editing = 1;
        VersusState.Flow.Column = column;
        VersusState.Flow.AnimState = EDITOR_IDLE;
    }
    VersusSlot& Slot(int i) { return VersusState.Setup.Slots[i]; }
    // Indexed by variant, 0 for normal and 1 for training.
    VersusStateRecord fresh[2];
    bool started[2] = {false, false};
};

// One or two letters for each kind, so that a slot row such as {P1, C, E, E} reads at a glance.
const uint8_t E = SLOT_EMPTY, P1 = SLOT_PAD1, P2 = SLOT_PAD2, C = SLOT_COMPUTER;

// Both variants share the slots and rules; training differs in level, the two gain settings and
// the stock count.
TEST_F(VersusSelect, SceneStartsWithTheDefaultsOfEachVariant) {
    const CGameProfile* p = GetGameProfile();
    for (uint8_t variant : {0, 1}) {
        SCOPED_TRACE(variant);
        Start(variant);
        const CVersusSetup& s = VersusState.Setup;
        EXPECT_EQ(VersusState.State, VERSUS_SELECT);
        EXPECT_EQ(s.Slots[0].kind, P1);
        EXPECT_EQ(s.Slots[1].kind, C);
        EXPECT_EQ(s.Slots[2].kind, E);
        EXPECT_EQ(s.Slots[3].kind, E);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s.Slots[i].team, i);
            EXPECT_EQ(s.Slots[i].damageIndex, 5);
        }
        EXPECT_EQ(s.HumanCount, 1);
        // A choice equal to the count is the random entry, so stage and music both start on
        // random.
        EXPECT_EQ(s.StageChoice, p->SelectableStageCount);
        EXPECT_EQ(s.MusicChoice, p->BgmCount);
        EXPECT_EQ(s.TimeSetting, 4);
        EXPECT_EQ(s.ComLevel, variant ? 5 : 2);
        EXPECT_EQ(s.MpRegenIndex, variant ? 4 : 1);
        EXPECT_EQ(s.BurstGainIndex, variant ? 4 : 1);
        EXPECT_EQ(s.StockCount, variant ? 0 : 3);
        EXPECT_EQ(s.RuleA, 1);
        EXPECT_EQ(s.RuleB, 1);
        EXPECT_EQ(s.Training, variant);
    }
}

// Goes through the scene's own texture table twice, once after the start and once after the
// release, so a texture added to the table is covered without a change here.
TEST_F(VersusSelect, SceneLoadsItsTenTexturesAndItsReleaseFreesExactlyThose) {
    // A catalogue texture the screens draw from stays.
    ASSERT_TRUE(LoadTexturePack(&GetPackFiles()[PACK_GAMEDATA], "Texture\\Battle\\Console_01.dds", TEX_CONSOLE));
    Start();
    for (const VersusTexture& t : VersusTextures)
        EXPECT_NE(GetTexture(t.slot), nullptr) << t.entry;
    // Destroying the tasks runs the scene's release. An empty task list is made right after, so
    // one exists again for the rest of the test.
    DestroyTasks();
    CreateTaskList();
    for (const VersusTexture& t : VersusTextures)
        EXPECT_EQ(GetTexture(t.slot), nullptr) << t.entry;
    EXPECT_NE(GetTexture(TEX_CONSOLE), nullptr);
    // Loaded by the test and not by the scene, so it is the test's to free.
    FreeTexture(TEX_CONSOLE);
}

// Tries all four keys from all eight positions in both variants, 64 moves in all.
TEST_F(VersusSelect, CursorFollowsTheGraphOfPanelsAndStartButton) {
    struct Row {
        uint32_t from;
        uint8_t key;
        uint32_t normal, training;
    };
    // Positions 0 to 3 are the panels; 4 to 7 are one start button, remembered by the panel it was
    // entered from: panel 0 leads to 4, panel 3 to 7. In training, up and down on the button don't
    // cross to the other row of panels, so from 4 down stays at 4.
    const Row rows[] = {
        {0, KEY_LEFT, 0, 0},  {0, KEY_RIGHT, 4, 4}, {0, KEY_UP, 0, 0},    {0, KEY_DOWN, 4, 4},
        {1, KEY_LEFT, 5, 5},  {1, KEY_RIGHT, 1, 1}, {1, KEY_UP, 1, 1},    {1, KEY_DOWN, 5, 5},
        {2, KEY_LEFT, 2, 2},  {2, KEY_RIGHT, 6, 6}, {2, KEY_UP, 6, 6},    {2, KEY_DOWN, 2, 2},
        {3, KEY_LEFT, 7, 7},  {3, KEY_RIGHT, 3, 3}, {3, KEY_UP, 7, 7},    {3, KEY_DOWN, 3, 3},
        {4, KEY_LEFT, 0, 0},  {4, KEY_RIGHT, 1, 1}, {4, KEY_UP, 0, 0},    {4, KEY_DOWN, 2, 4},
        {5, KEY_LEFT, 0, 0},  {5, KEY_RIGHT, 1, 1}, {5, KEY_UP, 1, 1},    {5, KEY_DOWN, 3, 5},
        {6, KEY_LEFT, 2, 2},  {6, KEY_RIGHT, 3, 3}, {6, KEY_UP, 0, 2},    {6, KEY_DOWN, 2, 6},
        {7, KEY_LEFT, 2, 2},  {7, KEY_RIGHT, 3, 3}, {7, KEY_UP, 1, 3},    {7, KEY_DOWN, 3, 7},
    };
    for (uint8_t variant : {0, 1})
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "variant " << int(variant) << " from " << r.from << " key " << int(r.key));
            Browse(r.from, variant);
            Press(r.key);
            const uint32_t want = variant ? r.training : r.normal;
            EXPECT_EQ(VersusState.Flow.Cursor, want);
            const std::vector<uint16_t> sounds = TakeMenuSounds();
            // A move plays the cursor sound and a key that leads nowhere does not, so silence is
            // checked too.
            EXPECT_EQ(!sounds.empty() && sounds[0] == SOUND_CURSOR, want != r.from);
        }
}

// Steps a slot's kind one way or the other and checks that the battle stays playable, with a
// human, two fighters and two teams.
TEST_F(VersusSelect, KindChangesKeepAPadSlotTwoFightersAndTwoTeams) {
    struct Row {
        const char* what;
        uint8_t kinds[4];
        uint8_t teams[4];
        uint32_t slot;
        uint8_t key;
        uint8_t want;
    };
    // Right goes from empty to a free pad, then computer, then empty; left goes the other way
    // round. A step that would break a rule is passed over: with {P1, C, E, E}, emptying slot 1
    // would leave one fighter, so right goes on to pad 2. With both pads used and no way to empty
    // the slot, the computer stays.
    const Row rows[] = {
        {"empty left", {P1, C, E, E}, {0, 1, 2, 3}, 2, KEY_LEFT, C},
        {"empty right takes pad 2", {P1, C, E, E}, {0, 1, 2, 3}, 2, KEY_RIGHT, P2},
        {"empty right takes pad 1", {P2, C, E, E}, {0, 1, 2, 3}, 2, KEY_RIGHT, P1},
        {"empty right, both pads used", {P1, P2, E, E}, {0, 1, 2, 3}, 2, KEY_RIGHT, C},
        {"only pad 1 left", {P1, C, C, E}, {0, 1, 2, 3}, 0, KEY_LEFT, P2},
        {"only pad 1 right", {P1, C, E, E}, {0, 1, 2, 3}, 0, KEY_RIGHT, P2},
        {"only pad 2 left", {P2, C, C, E}, {0, 1, 2, 3}, 0, KEY_LEFT, P1},
        {"only pad 2 right", {P2, C, E, E}, {0, 1, 2, 3}, 0, KEY_RIGHT, P1},
        {"pad 1 beside pad 2, removable", {P1, P2, C, E}, {0, 1, 2, 3}, 0, KEY_LEFT, E},
        {"pad 1 beside pad 2, two fighters", {P1, P2, E, E}, {0, 1, 2, 3}, 0, KEY_LEFT, C},
        {"pad 1 right with pad 2 used", {P1, P2, E, E}, {0, 1, 2, 3}, 0, KEY_RIGHT, C},
        {"pad 2 right beside pad 1", {P1, P2, E, E}, {0, 1, 2, 3}, 1, KEY_RIGHT, C},
        {"computer left takes pad 2", {P1, C, E, E}, {0, 1, 2, 3}, 1, KEY_LEFT, P2},
        {"computer left takes pad 1", {P2, C, E, E}, {0, 1, 2, 3}, 1, KEY_LEFT, P1},
        {"computer left empties", {P1, P2, C, E}, {0, 1, 2, 3}, 2, KEY_LEFT, E},
        {"computer left, no change", {P1, P2, C, E}, {0, 0, 1, 3}, 2, KEY_LEFT, C},
        {"computer right empties", {P1, C, C, E}, {0, 1, 2, 3}, 1, KEY_RIGHT, E},
        {"two fighters: not emptied", {P1, C, E, E}, {0, 1, 2, 3}, 1, KEY_RIGHT, P2},
        {"lone member of two teams", {P1, C, C, E}, {0, 0, 1, 3}, 2, KEY_RIGHT, P2},
        {"member with a team-mate", {P1, C, C, E}, {0, 1, 1, 3}, 2, KEY_RIGHT, E},
        {"both pads used, not removable", {P1, P2, C, E}, {0, 0, 1, 3}, 2, KEY_RIGHT, C},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Edit(r.slot, FIELD_KIND, r.kinds, r.teams);
        Press(r.key);
        EXPECT_EQ(Slot(r.slot).kind, r.want);
        VersusSlotCensus c;
        // Counted anew from the slots after the key, so the three limits are checked for every
        // row, also where the kind didn't change.
        CountVersusSlots(&c);
        EXPECT_GE(c.humans, 1);
        EXPECT_GE(c.fighters, 2);
        EXPECT_GE(c.teamsInUse, 2);
    }
}

// Teams run from 0 to 3 and wrap, but a step that would put all fighters on one team is followed
// by another in the same direction.
TEST_F(VersusSelect, TeamStepsWrapAndNeverLeaveOneTeam) {
    struct Row {
        const char* what;
        uint8_t teams[4];
        uint32_t slot;
        uint8_t key;
        uint8_t want;
    };
    // Slots 2 and 3 are empty, so their teams don't count. In the second row slot 1 wraps from 3
    // to 0, meets slot 0 there and goes on to 1; in the fourth it goes from 1 to 0 and on to 3.
    const Row rows[] = {
        {"right", {0, 1, 2, 3}, 1, KEY_RIGHT, 2},
        {"right wraps", {0, 3, 2, 3}, 1, KEY_RIGHT, 0 + 1},
        {"left", {0, 2, 2, 3}, 1, KEY_LEFT, 1},
        {"left onto the other team steps once more", {0, 1, 2, 3}, 1, KEY_LEFT, 3},
        {"right onto the other team steps once more", {2, 1, 2, 3}, 1, KEY_RIGHT, 3},
        {"left wraps from 0", {0, 1, 2, 3}, 0, KEY_LEFT, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Edit(r.slot, FIELD_TEAM, {P1, C, E, E}, r.teams);
        Press(r.key);
        EXPECT_EQ(Slot(r.slot).team, r.want);
    }
}

// The index stops at both ends and does not wrap. 5 is normal damage, and lower values make the
// fighter take more.
TEST_F(VersusSelect, HandicapStaysBetweenOneAndFive) {
    struct Row {
        uint8_t from;
        uint8_t key;
        uint8_t want;
    };
    for (const Row& r : {Row{5, KEY_RIGHT, 5}, Row{5, KEY_LEFT, 4}, Row{1, KEY_LEFT, 1}, Row{1, KEY_RIGHT, 2}}) {
        SCOPED_TRACE(testing::Message() << int(r.from) << " key " << int(r.key));
        Edit(0, FIELD_HANDICAP, {P1, C, E, E});
        Slot(0).damageIndex = r.from;
        Press(r.key);
        EXPECT_EQ(Slot(0).damageIndex, r.want);
        // At an end the value stays and no sound is played.
        EXPECT_EQ(TakeMenuSounds().empty(), r.from == r.want);
    }
}

// The fields of the two bottom panels are stacked the other way up, so there the up key goes to
// the next field and down to the one before.
TEST_F(VersusSelect, ColumnsMoveUpsideDownOnTheBottomPanelsAndStopAtAnEmptySlot) {
    struct Row {
        const char* what;
        uint32_t slot;
        uint8_t kind;
        uint32_t from;
        uint8_t key;
        uint32_t want;
        uint8_t variant;
    };
    // Normal play has columns 0 to 3. The training rows move between 1 and 3 only: down from 1
    // skips to 3, and up from 1 stays. An empty slot has nothing but its first column.
    const Row rows[] = {
        {"top panel down", 0, P1, 0, KEY_DOWN, 1, 0},      {"top panel up", 1, C, 2, KEY_UP, 1, 0},
        {"top panel down at the last", 1, C, 3, KEY_DOWN, 3, 0},
        {"top panel up at the first", 0, P1, 0, KEY_UP, 0, 0},
        {"bottom panel up", 2, C, 1, KEY_UP, 2, 0},        {"bottom panel down", 3, C, 2, KEY_DOWN, 1, 0},
        {"empty slot has no next", 2, E, 0, KEY_UP, 0, 0}, {"training down", 0, P1, 1, KEY_DOWN, 3, 1},
        {"training up", 1, C, 3, KEY_UP, 1, 1},            {"training bottom-style keys too", 1, C, 1, KEY_UP, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Browse(r.slot, r.variant);
        // Slot 2 is filled first and the row's own kind is set after it, so the row with an empty
        // slot 2 still gets an empty one.
        VersusState.Setup.Slots[2].kind = C;
        Slot(r.slot).kind = r.kind;
        VersusState.Flow.Editing = 1;
        VersusState.Flow.Column = r.from;
        Press(r.key);
        EXPECT_EQ(VersusState.Flow.Column, r.want);
    }
}

// The key that ends an edit does two jobs: it closes the editor and its place among the five
// buttons becomes the slot's colour.
TEST_F(VersusSelect, TheButtonEndingAnEditGivesTheColourAndTheEditorClosesIn150Ms) {
    const uint8_t buttons[5] = {KEY_CONFIRM, KEY_CANCEL, KEY_BUTTON3, KEY_BUTTON4, KEY_BUTTON5};
    for (uint8_t colour = 0; colour < 5; ++colour) {
        SCOPED_TRACE(int(colour));
        Edit(1, FIELD_KIND, {P1, C, E, E});
        Slot(1).kind = P2; // the edit made slot 1 a second pad
        Press(buttons[colour]);
        EXPECT_EQ(Slot(1).colour, colour);
        // The human count is brought up to date when the edit ends, here from 1 to 2.
        EXPECT_EQ(VersusState.Setup.HumanCount, 2);
        EXPECT_EQ(VersusState.Flow.AnimState, EDITOR_CLOSING);
        // Closing: nothing is read until it is over, then browsing goes on.
        for (int k = 0; k < 7; ++k)
            Frame({KEY_RIGHT});
        // Seven frames are 119 ms, short of the 150 that the closing takes; two more carry it past
        // the end.
        EXPECT_EQ(VersusState.Flow.Editing, 1u);
        Frame();
        Frame();
        EXPECT_EQ(VersusState.Flow.Editing, 0u);
        EXPECT_EQ(VersusState.Flow.AnimState, EDITOR_IDLE);
        EXPECT_EQ(VersusState.Flow.Cursor, 1u);
    }
    // Confirm counts first when several end buttons come together.
    Edit(0, FIELD_KIND, {P1, C, E, E});
    // Taken alone, KEY_BUTTON5 would give colour 4.
    Frame({KEY_BUTTON5, KEY_CONFIRM});
    EXPECT_EQ(Slot(0).colour, 0);
}

// 18 characters and the random entry make 19 places of 360 / 19 = 18.95 degrees. The wheel turns 8
// degrees a tick, so 16 after two ticks is short and 24 after three is enough.
TEST_F(VersusSelect, CharacterWheelTurnsOneEntryInThreeTicksWithNineteenEntries) {
    GetGameProfile()->SelectableCharaCount = 18;
    Edit(0, FIELD_CHARACTER, {P1, C, E, E});
    // 17 is the last character, so one step right leads to the random entry at 18.
    Slot(0).rosterPosition = 17;
    Frame({KEY_RIGHT});
    EXPECT_EQ(VersusState.Flow.AnimState, WHEEL_RIGHT);
    Frame();
    // The position changes when the turn is complete, not when the key is pressed.
    EXPECT_EQ(Slot(0).rosterPosition, 17) << "16 degrees turned of 18.95";
    Frame();
    EXPECT_EQ(Slot(0).rosterPosition, 18) << "the random entry";
    EXPECT_EQ(VersusState.Flow.AnimState, EDITOR_IDLE);
    // Right after the random entry comes the first; the next turn starts from angle 0.
    Frame({KEY_RIGHT});
    // The 5 degrees that the last turn went too far are dropped; carried over, they would make
    // this about 13 and shorten the new turn.
    EXPECT_EQ(WheelTurnAngle(), 8.0f) << "one tick of the new turn";
    Frame();
    Frame();
    EXPECT_EQ(Slot(0).rosterPosition, 0);
    Frame({KEY_LEFT});
    Frame();
    Frame();
    // Left from the first character wraps back to the random entry.
    EXPECT_EQ(Slot(0).rosterPosition, 18);
    // While it turns, the end buttons wait.
    Frame({KEY_LEFT});
    Frame({KEY_CONFIRM});
    EXPECT_EQ(VersusState.Flow.AnimState, WHEEL_LEFT);
}

// The two functions take row, stock rule and variant as plain arguments, so no scene is started.
TEST_F(VersusSelect, SettingsRowsSkipTheStockCountWithoutTheStockRuleAndTrainingHasThreeRows) {
    struct Row {
        uint32_t row;
        uint8_t stock, training;
        uint32_t up, down;
    };
    // Rows 0 to 12 form a ring. Without the stock rule row 3 is left out, so 2 goes down to 4 and
    // 4 goes up to 2. In training the ring is 0, 1 and 12.
    const Row rows[] = {
        {0, 0, 0, 12, 1}, {12, 0, 0, 11, 0}, {2, 0, 0, 1, 4}, {2, 1, 0, 1, 3}, {4, 0, 0, 2, 5},
        {4, 1, 0, 3, 5},  {3, 1, 0, 2, 4},   {0, 0, 1, 12, 1}, {1, 0, 1, 0, 12}, {12, 0, 1, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << r.row << " stock " << int(r.stock) << " training "
                                        << int(r.training));
        EXPECT_EQ(SettingsRowUp(r.row, r.stock, r.training), r.up);
        EXPECT_EQ(SettingsRowDown(r.row, r.stock, r.training), r.down);
    }
}

// One key on one row from a given value. Stage and music wrap around, counts and levels stop at
// their ends.
TEST_F(VersusSelect, SettingsValuesStepWithinTheirRanges) {
    const CGameProfile* p = GetGameProfile();
    struct Row {
        const char* what;
        uint32_t row;
        // A pointer to member lets each row name the setting it changes, so one loop serves all of
        // them.
        uint8_t CVersusSetup::*field;
        uint8_t from;
        uint8_t key;
        uint8_t want;
    };
    // Read from the profile, as the last valid choice, random, equals the number of stages or
    // tunes in the data.
    const uint8_t stages = p->SelectableStageCount, music = p->BgmCount;
    // The stock rule flips with either key, while rule A is set on by left and off by right. Rule
    // B lies along its row in the order 1, 2, 0: right goes from 1 to 2 to 0 and stops there, left
    // goes back.
    const Row rows[] = {
        {"stage left from 0 to random", 0, &CVersusSetup::StageChoice, 0, KEY_LEFT, stages},
        {"stage right past random", 0, &CVersusSetup::StageChoice, stages, KEY_RIGHT, 0},
        {"music left from 0 to random", 1, &CVersusSetup::MusicChoice, 0, KEY_LEFT, music},
        {"music right past random", 1, &CVersusSetup::MusicChoice, music, KEY_RIGHT, 0},
        {"stock rule toggles", 2, &CVersusSetup::StockRule, 0, KEY_LEFT, 1},
        {"stock rule toggles back", 2, &CVersusSetup::StockRule, 1, KEY_RIGHT, 0},
        {"stocks at most 5", 3, &CVersusSetup::StockCount, 5, KEY_RIGHT, 5},
        {"stocks at least 1", 3, &CVersusSetup::StockCount, 1, KEY_LEFT, 1},
        {"scatter at most 3", 4, &CVersusSetup::ScatterOption, 3, KEY_RIGHT, 3},
        {"time up to no limit", 5, &CVersusSetup::TimeSetting, 3, KEY_RIGHT, 4},
        {"level at most 4", 6, &CVersusSetup::ComLevel, 4, KEY_RIGHT, 4},
        {"mp at least 0", 7, &CVersusSetup::MpRegenIndex, 0, KEY_LEFT, 0},
        {"burst up to none", 8, &CVersusSetup::BurstGainIndex, 3, KEY_RIGHT, 4},
        {"rule A left is on", 9, &CVersusSetup::RuleA, 0, KEY_LEFT, 1},
        {"rule A right is off", 9, &CVersusSetup::RuleA, 1, KEY_RIGHT, 0},
        {"rule B from 1 right", 10, &CVersusSetup::RuleB, 1, KEY_RIGHT, 2},
        {"rule B from 2 right", 10, &CVersusSetup::RuleB, 2, KEY_RIGHT, 0},
        {"rule B from 0 right stays", 10, &CVersusSetup::RuleB, 0, KEY_RIGHT, 0},
        {"rule B from 0 left", 10, &CVersusSetup::RuleB, 0, KEY_LEFT, 2},
        {"rule B from 2 left", 10, &CVersusSetup::RuleB, 2, KEY_LEFT, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh(0);
        AtSelect(5);
        // Set after AtSelect has changed to the settings screen, so the cursor is the row's own.
        VersusState.Flow.Cursor = r.row;
        VersusState.Setup.*r.field = r.from;
        Press(r.key);
        EXPECT_EQ(VersusState.Setup.*r.field, r.want);
        // As with the handicap, a key that changes nothing must be silent.
        EXPECT_EQ(TakeMenuSounds().empty(), r.from == r.want);
    }
}

// The values that come back are the ones the normal variant starts with; three choices are meant
// to survive.
TEST_F(VersusSelect, DefaultsRowResetsTheRulesButNotStageMusicOrScatter) {
    Start();
    AtSelect(5);
    CVersusSetup& s = VersusState.Setup;
    s.StageChoice = 1, s.MusicChoice = 2, s.ScatterOption = 3;
    // Each of these differs from its default, so a setting that the reset forgets shows up below.
    s.BurstGainIndex = 4, s.MpRegenIndex = 0, s.TimeSetting = 0, s.ComLevel = 4, s.StockCount = 5;
    s.StockRule = 1, s.RuleA = 0, s.RuleB = 2;
    VersusState.Flow.Cursor = 11;
    Press(KEY_CONFIRM);
    EXPECT_EQ(s.StageChoice, 1);
    EXPECT_EQ(s.MusicChoice, 2);
    EXPECT_EQ(s.ScatterOption, 3);
    EXPECT_EQ(s.BurstGainIndex, 1);
    EXPECT_EQ(s.MpRegenIndex, 1);
    EXPECT_EQ(s.TimeSetting, 4);
    EXPECT_EQ(s.ComLevel, 2);
    EXPECT_EQ(s.StockCount, 3);
    EXPECT_EQ(s.StockRule, 0);
    EXPECT_EQ(s.RuleA, 1);
    EXPECT_EQ(s.RuleB, 1);
    // One decide sound for the whole reset, not one for each setting.
    EXPECT_EQ(TakeMenuSounds(), std::vector<uint16_t>{SOUND_DECIDE});
}

// Follows SubState through a whole visit: 0 is the first fade, 1 the slots, 2 the way to the
// settings, 5 the settings, 7 the way back and 6 the fade into the load.
TEST_F(VersusSelect, FromTheFirstFadeThroughBothScreensIntoTheLoad) {
    Start();
    // The select music starts with the first fade, which takes 17 frames of 17 ms.
    Frame();
    EXPECT_TRUE(Playing(SOUND_SELECT_MUSIC));
    // Counts from 1 because the first frame has run already; 17 frames make 289 ms.
    for (int k = 1; k < 17; ++k)
        Frame();
    EXPECT_EQ(VersusState.Flow.SubState, 1);
    EXPECT_EQ(VersusState.ScreenFade, 255);
    EXPECT_EQ(VersusState.Flow.OverlayAlpha, 255);
    Press(KEY_MENU);
    EXPECT_EQ(VersusState.Flow.SubState, 2);
    // 40 frames, 680 ms, is a generous limit: the fade has to finish within it, but its exact
    // length is not checked here.
    EXPECT_TRUE(RunUntil([] { return VersusState.Flow.SubState == 5; }, 40));
    // Back to the slots and again: the backdrop stays, the music plays on.
    Press(KEY_CANCEL);
    EXPECT_EQ(VersusState.Flow.SubState, 7);
    EXPECT_TRUE(RunUntil([] { return VersusState.Flow.SubState == 1; }, 40));
    EXPECT_EQ(VersusState.Flow.OverlayAlpha, 255);
    EXPECT_TRUE(Playing(SOUND_SELECT_MUSIC));
    // Position 4 is the start button, where confirm leads to the settings just as the menu key did
    // from a panel.
    VersusState.Flow.Cursor = 4;
    Press(KEY_CONFIRM);
    EXPECT_TRUE(RunUntil([] { return VersusState.Flow.SubState == 5; }, 40));
    // The settings open on row 0, so one step up wraps to row 12, the row that starts the battle.
    Press(KEY_UP);
    EXPECT_EQ(VersusState.Flow.Cursor, 12u);
    Press(KEY_CONFIRM);
    EXPECT_EQ(VersusState.Flow.SubState, 6);
    for (int k = 0; k < 15; ++k)
        Frame();
    // After fifteen frames the scene is still in the select state and the sixteenth changes it, so
    // the load can't begin while the screen is still fading.
    EXPECT_EQ(VersusState.State, VERSUS_SELECT);
    Frame();
    EXPECT_EQ(VersusState.State, VERSUS_LOAD);
    // The load state begins at sub-state 0, and the select music has ended with the fade.
    EXPECT_EQ(VersusState.Flow.SubState, 0);
    EXPECT_FALSE(Playing(SOUND_SELECT_MUSIC));
}

// Cancel starts the leaving fade, sub-state 3, and the scene goes when that has run out.
TEST_F(VersusSelect, CancelOnTheSlotsLeavesTheSceneForTheTitle) {
    Start();
    AtSelect(1);
    Press(KEY_CANCEL);
    EXPECT_EQ(VersusState.Flow.SubState, 3);
    int result = 0;
    for (int k = 0; k < 17 && result == 0; ++k)
        result = Frame();
    // The frame that returns -1 has also marked the scene's task for removal and asked once for
    // scene 0.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(node->state, TASK_REMOVE);
    EXPECT_EQ(scenes, std::vector<uint8_t>{0});
}

// Runs the same dialogue on both screens: first answered with no, then with yes.
TEST_F(VersusSelect, EscapeOpensTheOverlayWhichAloneRunsUntilAnswered) {
    for (bool settings : {false, true}) {
        SCOPED_TRACE(settings ? "settings" : "slots");
        Fresh(0);
        AtSelect(settings ? 5 : 1);
        Press(KEY_ESC);
        ASSERT_TRUE(IsConfirmOverlayOpen());
        // Kept to prove that the keys meant for the overlay don't move the screen's own cursor.
        const uint32_t cursor = VersusState.Flow.Cursor;
        // Only the overlay moves: its cursor goes to no, the screen's stays.
        RunUntil([] { return ConfirmOverlay.counter > 450; }, 60);
        Press(KEY_DOWN);
        // A second Esc while the overlay is open changes nothing; the confirm after it still
        // answers no.
        Press(KEY_ESC);
        EXPECT_EQ(VersusState.Flow.Cursor, cursor);
        Press(KEY_CONFIRM);
        RunUntil([] { return !IsConfirmOverlayOpen(); }, 60);
        EXPECT_EQ(VersusState.Flow.SubState, settings ? 5 : 1) << "no returns to the screen";
        // Yes leaves.
        Press(KEY_ESC);
        RunUntil([] { return ConfirmOverlay.counter > 450; }, 60);
        // Confirmed without moving, as the overlay opens with its cursor on yes.
        Press(KEY_CONFIRM);
        RunUntil([] { return !IsConfirmOverlayOpen(); }, 60);
        // Each screen has its own leaving sub-state: 3 from the slots, 8 from the settings.
        EXPECT_EQ(VersusState.Flow.SubState, settings ? 8 : 3);
    }
}
} // namespace
