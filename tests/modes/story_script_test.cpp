// Story scripts read against their grammar: the head and its loads, the sections, stage
// bodies and fighters, random fighters, home stages, conditional stages and the refusals of
// damaged scripts.
#include "modes/story_script.h"
#include "engine/game_profile.h"
#include "engine/token_reader.h"
#include "modes/story_syntax.h"
#include "platform/sys/sys.h"
#include "tools/writers/story_script_writer.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
// The story pack and the slots the fake loads fill.
std::map<std::string, std::string> storyPack;
// Despite the name this also holds music names: both FakePicture and FakeMusic refuse what is
// listed here.
std::set<std::string> missingPictures;
// Every name asked for, found or not, in the order of the requests.
std::vector<std::string> entriesRead;
// The name last loaded into each slot; music has a slot here as well.
std::map<uint16_t, std::string> slots;
int releases = 0;

// Stands for the pack with three outcomes: a missing entry gives found false, an empty entry gives
// found true, both with size 0 and a null pointer, and a filled one gives a malloc copy. The
// caller therefore has to tell missing from empty by the flag.
uint8_t* FakeReadEntry(const char* name, uint32_t* size, bool* found) {
    entriesRead.push_back(name);
    auto it = storyPack.find(name);
    *found = it != storyPack.end();
    *size = *found ? uint32_t(it->second.size()) : 0;
    if (!*found || it->second.empty()) return nullptr;
    // A separate copy, so the string in the pack stays whole for the next read whatever the reader
    // does with the bytes.
    uint8_t* bytes = static_cast<uint8_t*>(malloc(it->second.size()));
    memcpy(bytes, it->second.data(), it->second.size());
    return bytes;
}

bool FakePicture(const char* name, uint16_t slot) {
    // The null test must come first, since the lookup builds a std::string from the name and that
    // is undefined for a null pointer.
    if (!name || missingPictures.count(name)) return false;
    slots[slot] = name;
    return true;
}

bool FakeMusic(const char* name) {
    if (!name || missingPictures.count(name)) return false;
    slots[STORY_MUSIC_SLOT] = name;
    return true;
}

// Counts the calls and empties every slot at once, so a test can see both that a release happened
// and that nothing stayed loaded.
void FakeRelease() {
    ++releases;
    slots.clear();
}

// Sets the character and team; the other fields keep the writer's defaults.
TestStoryEntry Fighter(int chara, int team) {
    TestStoryEntry e;
    e.chara = chara;
    e.team = team;
    return e;
}

// A stage of the given characters, the first on team 0 and the others on team 1.
TestStoryStage Stage(std::vector<int> charas, const std::string& eventFile = "") {
    TestStoryStage s;
    s.eventFile = eventFile;
    for (size_t i = 0; i < charas.size(); ++i)
        s.fighters.push_back(Fighter(charas[i], i == 0 ? 0 : 1));
    return s;
}

// Leaves the stage count alone; a test that needs a count at odds with its sections sets it
// afterwards.
TestStoryScript Script(std::vector<TestStorySection> sections) {
    TestStoryScript s;
    s.sections = std::move(sections);
    return s;
}

// Swaps the story loads and the profile's counts for known ones and keeps one script that all
// reads of a test go into.
class StoryScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = StoryScriptLoads;
        // Filled by position: entry reader, picture, music, release.
        StoryScriptLoads = {FakeReadEntry, FakePicture, FakeMusic, FakeRelease};
        storyPack.clear();
        missingPictures.clear();
        entriesRead.clear();
        slots.clear();
        releases = 0;
        savedCharas = GetGameProfile()->CharaCount;
        savedStages = GetGameProfile()->StageCount;
        // With 20 characters and 12 stages, ids 0 to 19 and 0 to 11 name real ones. Larger ids,
        // such as 255 for a fighter or 99 for a stage, make the reader choose. Some tests lower
        // the character count further.
        GetGameProfile()->CharaCount = 20;
        GetGameProfile()->StageCount = 12;
        SysSrand(1);
    }
    void TearDown() override {
        // The release goes through StoryScriptLoads, so it has to run while the fakes are still in
        // place.
        StoryReleaseScript(&script);
        StoryScriptLoads = saved;
        GetGameProfile()->CharaCount = savedCharas;
        GetGameProfile()->StageCount = savedStages;
    }
    // Releases the previous script first, so each read starts empty and a test may read as often
    // as it likes. Because of this the release counter rises with every read too. The result is 1
    // for a script accepted and 0 for one refused.
    int Read(const std::string& text) {
        StoryReleaseScript(&script);
        CTokenReader r;
        EXPECT_TRUE(r.LoadMemory(text.data(), uint32_t(text.size())));
        return ReadStoryScript(&r, &script);
    }
    int Read(const TestStoryScript& s) { return Read(MakeStoryScript(s)); }
    // The character of fighter i of stage s after a read with the given seed.
    int DrawnChara(const TestStoryScript& s, uint32_t seed, int stage, int fighter) {
        // Seeding right before the read makes the draw depend on the seed alone.
        SysSrand(seed);
        // A refused read gives -1, which is in no row's allowed set and so fails the caller's
        // check.
        if (Read(s) != 1) return -1;
        return script.stages[stage].entries[fighter].charaId;
    }

    // Zeroed because the first Read releases it before anything has been loaded.
    CStoryScript script{};
    CStoryScriptLoads saved{};
    uint8_t savedCharas = 0, savedStages = 0;
};

// Makes an absent text comparable as a string and keeps it distinct from an empty one.
std::string Text(const char* s) {
    return s ? s : "<null>";
}
} // namespace

TEST_F(StoryScriptTest, HeadLoadsThePicturesAndTheMusic) {
    TestStoryScript s = Script({StoryBattle(Stage({0, 1}))});
    s.pictureA = "Texture\\Story\\A.dds";
    s.pictureB = "Texture\\Story\\B.dds";
    s.music = "Sound\\Story\\Bgm_A.ogg";
    s.musicLoopStart = 12.5f;
    s.excluded = {11, 3};
    ASSERT_EQ(Read(s), 1);
    EXPECT_EQ(slots[STORY_PICTURE_A_SLOT], "Texture\\Story\\A.dds");
    EXPECT_EQ(slots[STORY_PICTURE_B_SLOT], "Texture\\Story\\B.dds");
    EXPECT_EQ(slots[STORY_MUSIC_SLOT], "Sound\\Story\\Bgm_A.ogg");
    EXPECT_STREQ(script.musicName, "Sound\\Story\\Bgm_A.ogg");
    EXPECT_EQ(script.musicLoopStart, 12.5f);
    ASSERT_EQ(script.excludedCount, 2);
    EXPECT_EQ(script.excluded[0], 11);
    EXPECT_EQ(script.excluded[1], 3);
    EXPECT_EQ(script.fault, STORY_FAULT_NONE);

    // Read has already released once on its own, so the count is compared with its value here and
    // not with zero.
    const int before = releases;
    StoryReleaseScript(&script);
    EXPECT_EQ(releases, before + 1);
    EXPECT_TRUE(slots.empty());
    EXPECT_EQ(script.stageCount, 0);
    EXPECT_EQ(script.pictureA, nullptr);
}

TEST_F(StoryScriptTest, AFailedLoadEndsTheReading) {
    // The prologue stands after the head, so a prologue count above zero would show that reading
    // went on past the failed load.
    const TestStoryScript s = Script({StoryPrologue({"never read"}), StoryBattle(Stage({0, 1}))});
    // One of the three loads fails in each pass; the fault tells music from pictures but not the
    // first picture from the second.
    for (const std::string& missing : {s.pictureA, s.pictureB, s.music}) {
        missingPictures = {missing};
        EXPECT_EQ(Read(s), 0) << missing;
        EXPECT_EQ(script.fault, missing == s.music ? STORY_FAULT_MUSIC : STORY_FAULT_PICTURE) << missing;
        EXPECT_EQ(script.prologueCount, 0) << missing;
        EXPECT_EQ(script.stageCount, 0) << missing;
    }
}

TEST_F(StoryScriptTest, SectionsReadTheirTexts) {
    // The word Wait is a known keyword but opens no section, and is passed over. The Notes block
    // holds a nested block and a closing brace inside quotes: the skip must count the first and
    // ignore the second, or it would end early and leave stray words before the battle.
    std::string script3 = MakeStoryScript(
        Script({StoryPrologue({"one", "two\r\nlines"}), StoryWord("Wait"), StoryEnding({"the end"}),
                StoryWord("Notes { BattleOption { \"x\" } \"a } b\" }"), StoryBattle(Stage({0, 1}))}));
    ASSERT_EQ(Read(script3), 1);
    ASSERT_EQ(script.prologueCount, 2);
    EXPECT_STREQ(script.prologue[0], "one");
    // The carriage return is dropped and the line feed kept.
    EXPECT_STREQ(script.prologue[1], "two\nlines");
    ASSERT_EQ(script.endingCount, 1);
    EXPECT_STREQ(script.ending[0], "the end");
    EXPECT_EQ(script.stageCount, 1);

    struct Row {
        const char* what;
        std::string sections;
        int prologue;
        std::vector<std::string> lines;
    };
    // In the first row three texts are announced but one is given, one is empty and one is
    // missing; the count stays 3 and the last two read as null. The over-long word has 208
    // characters and must not be taken for the Prologue it starts with, or the hidden text would
    // show.
    const Row rows[] = {
        {"an empty or missing text is absent", "Prologue 3 \"a\" \"\" ", 3, {"a", "<null>", "<null>"}},
        {"a later section replaces an earlier one", "Prologue 1 \"a\" Prologue 1 \"b\" ", 1, {"b"}},
        {"a text keeps at most 512 bytes",
         "Prologue 1 \"" + std::string(600, 'p') + "\" ",
         1,
         {std::string(512, 'p')}},
        {"a word outside the table skips its block",
         "Aside { Prologue 1 \"hidden\" } Prologue 1 \"shown\" ",
         1,
         {"shown"}},
        {"an over-long word is a word outside the table",
         "Prologue" + std::string(200, 'P') + " { Prologue 1 \"hidden\" } Prologue 1 \"shown\" ",
         1,
         {"shown"}},
    };
    for (const Row& row : rows) {
        const std::string battle = "BattleOption {" + MakeStoryStageBody(Stage({0, 1})) + "}\r\n";
        // The head gives one stage, two pictures, the music and two zeros. The battle comes before
        // the row's sections so that these end the text: the missing third text of the first row
        // then meets the end of the script and not the battle's words.
        const std::string text = "1 \"A\" \"B\" \"M\" 0 0\r\n" + battle + row.sections + "\r\n";
        ASSERT_EQ(Read(text), 1) << row.what;
        ASSERT_EQ(script.prologueCount, row.prologue) << row.what;
        std::vector<std::string> lines;
        for (int i = 0; i < script.prologueCount; ++i)
            lines.push_back(Text(script.prologue[i]));
        EXPECT_EQ(lines, row.lines) << row.what;
    }
}

TEST_F(StoryScriptTest, StageBodyAndFighters) {
    storyPack["Data\\Ev_1.txt"] =
        MakeStoryEventFile({StoryEvent("Wait", {1}), StoryEvent("BattleStart"), StoryEvent("NextStage")});
    storyPack["Data\\Ev_2.txt"] = MakeStoryEventFile({StoryEvent("FilterSepia"), StoryEvent("BattleStart"),
                                                      StoryEvent("EndFilter"), StoryEvent("NextStage")});
    // The fields below get values that mostly differ from one another, so that two fields read in
    // the wrong order would show.
    TestStoryStage first = Stage({3, 4, 5}, "Data\\Ev_1.txt");
    first.captions[0] = "rules";
    first.captions[3] = "200 s";
    first.fieldCount = 2;
    first.stageId = 7;
    first.battleMusic = 12;
    first.titleImage = 4;
    first.reserveRule = 1;
    first.targetFighter = 2;
    first.livesPerTeam = 3;
    first.timeLimit = 250.5f;
    first.activeAtStart = 2;
    TestStoryEntry& e = first.fighters[1];
    e.colour = 2;
    e.mpRegen = 3;
    e.burstGain = 4;
    e.damageTaken = 6;
    e.comLevel = 2;
    e.start[2] = -20.5f;
    e.startFacing[1] = 180;
    e.pre[0] = 4;
    e.preFacing[0] = -15;
    e.preMotion = 42;
    e.post[1] = 2;
    e.postFacing[2] = 5;
    e.postMotion = 41;
    ASSERT_EQ(Read(Script({StoryBattle(first), StoryBattle(Stage({0, 1}, "Data\\Ev_2.txt"))})), 1);
    ASSERT_EQ(script.stageCount, 2);
    const CStoryStage& s = script.stages[0];
    EXPECT_STREQ(s.eventFile, "Data\\Ev_1.txt");
    EXPECT_EQ(Text(s.captions[0]), "rules");
    // A caption left empty in the script is a null pointer after the read.
    EXPECT_EQ(Text(s.captions[1]), "<null>");
    EXPECT_EQ(Text(s.captions[3]), "200 s");
    EXPECT_EQ(s.fighterCount, 3);
    EXPECT_EQ(s.fieldCount, 2);
    EXPECT_EQ(s.stageId, 7);
    EXPECT_EQ(s.battleMusic, 12);
    EXPECT_EQ(s.titleImage, 4);
    EXPECT_EQ(s.reserveRule, 1);
    EXPECT_EQ(s.targetFighter, 2);
    EXPECT_EQ(s.livesPerTeam, 3);
    EXPECT_EQ(s.timeLimit, 250.5f);
    EXPECT_EQ(s.activeAtStart, 2);
    const CBattleEntry& b = s.entries[1];
    EXPECT_EQ(b.charaId, 4);
    EXPECT_EQ(b.team, 1);
    EXPECT_EQ(b.colour, 2);
    EXPECT_EQ(b.mpRegenIndex, 3);
    EXPECT_EQ(b.burstGainIndex, 4);
    EXPECT_EQ(b.damageTakenIndex, 6);
    EXPECT_EQ(b.comLevel, 2);
    EXPECT_EQ(b.startPosition.z, -20.5f);
    EXPECT_EQ(b.startFacing.y, 180.0f);
    EXPECT_EQ(b.preEventPosition.x, 4.0f);
    EXPECT_EQ(b.preEventFacing.x, -15.0f);
    // The motion before the battle comes back one higher than given to the writer, 42 as 43, while
    // the motion after it, 41, stays as written.
    EXPECT_EQ(b.preMotion, 43);
    EXPECT_EQ(b.postEventPosition.y, 2.0f);
    EXPECT_EQ(b.postEventFacing.z, 5.0f);
    EXPECT_EQ(b.postMotion, 41);
    // The script entry above sets nothing for training or action locks; both must come out as
    // zero.
    EXPECT_EQ(b.training, 0);
    EXPECT_EQ(b.actionLocks, 0u);
    // Both files' events, in reading order.
    ASSERT_EQ(script.events.count, 7u);
    // Operations are indices into the keyword table: 27 Wait, 28 BattleStart, 29 NextStage, 20
    // FilterSepia, 22 EndFilter. The two stages share one list, the first three events from the
    // first file and the other four from the second.
    const uint32_t ops[] = {27, 28, 29, 20, 28, 22, 29};
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(script.events.events[i].operation, ops[i]) << i;
    // Reading fills the list but leaves the cursor at its start for the play.
    EXPECT_EQ(script.eventCursor, 0);
}

TEST_F(StoryScriptTest, CountsThatPickFightersStayWithinTheStage) {
    struct Row {
        int field, active, target;
        int wantField, wantActive, wantTarget;
    };
    // The stage has two fighters. Field and active counts above that are cut to 2, as 9 and 5 are
    // here. The target is an index, so 2 is already past the last fighter, and it falls back to 0
    // instead of being cut to 1.
    const Row rows[] = {
        {2, 2, 1, 2, 2, 1},
        {9, 5, 2, 2, 2, 0},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        TestStoryStage s = Stage({0, 1});
        s.fieldCount = row.field;
        s.activeAtStart = row.active;
        s.targetFighter = row.target;
        ASSERT_EQ(Read(Script({StoryBattle(s)})), 1);
        EXPECT_EQ(script.stages[0].fieldCount, row.wantField) << row.field;
        EXPECT_EQ(script.stages[0].activeAtStart, row.wantActive) << row.active;
        EXPECT_EQ(script.stages[0].targetFighter, row.wantTarget) << row.target;
    }
}

TEST_F(StoryScriptTest, StagesWithoutAnEventFileOrWithoutItsEnd) {
    // An empty name: the stage has no events of its own, its fighters are read.
    storyPack["Data\\Ev_open.txt"] = MakeStoryEventFile({StoryEvent("Wait", {1})});
    // The first stage names no event file; the second names one whose only event is a Wait, with
    // neither a battle nor an end.
    ASSERT_EQ(Read(Script({StoryBattle(Stage({0, 1})), StoryBattle(Stage({0, 2}, "Data\\Ev_open.txt"))})), 1);
    EXPECT_EQ(script.stages[0].eventFile, nullptr);
    EXPECT_EQ(script.stages[0].fighterCount, 2);
    // The list never ends inside a stage: each stage finds its battle and its end.
    std::vector<uint32_t> ops;
    for (uint32_t i = 0; i < script.events.count; ++i)
        ops.push_back(script.events.events[i].operation);
    // Only the 27 was read from a file. After it the list is filled up with a pair of 28 and 29
    // for each of the two stages, so play always finds a battle and an end.
    EXPECT_EQ(ops, (std::vector<uint32_t>{27, 28, 29, 28, 29}));
    // An empty event file has no events either.
    storyPack["Data\\Ev_empty.txt"] = "";
    // The fake pack answers an empty entry with found true and a null pointer. The stage must
    // still be accepted, unlike one whose file is missing, which is refused in the test of damaged
    // scripts.
    ASSERT_EQ(Read(Script({StoryBattle(Stage({0, 1}, "Data\\Ev_empty.txt"))})), 1);
    EXPECT_EQ(script.stages[0].fighterCount, 2);
}

TEST_F(StoryScriptTest, RandomFighters) {
    // Leaves ids 0 to 4, few enough for a row to list every character that may be drawn.
    GetGameProfile()->CharaCount = 5;
    struct Row {
        const char* what;
        std::vector<int> charas;
        std::vector<int> excluded;
        int fighter;
        std::set<int> allowed;
    };
    // In the first row 0 and 1 are taken and 2 is excluded, which leaves 3 and 4. In the last row
    // the draw may give 1 although the next fighter is fixed to 1, because a draw looks at the
    // fighters before it and not after it.
    const Row rows[] = {
        {"differs from earlier fighters and the excluded", {0, 1, 255}, {2}, 2, {3, 4}},
        {"any id at or above the character count is random", {0, 5}, {}, 1, {1, 2, 3, 4}},
        {"one character left", {4, 3, 2, 1, 255}, {}, 4, {0}},
        {"earlier random fighters count with their draw", {255, 255, 255, 255, 255}, {}, 4, {0, 1, 2, 3, 4}},
        {"later fighters are not checked", {255, 1}, {0, 2, 3}, 0, {1, 4}},
    };
    for (const Row& row : rows) {
        TestStoryScript s = Script({StoryBattle(Stage(row.charas))});
        s.excluded = row.excluded;
        std::set<int> seen;
        // Sixty seeds per row: each draw must be allowed, and together they must cover the whole
        // allowed set, so a character that can never be drawn fails the test as well.
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            const int id = DrawnChara(s, seed, 0, row.fighter);
            ASSERT_TRUE(row.allowed.count(id)) << row.what << ": drew " << id;
            seen.insert(id);
            // Every fighter of the stage stands for another character.
            std::set<int> stage;
            // Stops at the fighter under test, since later fighters may repeat its character.
            for (int i = 0; i <= row.fighter; ++i)
                stage.insert(script.stages[0].entries[i].charaId);
            // True for the rows that open with a random fighter. In the others the allowed set
            // already leaves out the earlier, fixed characters.
            if (row.charas[0] >= 5) {
                EXPECT_EQ(stage.size(), size_t(row.fighter + 1)) << row.what;
            }
        }
        EXPECT_EQ(seen, row.allowed) << row.what;
    }
    // The later fixed fighter keeps its character, excluded or not.
    TestStoryScript s = Script({StoryBattle(Stage({255, 0}))});
    // Excludes all but character 4, so the draw has one possible result; the exclusion binds draws
    // and not characters written in the script.
    s.excluded = {0, 1, 2, 3};
    ASSERT_EQ(Read(s), 1);
    EXPECT_EQ(script.stages[0].entries[0].charaId, 4);
    EXPECT_EQ(script.stages[0].entries[1].charaId, 0);
}

TEST_F(StoryScriptTest, HomeStages) {
    struct Row {
        int stageId;
        std::vector<int> charas;
        int want;
    };
    // A stage id of 12 or more is replaced by the home stage of the second fighter: character 2
    // gives stage 3 and character 9 gives stage 1. Id 11 is still a real stage and is kept.
    // Characters 11 and 15 give stage 0, as does a stage with a single fighter, and a third
    // fighter has no say.
    const Row rows[] = {
        {99, {0, 2}, 3},  {99, {5, 0}, 0},  {12, {0, 9}, 1}, {255, {0, 3}, 2},   {99, {0, 11}, 0},
        {11, {0, 2}, 11}, {99, {0, 15}, 0}, {99, {2}, 0},    {99, {0, 8, 1}, 3},
    };
    for (const Row& row : rows) {
        TestStoryStage s = Stage(row.charas);
        s.stageId = row.stageId;
        ASSERT_EQ(Read(Script({StoryBattle(s)})), 1) << row.stageId;
        EXPECT_EQ(script.stages[0].stageId, row.want)
            << row.stageId << " with second fighter " << (row.charas.size() > 1 ? row.charas[1] : -1);
    }
    // The second fighter's drawn character picks the stage.
    GetGameProfile()->CharaCount = 3;
    TestStoryStage s = Stage({0, 255});
    s.stageId = 99;
    TestStoryScript random = Script({StoryBattle(s)});
    // Of the characters 0 to 2, the first is taken and 1 is excluded, so the draw gives 2 and its
    // home stage 3. The draw must therefore be settled before the stage is chosen.
    random.excluded = {1};
    ASSERT_EQ(Read(random), 1);
    EXPECT_EQ(script.stages[0].entries[1].charaId, 2);
    EXPECT_EQ(script.stages[0].stageId, 3);
}

namespace {
// The stage id marks the variant, so a test can tell from the result which one was chosen.
TestStoryStage Variant(int stageId, const std::string& eventFile = "") {
    TestStoryStage s = Stage({0, 1}, eventFile);
    s.stageId = stageId;
    return s;
}

// Stage 0 with character `chara` second in the field (or out of it), then a conditional stage.
TestStoryScript CaseScript(int chara, const TestStoryCase& c, int fieldCount = -1) {
    // With the default field count of -1 both fighters count as fielded; passing 1 leaves the
    // second one out.
    TestStoryStage first = Stage({0, chara});
    first.fieldCount = fieldCount;
    return Script({StoryBattle(first), StoryCase(c)});
}

// Leaves the condition's word at the writer's default, which is the one the reader evaluates.
TestStoryCondition Condition(const char* test, int chara, std::vector<int> choices) {
    TestStoryCondition k;
    k.test = test;
    k.chara = chara;
    k.choices = std::move(choices);
    return k;
}
} // namespace

TEST_F(StoryScriptTest, ConditionsAndChoiceLists) {
    TestStoryCase c;
    // The first condition that holds decides, and one number is drawn from its list as the index
    // of a variant. If character 5 fought before, that is 0 or 1, so stage 4 or 6; otherwise it is
    // 1, so stage 6.
    c.conditions = {Condition("==", 5, {0, 1}), Condition("!=", 5, {1})};
    c.variants = {Variant(4, "Data\\Ev_a.txt"), Variant(6, "Data\\Ev_b.txt")};
    storyPack["Data\\Ev_a.txt"] = MakeStoryEventFile({StoryEvent("BattleStart"), StoryEvent("NextStage")});
    storyPack["Data\\Ev_b.txt"] = storyPack["Data\\Ev_a.txt"];
    struct Row {
        const char* what;
        TestStoryScript script;
        std::set<int> stages;
    };
    TestStoryCase otherWord = c;
    // Put first and given variant 1 alone: if the reader evaluated it, stage 4 would never appear.
    // Seeing both stages shows that it was passed over.
    otherWord.conditions.insert(otherWord.conditions.begin(), Condition("==", 5, {1}));
    otherWord.conditions[0].word = "NextStageChara";
    const Row rows[] = {
        {"the character fought before: either variant", CaseScript(5, c), {4, 6}},
        {"the character never fought: the second condition", CaseScript(7, c), {6}},
        {"a character outside the field did not fight", CaseScript(5, c, 1), {6}},
        {"a condition of another word is passed over", CaseScript(5, otherWord), {4, 6}},
    };
    for (const Row& row : rows) {
        std::set<int> seen;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SysSrand(seed);
            // Cleared for every read, so that the check below sees this read's files alone. The
            // first stage names no event file, which leaves exactly one name, that of the chosen
            // variant.
            entriesRead.clear();
            ASSERT_EQ(Read(row.script), 1) << row.what;
            const int stage = script.stages[1].stageId;
            seen.insert(stage);
            // The variant not chosen keeps its event file unread.
            const std::string file = stage == 4 ? "Data\\Ev_a.txt" : "Data\\Ev_b.txt";
            EXPECT_EQ(entriesRead, std::vector<std::string>{file}) << row.what;
        }
        EXPECT_EQ(seen, row.stages) << row.what;
    }

    // A colon touching the number before it ends the list at that number.
    const std::string text = MakeStoryScript(CaseScript(5, c));
    // Finds the first condition's choice list as the writer puts it down, with a space before the
    // colon; the two texts below change just these four characters.
    const size_t list = text.find("0 :1");
    ASSERT_NE(list, std::string::npos);
    // Works on a copy of the text, so the position found stays valid for the second replacement.
    // With the list cut after 0, only the first variant is left, hence stage 4 for every seed.
    const std::string colonTouching = std::string(text).replace(list, 4, "0:1");
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SysSrand(seed);
        ASSERT_EQ(Read(colonTouching), 1);
        EXPECT_EQ(script.stages[1].stageId, 4) << seed;
    }
    // The colon may stand alone or touch the number after it.
    const std::string spaced = std::string(text).replace(list, 4, "0 : 1");
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SysSrand(seed);
        ASSERT_EQ(Read(spaced), 1);
        seen.insert(script.stages[1].stageId);
    }
    EXPECT_EQ(seen, (std::set<int>{4, 6}));
}

TEST_F(StoryScriptTest, ALongChoiceListKeepsTwelveNumbers) {
    TestStoryCase c;
    std::vector<int> all;
    for (int v = 0; v < 16; ++v) {
        all.push_back(v);
        // Sixteen variants but only twelve real stage ids, so the ids wrap round: variant 12 has
        // stage 0 again. The title image, which does not repeat, is what identifies the variant.
        c.variants.push_back(Variant(v % 12));
        c.variants.back().titleImage = v;
    }
    // Character 9 fights in no earlier stage, so this condition holds and all sixteen numbers are
    // offered.
    c.conditions = {Condition("!=", 9, all)};
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SysSrand(seed);
        ASSERT_EQ(Read(CaseScript(5, c)), 1);
        seen.insert(script.stages[1].titleImage);
    }
    EXPECT_EQ(seen.size(), 12u);
    // The set is sorted, so its last element is the largest. Twelve different values, all below
    // 12, mean that the first twelve numbers are kept and the rest dropped.
    EXPECT_LT(*seen.rbegin(), 12);
}

TEST_F(StoryScriptTest, ARandomFighterOfAnEarlierStageCountsWithItsDraw) {
    GetGameProfile()->CharaCount = 6;
    TestStoryScript s;
    TestStoryStage first = Stage({0, 255});
    // Character 0 is taken by the first fighter and 1 to 4 are excluded, so with six characters
    // the random fighter can only be 5.
    s.excluded = {1, 2, 3, 4};
    TestStoryCase c;
    // Compared with the drawn 5, the first condition holds and picks stage 2. Compared with the
    // 255 written in the script, the second would hold and give stage 3.
    c.conditions = {Condition("==", 5, {0}), Condition("!=", 5, {1})};
    c.variants = {Variant(2), Variant(3)};
    s.sections = {StoryBattle(first), StoryCase(c)};
    ASSERT_EQ(Read(s), 1);
    EXPECT_EQ(script.stages[0].entries[1].charaId, 5);
    EXPECT_EQ(script.stages[1].stageId, 2);
}

TEST_F(StoryScriptTest, BracesInsideTextsAreNotTheScriptsOwn) {
    TestStoryCase c;
    // Character 1 fought in the first stage, so the second variant is chosen and the first must be
    // skipped, with its captions that contain braces.
    c.conditions = {Condition("==", 1, {1}), Condition("!=", 1, {1})};
    c.variants = {Variant(2), Variant(3)};
    // The closing brace comes first, so a skip that counted it would leave the variant too early.
    c.variants[0].captions[0] = "a } b { c";
    c.variants[0].captions[1] = "(x)";
    TestStoryStage last = Stage({0, 2});
    last.captions[2] = "}";
    last.stageId = 5;
    ASSERT_EQ(Read(Script({StoryBattle(Stage({0, 1})), StoryCase(c), StoryBattle(last)})), 1);
    // Three stages with the right ids show that the reader was back in step after the skipped
    // variant and after the lone brace in the last caption.
    EXPECT_EQ(script.stageCount, 3);
    EXPECT_EQ(script.stages[1].stageId, 3);
    EXPECT_EQ(script.stages[2].stageId, 5);
    EXPECT_EQ(Text(script.stages[2].captions[2]), "}");
}

TEST_F(StoryScriptTest, DamagedScriptsAreRefused) {
    // A small set of characters, so that two fighters and two exclusions are enough to use it up.
    GetGameProfile()->CharaCount = 4;
    storyPack["Data\\Ev_ok.txt"] = MakeStoryEventFile({StoryEvent("BattleStart"), StoryEvent("NextStage")});
    struct Row {
        const char* what;
        TestStoryScript script;
        StoryScriptFault fault;
        int result;
        int stages;
    };
    // Changes the count written in the head without touching the sections, so that the two
    // disagree.
    auto withCount = [](TestStoryScript s, int count) {
        s.stageCount = count;
        return s;
    };
    TestStoryStage tooMany = Stage({0, 1});
    // Announces 33 fighters while two are listed; the count alone must be refused, before any
    // fighter is read into the slots. The crowd below fills all 32 and is accepted.
    tooMany.fighterCount = 33;
    // Thirty-one fighters share character 1: fixed fighters may repeat, only drawn ones must
    // differ.
    TestStoryStage crowd = Stage(std::vector<int>(32, 1));
    crowd.fighters[0].chara = 0;
    TestStoryStage team = Stage({0, 1});
    team.fighters[1].team = 4;
    TestStoryStage teamThree = Stage({0, 1});
    teamThree.fighters[1].team = 3;
    TestStoryStage none = Stage({});
    TestStoryCase unmatched;
    // The conditional stage is the first of its script, so nobody has fought before it and a test
    // for equality cannot hold.
    unmatched.conditions = {Condition("==", 3, {0})};
    unmatched.variants = {Variant(1)};
    TestStoryCase outOfRange;
    // This condition does hold, but its list offers index 4 while the variants are 0 and 1.
    outOfRange.conditions = {Condition("!=", 3, {4})};
    outOfRange.variants = {Variant(1), Variant(2)};
    TestStoryScript noFree = Script({StoryBattle(Stage({0, 1, 255}))});
    noFree.excluded = {2, 3};
    // A count above the sections present is accepted with the stages that were read, while one
    // section more than the count is refused. A stage that ends up without fighters still counts:
    // a good stage followed by an empty one gives 2 along with the fault.
    const Row rows[] = {
        {"a whole script", Script({StoryBattle(Stage({0, 1}))}), STORY_FAULT_NONE, 1, 1},
        {"no stages", withCount(Script({StoryBattle(Stage({0, 1}))}), 0), STORY_FAULT_STAGE_COUNT, 0, 0},
        {"more stages than the title card", withCount(Script({StoryBattle(Stage({0, 1}))}), 8),
         STORY_FAULT_STAGE_COUNT, 0, 0},
        {"fewer sections than stages: the stages read", withCount(Script({StoryBattle(Stage({0, 1}))}), 3),
         STORY_FAULT_NONE, 1, 1},
        {"a section past the stage count",
         withCount(Script({StoryBattle(Stage({0, 1})), StoryBattle(Stage({0, 2}))}), 1),
         STORY_FAULT_EXTRA_STAGE, 0, 1},
        {"thirty-two fighters", Script({StoryBattle(crowd)}), STORY_FAULT_NONE, 1, 1},
        {"more fighters than the slots", Script({StoryBattle(tooMany)}), STORY_FAULT_FIGHTER_COUNT, 0, 0},
        {"team 3", Script({StoryBattle(teamThree)}), STORY_FAULT_NONE, 1, 1},
        {"a team past the fourth", Script({StoryBattle(team)}), STORY_FAULT_TEAM, 0, 0},
        {"no character left to draw", noFree, STORY_FAULT_NO_FREE_CHARACTER, 0, 0},
        {"a stage of no fighters", Script({StoryBattle(Stage({0, 1})), StoryBattle(none)}),
         STORY_FAULT_NO_FIGHTERS, 0, 2},
        {"an event file the pack lacks",
         Script({StoryBattle(Stage({0, 1}, "Data\\Ev_ok.txt")),
                 StoryBattle(Stage({0, 1}, "Data\\Ev_gone.txt"))}),
         STORY_FAULT_NO_FIGHTERS, 0, 2},
        {"no condition holds", Script({StoryCase(unmatched)}), STORY_FAULT_NO_FIGHTERS, 0, 1},
        {"a choice past the variants", Script({StoryCase(outOfRange)}), STORY_FAULT_NO_FIGHTERS, 0, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Read(row.script), row.result) << row.what;
        EXPECT_EQ(script.fault, row.fault) << row.what;
        // The stage count is compared for accepted scripts and for these two faults; for the other
        // faults the stages column is not used.
        if (row.result == 1 || row.fault == STORY_FAULT_EXTRA_STAGE || row.fault == STORY_FAULT_NO_FIGHTERS) {
            EXPECT_EQ(script.stageCount, row.stages) << row.what;
        }
        // Whatever was read is released whole.
        StoryReleaseScript(&script);
    }
    // No characters at all: no random draw can succeed.
    GetGameProfile()->CharaCount = 0;
    // With a character count of 0, the fixed ids 0 and 1 are themselves at or above the count, so
    // they are treated as random and there is nobody to draw.
    EXPECT_EQ(Read(Script({StoryBattle(Stage({0, 1}))})), 0);
    EXPECT_EQ(script.fault, STORY_FAULT_NO_FREE_CHARACTER);
}

TEST_F(StoryScriptTest, FoughtBeforeLooksAtEarlierFieldsOnly) {
    TestStoryStage first = Stage({0, 4, 6});
    // Characters 0 and 4 are in the field; 6 belongs to the stage but stays outside it.
    first.fieldCount = 2;
    ASSERT_EQ(Read(Script({StoryBattle(first), StoryBattle(Stage({0, 7}))})), 1);
    struct Row {
        uint8_t stage, chara;
        bool fought;
    };
    // The stage given is not searched itself: 7 fights in stage 1 and so counts from stage 2 on. A
    // stage number past the two that exist, such as 7 or 200, searches just those two.
    const Row rows[] = {{0, 4, false}, {1, 4, true}, {1, 0, true}, {1, 6, false},
                        {1, 7, false}, {2, 7, true}, {7, 7, true}, {200, 4, true}};
    for (const Row& row : rows)
        EXPECT_EQ(StoryCharaFoughtBefore(&script, row.stage, row.chara), row.fought)
            << int(row.stage) << " " << int(row.chara);
}

TEST(StoryScriptTables, ScriptNamesAndKeywords) {
    EXPECT_STREQ(StoryScriptTable[0], "Data\\Story_orvela_b.txt");
    EXPECT_STREQ(StoryScriptTable[9], "Data\\Story_garro_b.txt");
    struct Row {
        const char* word;
        uint8_t index;
    };
    // The index is the word's place in the table, the same number the events carry as their
    // operation. The match is exact: another case, a trailing space or a part of a word gives 255,
    // meaning no keyword.
    const Row rows[] = {{"Prologue", 0},    {"BattleCaseOption", 3}, {"TextOut", 4}, {"BlackOut", 18},
                        {"NextStage", 29},  {"PrevStageChara", 30},  {"==", 31},     {"!=", 32},
                        {"nextstage", 255}, {"Wait ", 255},          {"", 255},      {"=", 255}};
    for (const Row& row : rows)
        EXPECT_EQ(FindStoryKeyword(row.word), row.index) << row.word;
}
