// Mission records: how a clear changes them, the unlock tables, and the records through the
// settings file, kept when a save fails.
#include "engine/game_profile.h"
#include "modes/mission_file_head.h"
#include "modes/mission_records.h"
#include "modes/mode_records.h"
#include "modes/mode_services.h"
#include "platform/sys/save_file.h"
#include "shell/config_file.h"
#include "shell/config_store.h"
#include "shell/game_services.h"
#include "tools/writers/config_file_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// A profile of three missions: a time kind, a defeats kind and a skill-count kind.
class MissionRecords : public ::testing::Test {
  protected:
    // Once SetUp has run, the profile points at these arrays, so whatever booking writes through
    // the profile can be read here directly. The array length has to match MissionCount.
    tag_KLDMISSIONRECORD records[3] = {};
    CMissionInfo infos[3] = {};
    CGameProfile saved;

    void SetUp() override {
        // The profile is global and outlives the fixture. The whole of it is copied here and put
        // back in TearDown, because otherwise it would keep pointers to the arrays of a destroyed
        // fixture.
        saved = *GetGameProfile();
        CGameProfile* p = GetGameProfile();
        p->MissionCount = 3;
        p->ClearedMissionCount = 0;
        p->MissionRecords = records;
        p->MissionInfos = infos;
        infos[0].scoringKind = 0;
        infos[1].scoringKind = 1;
        infos[2].scoringKind = 10;
        // The service hooks and the unsaved notice are global too, so they are reset on both sides
        // of a test; a hook or notice left by one test would otherwise reach the next.
        ResetModeShellServices();
        ResetModeRecordsNotice();
    }
    void TearDown() override {
        *GetGameProfile() = saved;
        ResetModeShellServices();
        ResetModeRecordsNotice();
    }
    // The successes of skill 2 are set one above the defeats, so a stored value tells which of the
    // two counters it came from. Skills 1 and 3 stay at 0.
    static CMissionMeasures Result(float time, uint32_t defeated) {
        CMissionMeasures m{};
        m.timeLeft = time;
        m.defeated = defeated;
        m.skillSuccesses[1] = defeated + 1;
        return m;
    }
};
} // namespace

TEST_F(MissionRecords, ClearsChangeTheRecord) {
    struct Row {
        const char* name;
        uint8_t cleared;              // records before
        tag_KLDMISSIONRECORD before;  // record 1 before (when it exists)
        uint8_t rank;
        uint32_t defeated;
        MissionBooking booking;
        uint8_t clearedAfter;
        uint8_t rankAfter;
        uint32_t valueAfter;
    };
    // Lower ranks are better and 5 stands for a clear without a rank. Rank and value improve
    // separately: a record of rank 1, value 5 that meets a clear of rank 3, value 9 becomes rank
    // 1, value 9. Rank 5 is the exception both ways: its 99 does not replace the 5 of a ranked
    // record, while a rank-5 record gives way to rank 4 with value 3 although 3 is below its 30.
    const Row rows[] = {
        {"first clear appends", 1, {}, 2, 9, MISSION_BOOKED_FIRST, 2, 2, 9},
        {"first clear on the easier block appends rank 5", 1, {}, 5, 9, MISSION_BOOKED_FIRST, 2, 5, 9},
        {"a better clear improves both", 2, {3, {}, 5, 0}, 1, 9, MISSION_BOOKED_UPDATE, 2, 1, 9},
        {"a worse rank keeps the rank, raises the value", 2, {1, {}, 5, 0}, 3, 9, MISSION_BOOKED_UPDATE, 2, 1, 9},
        {"a smaller value is kept out", 2, {1, {}, 12, 0}, 0, 9, MISSION_BOOKED_UPDATE, 2, 0, 12},
        {"rank 5 changes a ranked record not at all", 2, {1, {}, 5, 0}, 5, 99, MISSION_BOOKED_UPDATE, 2, 1, 5},
        {"a rank-5 record is overwritten", 2, {5, {}, 30, 0}, 4, 3, MISSION_BOOKED_UPDATE, 2, 4, 3},
        {"a mission past the next record books nothing", 0, {}, 0, 9, MISSION_BOOKED_NONE, 0, 0, 0},
    };
    for (const Row& r : rows) {
        CGameProfile* p = GetGameProfile();
        p->ClearedMissionCount = r.cleared;
        // Record 1 and the record count are both set anew for each row, so no row depends on the
        // one before. A first clear needs the count to equal the mission's index; with a count of
        // 0, mission 1 would leave a gap.
        records[1] = r.before;
        const MissionBooking b = BookMissionClear(p, 1, 1, r.rank, Result(50, r.defeated));
        EXPECT_EQ(b, r.booking) << r.name;
        EXPECT_EQ(p->ClearedMissionCount, r.clearedAfter) << r.name;
        EXPECT_EQ(records[1].bestRank, r.rankAfter) << r.name;
        EXPECT_EQ(records[1].bestValue, r.valueAfter) << r.name;
    }
}

TEST_F(MissionRecords, TimeKindsKeepTheLargestTimeLeft) {
    CGameProfile* p = GetGameProfile();
    EXPECT_EQ(BookMissionClear(p, 0, 0, 2, Result(61.5f, 3)), MISSION_BOOKED_FIRST);
    EXPECT_EQ(records[0].bestTime, 61.5f);
    // A time kind leaves the value alone, although this battle had three defeats.
    EXPECT_EQ(records[0].bestValue, 0u);
    BookMissionClear(p, 0, 0, 3, Result(40, 3));
    EXPECT_EQ(records[0].bestTime, 61.5f);
    EXPECT_EQ(records[0].bestRank, 2);
    // 70 s beats 61.5 s, but rank 3 is worse than rank 2. The record ends up with the time of this
    // clear and the rank of the first one.
    BookMissionClear(p, 0, 0, 3, Result(70, 3));
    EXPECT_EQ(records[0].bestTime, 70.0f);
    EXPECT_EQ(records[0].bestRank, 2);
}

TEST_F(MissionRecords, SkillCountKindsStoreTheBattlesSkill) {
    CGameProfile* p = GetGameProfile();
    // Two records make mission 2 the next one to append; with fewer, nothing would be booked.
    p->ClearedMissionCount = 2;
    // The list names kind 10 (skill 1), the battle counts skill 2.
    BookMissionClear(p, 2, 11, 0, Result(10, 6));
    // 6 defeats give 7 successes of skill 2. Going by the list's kind 10 would have stored the 0
    // of skill 1.
    EXPECT_EQ(records[2].bestValue, 7u);
}

TEST_F(MissionRecords, UnlockTables) {
    struct Row {
        uint32_t index;
        const char* illustration;
        bool message;
    };
    // For 0, 2 and 30 the picture number is index / 2 + 1, so 30 gives 16. 31 and 32 break that
    // pattern with pictures of their own, 17 and 18.
    const Row rows[] = {
        {0, "Illust\\Illust01.bmp", true},  {1, "", false},  {2, "Illust\\Illust02.bmp", true},
        {29, "", false},                    {30, "Illust\\Illust16.bmp", true},
        {31, "Illust\\Illust17.bmp", true}, {32, "Illust\\Illust18.bmp", true}, {33, "", false},
        {200, "", false},
    };
    for (const Row& r : rows) {
        char name[40];
        MissionIllustration(r.index, name, sizeof name);
        EXPECT_STREQ(name, r.illustration) << r.index;
        // The first character is read without a null test, so a mission without a message has to
        // return an empty string, not null.
        EXPECT_EQ(MissionUnlockMessage(r.index)[0] != 0, r.message) << r.index;
    }
    // The last mission also names the two fighters it adds.
    EXPECT_GT(std::strlen(MissionUnlockMessage(32)), std::strlen(MissionUnlockMessage(0)));
}

namespace {
// Lives outside the test so that the hook, a lambda without captures, can reach it. It outlasts
// the test and is therefore cleared at the start of it.
std::vector<std::string> extracted;
}

TEST_F(MissionRecords, FirstClearExtractsItsIllustrationAndEveryClearSaves) {
    static int saves;
    saves = 0;
    extracted.clear();
    // The comma expression counts the call and then returns 1, which reports success to the
    // caller.
    ModeShell.saveGameConfig = [] { return ++saves, 1; };
    ModeShell.extractToUserFolder = [](uint8_t, const char* entry) { return extracted.push_back(entry), 1; };
    CBattleSetup setup{};
    setup.scoringKind = 0;
    setup.missionIndex = 0;
    // A first clear, a better one and one of rank 5, all of mission 0: three saves, but one
    // extraction, because the later two find the record already there.
    RecordMissionResult(setup, 1, Result(20, 0));
    RecordMissionResult(setup, 0, Result(30, 0));
    RecordMissionResult(setup, 5, Result(30, 0));
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(extracted, std::vector<std::string>{"Illust\\Illust01.bmp"});
    // An odd mission extracts nothing.
    setup.missionIndex = 1;
    setup.scoringKind = 1;
    RecordMissionResult(setup, 1, Result(20, 4));
    EXPECT_EQ(extracted.size(), 1u);
    // The three clears of mission 0 share one record, so mission 1 brings the count to 2.
    EXPECT_EQ(GetGameProfile()->ClearedMissionCount, 2);
}

namespace {
// The records through the real settings file in a temporary user folder.
class MissionRecordsFile : public MissionRecords {
  protected:
    fs::path root;
    std::string path;

    void SetUp() override {
        MissionRecords::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder, and removing the folder first clears what an aborted run left behind.
        root = fs::temp_directory_path() / ("qzv_records_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
        setenv("TEMP", (root / "tmp").c_str(), 1);
        // The settings file is expected beside the folder TEMP names, not inside it, which is why
        // TEMP points one level below root.
        path = (root / "Korvanel" / "QZV" / "GameConfig.dat").string();
        GameServices = DefaultGameServices();
        // Has to come after the base SetUp, which resets the hooks and would drop this one.
        ModeShell.saveGameConfig = SaveGameConfig;
    }
    void TearDown() override {
        // Lifted here as well as in the test, since a failed ASSERT leaves the test before it
        // reaches its own reset.
        SysSetWriteLimit(-1);
        GameServices = DefaultGameServices();
        unsetenv("TEMP");
        fs::remove_all(root);
        MissionRecords::TearDown();
    }
    // Reads the file into a separate configuration, so the result shows what was saved and not
    // what the profile holds in memory. The size of the vector is the number of records in the
    // file.
    std::vector<tag_KLDMISSIONRECORD> RecordsOnDisk() {
        tag_KLDGAMECONFIG f;
        SetDefaultGameConfig(&f, 0, 1);
        EXPECT_EQ(LoadGameConfigFile(path, &f), GAMECONFIG_LOADED);
        return f.MissionRecords;
    }
};
} // namespace

TEST_F(MissionRecordsFile, RecordsAreWrittenAndKeptWhenASaveFails) {
    CBattleSetup setup{};
    setup.scoringKind = 0;
    RecordMissionResult(setup, 2, Result(45.5f, 0));
    ASSERT_FALSE(ModeRecordsUnsaved());
    std::vector<tag_KLDMISSIONRECORD> disk = RecordsOnDisk();
    ASSERT_EQ(disk.size(), 1u);
    EXPECT_EQ(disk[0].bestRank, 2);
    EXPECT_EQ(disk[0].bestTime, 45.5f);
    // The whole file is kept as bytes, so the later comparison also catches a truncated or
    // half-written file, not just a changed record.
    const std::vector<uint8_t> before = ReadTestFile(path);

    // The disk fills: the clear of mission 1 stays in memory, the notice shows, the file on
    // disk keeps the first record.
    SysSetWriteLimit(0);
    setup.missionIndex = 1;
    setup.scoringKind = 1;
    RecordMissionResult(setup, 0, Result(10, 8));
    EXPECT_TRUE(ModeRecordsUnsaved());
    EXPECT_EQ(GetGameProfile()->ClearedMissionCount, 2);
    EXPECT_EQ(records[1].bestValue, 8u);
    EXPECT_EQ(ReadTestFile(path), before);

    // The next save writes everything.
    SysSetWriteLimit(-1);
    // No new clear is booked before this save; the record of mission 1 can only come from memory.
    ASSERT_TRUE(SaveModeRecords());
    EXPECT_FALSE(ModeRecordsUnsaved());
    disk = RecordsOnDisk();
    ASSERT_EQ(disk.size(), 2u);
    EXPECT_EQ(disk[0].bestTime, 45.5f);
    EXPECT_EQ(disk[1].bestRank, 0);
    EXPECT_EQ(disk[1].bestValue, 8u);
}
