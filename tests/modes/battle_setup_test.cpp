// Mission battle blocks read into setups and fighter entries: the renumbering of old missions,
// thresholds by scoring kind, comments and commas, a missing second block, braces in the head
// and the refusal of blocks the mission mode has no room for.
#include "modes/battle_setup.h"
#include "engine/token_reader.h"
#include "modes/mission_file_head.h"
#include "tools/writers/mission_file_writer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Builds mission texts with the test writer, reads one battle block into a CBattleSetup and
// compares the fields. The head comes first in the text and the blocks follow, so the reader has
// to get past the head to find the first block and past that block to find the second. A setup
// owns its entries: a new read replaces them and FreeBattleSetup releases them. Its mission index
// is an input, set before the read, that picks the old or new numbering.
MissionHead Head(const std::string& caption = "Mission") {
    return MissionHead{caption, 0, {"content", "fighter", "3:00", "enemies", "time"}};
}

// Sets only the character and team; the other values keep the writer's defaults, which tests
// change one by one.
TestMissionEntry Entry(int chara, int team) {
    TestMissionEntry e;
    e.chara = chara;
    e.team = team;
    return e;
}

TestMissionBlock Block(std::vector<TestMissionEntry> entries) {
    TestMissionBlock b;
    b.entries = std::move(entries);
    return b;
}

// The result says whether the block was accepted and the fault says why not, so a test can tell
// one refusal from another.
struct Read {
    int result;
    BattleSetupFault fault;
};

// Reads block `which` (0 first, 1 second) of a freshly loaded text.
Read ReadBlock(const std::string& text, int which, CBattleSetup* setup) {
    // A new reader starts at the top of the text for each call, so the second block can be read
    // without reading the first one before it.
    CTokenReader r;
    EXPECT_TRUE(r.LoadMemory(text.data(), uint32_t(text.size())));
    BattleSetupFault fault = BATTLE_SETUP_OK;
    const int result =
        which == 0 ? ReadFirstBattleSetup(&r, setup, &fault) : ReadSecondBattleSetup(&r, setup, &fault);
    return Read{result, fault};
}
} // namespace

TEST(BattleSetupTest, BlocksReadIntoSetupsAndEntries) {
    TestMissionBlock first = Block({Entry(0, 0), Entry(3, 1)});
    first.stageId = 2;
    first.music = 7;
    first.scoringKind = 2;
    first.timeLimit = 240.5f;
    first.onField = 1;
    first.targetCount = 5;
    first.targetOption = 3;
    // The ranks are doubles in the writer and floats in the setup; 150.5 is exact in both, so
    // plain equality holds.
    first.ranks[0] = 150.5;
    TestMissionEntry& e = first.entries[1];
    e.colour = 2;
    // Any value but 0 should do for a flag: 7 is written and 1 is expected back, while an
    // untouched entry gives 0.
    e.training = 7;
    e.mpRegen = 3;
    e.burstGain = 5;
    // 255 is the largest value a byte holds and must arrive unchanged.
    e.damageTaken = 255;
    e.comLevel = 4;
    e.actionLocks = 2097152;
    e.start[2] = 20.5f;
    e.facing[1] = 180;
    TestMissionBlock second = Block({Entry(1, 0), Entry(2, 1), Entry(4, 2)});
    second.scoringKind = 1;
    const std::string text = MakeMissionFile(Head(), {first, second});

    CBattleSetup setup{};
    ASSERT_EQ(ReadBlock(text, 0, &setup).result, 1);
    EXPECT_EQ(setup.entryCount, 2);
    EXPECT_EQ(setup.stageId, 2);
    EXPECT_EQ(setup.musicIndex, 7);
    EXPECT_EQ(setup.scoringKind, 2);
    EXPECT_EQ(setup.timeLimit, 240.5f);
    EXPECT_EQ(setup.onField, 1);
    EXPECT_EQ(setup.targetCount, 5);
    EXPECT_EQ(setup.targetOption, 3);
    EXPECT_EQ(setup.ranks[0].time, 150.5f);
    // Only the first rank was changed, so the fifth still has the writer's 30.
    EXPECT_EQ(setup.ranks[4].time, 30.0f);
    const CBattleEntry& b = setup.entries[1];
    EXPECT_EQ(b.charaId, 3);
    EXPECT_EQ(b.team, 1);
    EXPECT_EQ(b.colour, 2);
    EXPECT_EQ(b.training, 1);
    EXPECT_EQ(b.mpRegenIndex, 3);
    EXPECT_EQ(b.burstGainIndex, 5);
    EXPECT_EQ(b.damageTakenIndex, 255);
    EXPECT_EQ(b.comLevel, 4);
    EXPECT_EQ(b.actionLocks, 2097152u);
    EXPECT_EQ(b.startPosition.z, 20.5f);
    EXPECT_EQ(b.startFacing.y, 180.0f);
    // The story's fields stay 0 in a mission entry.
    EXPECT_EQ(b.preEventPosition.x, 0.0f);
    EXPECT_EQ(b.preMotion, 0);
    EXPECT_EQ(b.postMotion, 0);

    // The second block replaces the first's entries.
    ASSERT_EQ(ReadBlock(text, 1, &setup).result, 1);
    EXPECT_EQ(setup.entryCount, 3);
    EXPECT_EQ(setup.scoringKind, 1);
    EXPECT_EQ(setup.entries[2].charaId, 4);
    EXPECT_EQ(setup.entries[2].team, 2);
    EXPECT_EQ(setup.entries[0].training, 0);
    FreeBattleSetup(&setup);
    // The pointer is cleared as well as released, so a later read or free does not touch the old
    // entries.
    EXPECT_EQ(setup.entries, nullptr);
}

TEST(BattleSetupTest, ThresholdsByScoringKind) {
    for (int kind = 0; kind <= 12; ++kind) {
        TestMissionBlock b = Block({Entry(0, 0)});
        b.scoringKind = kind;
        b.ranks[0] = 90.75;
        b.ranks[1] = 12;
        CBattleSetup setup{};
        ASSERT_EQ(ReadBlock(MakeMissionFile(Head(), {b}), 0, &setup).result, 1);
        // These six kinds are scored by time and fill the time threshold; the other seven fill the
        // count. The unused one of the two stays 0.
        const bool time = kind == 0 || kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 9;
        EXPECT_EQ(IsTimeScoringKind(uint8_t(kind)), time) << kind;
        EXPECT_EQ(setup.ranks[0].time, time ? 90.75f : 0.0f) << kind;
        // A count drops the fraction: 90.75 becomes 90, not 91.
        EXPECT_EQ(setup.ranks[0].count, time ? 0u : 90u) << kind;
        EXPECT_EQ(setup.ranks[1].time, time ? 12.0f : 0.0f) << kind;
        EXPECT_EQ(setup.ranks[1].count, time ? 0u : 12u) << kind;
        FreeBattleSetup(&setup);
    }
}

TEST(BattleSetupTest, OldMissionsAreRenumbered) {
    struct Row {
        uint32_t mission;
        int written;
        int chara, stage;
    };
    // Characters and stages shift separately: under mission 30 a written 14 stays character 14 but
    // becomes stage 15. The shift also grows with the number: under mission 29 character 5 becomes
    // 8 and 14 becomes 18.
    const Row rows[] = {
        {29, 4, 4, 6},    {29, 5, 8, 7},    {29, 11, 14, 14}, {29, 12, 16, 15}, {29, 14, 18, 17},
        {29, 8, 11, 11},  {29, 3, 3, 3},    {29, 253, 0, 0},  {0, 6, 9, 8},     {30, 5, 5, 5},
        {30, 14, 14, 15}, {30, 15, 16, 16}, {30, 9, 9, 10},   {30, 8, 8, 8},    {32, 16, 17, 17},
    };
    for (const Row& row : rows) {
        // The written number is passed as a byte, which 253 still fits; under mission 29 it comes
        // back as 0 for both.
        EXPECT_EQ(RenumberMissionChara(uint8_t(row.written), row.mission), row.chara)
            << "mission " << row.mission << " character " << row.written;
        EXPECT_EQ(RenumberMissionStage(uint8_t(row.written), row.mission), row.stage)
            << "mission " << row.mission << " stage " << row.written;
    }
    // Through the reader: the setup's mission index picks the numbering.
    TestMissionBlock b = Block({Entry(0, 0), Entry(12, 1)});
    b.stageId = 7;
    const std::string text = MakeMissionFile(Head(), {b});
    for (uint32_t mission : {29u, 30u}) {
        CBattleSetup setup{};
        // The index must be in place before the read, since the numbers are changed while the
        // block is read.
        setup.missionIndex = mission;
        ASSERT_EQ(ReadBlock(text, 0, &setup).result, 1);
        // The same text gives two results: for mission 29 character 12 becomes 16 and stage 7
        // becomes 10, while mission 30 keeps both as written.
        EXPECT_EQ(setup.entries[1].charaId, mission < 30 ? 16 : 12) << mission;
        EXPECT_EQ(setup.stageId, mission < 30 ? 10 : 7) << mission;
        // The read fills the rest of the setup but must keep the index its caller gave.
        EXPECT_EQ(setup.missionIndex, mission);
        FreeBattleSetup(&setup);
    }
}

TEST(BattleSetupTest, WrittenForms) {
    const std::string written = MakeMissionFile(Head(), {Block({Entry(0, 0), Entry(2, 1)})});
    struct Row {
        const char* what;
        std::string text;
    };
    // Every form describes the same battle of two entries, 180 seconds and a last rank of 30, so
    // one set of checks serves them all.
    const Row rows[] = {
        {"as the writer puts it", written},
        {"commas and semicolons", "\"M\" 0 \"a\" \"b\" \"c\" \"d\" "
                                  "\"e\"\n{2,0,0,0,180,2,0,0;150,120,90,60,30;(0,0,0,0,1,1,5,0,0,0,0,0,0,0,0)"
                                  "(2,1,0,0,1,1,5,0,0,0,0,0,0,0,0)}\n"},
        {"comments between values and after the bracket",
         "// a mission\n\"M\" 0 \"a\" \"b\" \"c\" \"d\" \"e\"\n{ 2 0 0 // entries stage music\n 0 180 2 0 0\n"
         "150 120 90 60 30\n( // the player\n0 0 0 0 1 1 5 0 0 0 0 0 0 0 0)\n(2 1 0 0 1 1 5 0 0 0 0 0 0 0 "
         "0)\n}\n"},
        {"braces inside the head's texts",
         MakeMissionFile(MissionHead{"{Boss}", 0, {"}", "{", "", "", "x } y"}},
                         {Block({Entry(0, 0), Entry(2, 1)})})},
    };
    for (const Row& row : rows) {
        CBattleSetup setup{};
        ASSERT_EQ(ReadBlock(row.text, 0, &setup).result, 1) << row.what;
        EXPECT_EQ(setup.entryCount, 2) << row.what;
        EXPECT_EQ(setup.timeLimit, 180.0f) << row.what;
        EXPECT_EQ(setup.ranks[4].time, 30.0f) << row.what;
        EXPECT_EQ(setup.entries[1].charaId, 2) << row.what;
        EXPECT_EQ(setup.entries[1].team, 1) << row.what;
        FreeBattleSetup(&setup);
    }
    // The head reads the same texts the block search passes over.
    CTokenReader r;
    // A search for the first brace alone would stop inside the caption "{Boss}"; braces within
    // quotes are text and do not open or close a block.
    const std::string braces = rows[3].text;
    ASSERT_TRUE(r.LoadMemory(braces.data(), uint32_t(braces.size())));
    CMissionInfo info{};
    ASSERT_EQ(ReadMissionRecord(&r, &info), 1);
    EXPECT_STREQ(info.caption, "{Boss}");
    EXPECT_STREQ(info.detailTexts[4], "x } y");
    FreeMissionInfo(&info);
}

TEST(BattleSetupTest, BlocksWithoutABattleAreRefused) {
    // Both limits are met exactly here, 32 entries and team 31, so this row must pass where one
    // more of either is refused.
    TestMissionBlock crowd = Block(std::vector<TestMissionEntry>(32, Entry(1, 31)));
    TestMissionBlock tooMany = Block({Entry(0, 0), Entry(1, 1)});
    // The count is set to 33 although the block has only two entries, so the refusal has to come
    // from the count.
    tooMany.entryCount = 33;
    TestMissionBlock team = Block({Entry(0, 0), Entry(1, 32)});
    TestMissionBlock empty = Block({});
    // Each row gives the block to read, the result and fault wanted, and the number of entries the
    // setup holds afterwards.
    struct Row {
        const char* what;
        std::string text;
        int which;
        Read want;
        int entries;
    };
    const Row rows[] = {
        {"thirty-two fighters on team 31", MakeMissionFile(Head(), {crowd}), 0, {1, BATTLE_SETUP_OK}, 32},
        {"more entries than the fighter slots",
         MakeMissionFile(Head(), {tooMany}),
         0,
         {0, BATTLE_SETUP_TOO_MANY},
         0},
        {"a team past 31", MakeMissionFile(Head(), {team}), 0, {0, BATTLE_SETUP_TEAM_RANGE}, 0},
        {"no entries", MakeMissionFile(Head(), {empty}), 0, {0, BATTLE_SETUP_NO_FIGHTERS}, 0},
        {"a missing second block",
         MakeMissionFile(Head(), {Block({Entry(0, 0)})}),
         1,
         {0, BATTLE_SETUP_NO_FIGHTERS},
         0},
        {"only a head", MakeMissionHead(Head()), 0, {0, BATTLE_SETUP_NO_FIGHTERS}, 0},
    };
    for (const Row& row : rows) {
        CBattleSetup setup{};
        // A setup that already holds entries gives them up.
        ASSERT_EQ(ReadBlock(MakeMissionFile(Head(), {Block({Entry(0, 0)})}), 0, &setup).result, 1);
        // The setup comes in holding one entry. After a refusal it must hold none, or a caller
        // could start the previous battle by mistake.
        const Read got = ReadBlock(row.text, row.which, &setup);
        EXPECT_EQ(got.result, row.want.result) << row.what;
        EXPECT_EQ(got.fault, row.want.fault) << row.what;
        EXPECT_EQ(setup.entryCount, row.entries) << row.what;
        EXPECT_EQ(setup.entries == nullptr, row.entries == 0) << row.what;
        // This also runs after refusals, so freeing a setup without entries has to work.
        FreeBattleSetup(&setup);
    }
    // Nothing is read into a missing setup.
    CTokenReader r;
    // The reader has no text loaded and the fault argument is left out, so the missing setup must
    // be noticed before either is used.
    EXPECT_EQ(ReadFirstBattleSetup(&r, nullptr), 0);
    EXPECT_EQ(ReadSecondBattleSetup(&r, nullptr), 0);
    // A missing second block reads every value as 0.
    CBattleSetup setup{};
    setup.missionIndex = 3;
    // The result is ignored because this read is refused, as the rows above show; what counts is
    // the values it leaves. The mission index is not among those set to 0.
    ReadBlock(MakeMissionFile(Head(), {Block({Entry(0, 0)})}), 1, &setup);
    EXPECT_EQ(setup.stageId, 0);
    EXPECT_EQ(setup.timeLimit, 0.0f);
    EXPECT_EQ(setup.ranks[0].time, 0.0f);
    EXPECT_EQ(setup.missionIndex, 3u);
}
