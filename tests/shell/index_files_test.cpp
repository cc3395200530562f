/*
 * Runs the loaders that turn the character, stage and mission index files into tables in the game
 * profile, with good, empty, outdated and damaged input. Each test writes an index and the files
 * it names into a temporary folder, calls the loader and reads the result through the profile or
 * its lookup functions. Character and stage files come from disk, but mission heads come from the
 * mission pack, which must be opened first. The profile and the pack slots are shared by the
 * tests, so they are released after each one. A loader answers 1 or 0, and a failed load must
 * leave no partial table.
 */
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "fighter/chara_record.h"
#include "modes/mission_file_head.h"
#include "shell/index_files.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/index_writer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
class IndexFilesTest : public ::testing::Test {
  protected:
    TempFolder dir{true};

    void TearDown() override {
        ReleaseIndexFiles();
        CloseDataPacks();
    }

    // The path is taken inside the temporary folder. Writing to the same path again replaces the
    // file, which the row tests rely on.
    void Write(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(WriteFileBytes(dir.File(path), bytes));
    }

    // Character files Chara/c<i>.chr named "Chara\c<i>.chr" in the index.
    std::vector<std::string> WriteCharas(int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            // The last argument ends up as the roster index. It starts at 10 so that it can't be
            // mistaken for the position: file 2 carries 12.
            Write("Chara/c" + std::to_string(i) + ".chr",
                  MakeCharaFile("Chara" + std::to_string(i), "Model\\c" + std::to_string(i) + ".x",
                                uint8_t(10 + i)));
            names.push_back("Chara\\c" + std::to_string(i) + ".chr");
        }
        return names;
    }

    std::vector<std::string> WriteStages(int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            Write("Stage/s" + std::to_string(i) + ".stg",
                  MakeStageFile("Stage\\s" + std::to_string(i) + ".x"));
            names.push_back("Stage\\s" + std::to_string(i) + ".stg");
        }
        return names;
    }

    // The mission pack with a head for each of the names, opened as the game's mission pack.
    void WriteMissionPack(const std::vector<std::string>& names) {
        std::vector<TestPackEntry> entries;
        // Mission i gets the caption "Mission i" and scoring kind i, so a head stored at the wrong
        // position is noticed.
        for (size_t i = 0; i < names.size(); ++i)
            entries.push_back(
                {names[i],
                 MakeMissionHead({"Mission " + std::to_string(i), int(i), {"d1", "d2", "d3", "d4", "d5"}}) +
                     "{ 1 0 }\n"});
        ASSERT_TRUE(WriteTestPack(dir.File("Data/MissionData.gdp"), entries));
        // Fills the mission slot alone, so the other packs need not exist.
        ASSERT_TRUE(GetPackFiles()[PACK_MISSIONDATA].Open("Data\\MissionData.gdp"));
    }
};
} // namespace

TEST_F(IndexFilesTest, CharacterIndexReadsEveryFileInOrder) {
    // Three characters, of which 2 are selectable and 1 belongs to the story. The three counts
    // differ so that swapped fields would show.
    Write("Data/CharaUnity.dat", MakeCharaUnity(WriteCharas(3), 2, 1));
    ASSERT_EQ(LoadCharaUnity(), 1);
    CGameProfile* p = GetGameProfile();
    EXPECT_EQ(p->CharaCount, 3);
    EXPECT_EQ(p->SelectableCharaCount, 2);
    EXPECT_EQ(p->StoryCharaCount, 1);
    for (uint32_t i = 0; i < 3; ++i) {
        CCharaRecord* r = GetCharaRecord(i);
        ASSERT_NE(r, nullptr);
        // The form id comes from the place in the index, the roster index from the file itself.
        EXPECT_EQ(r->formId, i);
        EXPECT_EQ(r->rosterIndex, 10 + i);
        // Loading the index reads the record only; the character's resources are still to be
        // loaded.
        EXPECT_EQ(r->resourcesLoaded, 0u);
        EXPECT_EQ(std::string(r->characterName), "Chara" + std::to_string(i));
        EXPECT_EQ(std::string(r->modelFile), "Model\\c" + std::to_string(i) + ".x");
    }
    // An index equal to the count is already out of range and gives null.
    EXPECT_EQ(GetCharaRecord(3), nullptr);
}

// One file listed twice makes two records with ids 0 and 1: duplicates are kept, not merged.
TEST_F(IndexFilesTest, FormIdIsThePositionWhateverTheFile) {
    std::vector<std::string> names = WriteCharas(1);
    Write("Data/CharaUnity.dat", MakeCharaUnity({names[0], names[0]}));
    ASSERT_EQ(LoadCharaUnity(), 1);
    EXPECT_EQ(GetCharaRecord(0)->formId, 0);
    EXPECT_EQ(GetCharaRecord(1)->formId, 1);
}

TEST_F(IndexFilesTest, StageIndexReadsEveryStageFile) {
    Write("Data/StageUnity.dat", MakeStageUnity(WriteStages(2), 1));
    ASSERT_EQ(LoadStageUnity(), 1);
    CGameProfile* p = GetGameProfile();
    EXPECT_EQ(p->StageCount, 2);
    EXPECT_EQ(p->SelectableStageCount, 1);
    ASSERT_NE(GetStage(1), nullptr);
    EXPECT_STREQ(GetStage(1)->modelFile, "Stage\\s1.x");
    EXPECT_EQ(GetStage(1)->loaded, 0u);
    EXPECT_EQ(GetStage(2), nullptr);
}

TEST_F(IndexFilesTest, MissionIndexReadsEachHeadFromThePack) {
    std::vector<std::string> names = {"Mission\\Mission01.txt", "Mission\\Mission02.txt"};
    WriteMissionPack(names);
    Write("Data/MissionUnity.dat", MakeMissionUnity(names));
    ASSERT_EQ(LoadMissionUnity(), 1);
    CGameProfile* p = GetGameProfile();
    ASSERT_EQ(p->MissionCount, 2);
    ASSERT_NE(p->MissionRecords, nullptr);
    EXPECT_EQ(p->MissionRecords[1].bestValue, 0u);
    // Positions count from 0, so the second name, Mission02, has the caption "Mission 1".
    const CMissionInfo& m = p->MissionInfos[1];
    EXPECT_STREQ(m.fileName, "Mission\\Mission02.txt");
    EXPECT_STREQ(m.caption, "Mission 1");
    EXPECT_EQ(m.scoringKind, 1);
    EXPECT_STREQ(m.detailTexts[0], "d1");
    EXPECT_STREQ(m.detailTexts[4], "d5");
}

// A version is accepted only if it equals the loader's own: 293 for characters and stages, 289 for
// missions. Newer and older ones are both refused, and each number fails in the other kind of
// index.
TEST_F(IndexFilesTest, VersionsMustMatchExactly) {
    std::vector<std::string> charas = WriteCharas(1), stages = WriteStages(1);
    // The files and the pack entry named by the indexes are all good, so the version alone decides
    // each row.
    WriteMissionPack({"m"});
    struct Row {
        const char* what;
        const char* path;
        std::string bytes;
        int (*load)();
        int expected;
    };
    const Row rows[] = {
        {"characters 292", "Data/CharaUnity.dat", MakeCharaUnity(charas, 0, 0, 292), LoadCharaUnity, 0},
        {"characters 294", "Data/CharaUnity.dat", MakeCharaUnity(charas, 0, 0, 294), LoadCharaUnity, 0},
        {"characters 289", "Data/CharaUnity.dat", MakeCharaUnity(charas, 0, 0, 289), LoadCharaUnity, 0},
        {"characters 293", "Data/CharaUnity.dat", MakeCharaUnity(charas, 0, 0, 293), LoadCharaUnity, 1},
        {"stages 292", "Data/StageUnity.dat", MakeStageUnity(stages, 0, 292), LoadStageUnity, 0},
        {"stages 293", "Data/StageUnity.dat", MakeStageUnity(stages, 0, 293), LoadStageUnity, 1},
        {"missions 293", "Data/MissionUnity.dat", MakeMissionUnity({"m"}, 293), LoadMissionUnity, 0},
        {"missions 288", "Data/MissionUnity.dat", MakeMissionUnity({"m"}, 288), LoadMissionUnity, 0},
        {"missions 289", "Data/MissionUnity.dat", MakeMissionUnity({"m"}, 289), LoadMissionUnity, 1},
    };
    for (const Row& row : rows) {
        ReleaseIndexFiles();
        Write(row.path, row.bytes);
        EXPECT_EQ(row.load(), row.expected) << row.what;
    }
}

// An index with no names is a successful load, not a failure. The character and mission tables
// stay null, and even position 0 finds nothing.
TEST_F(IndexFilesTest, CountsOfZeroGiveEmptyTables) {
    WriteMissionPack({});
    Write("Data/CharaUnity.dat", MakeCharaUnity({}));
    Write("Data/StageUnity.dat", MakeStageUnity({}));
    Write("Data/MissionUnity.dat", MakeMissionUnity({}));
    EXPECT_EQ(LoadCharaUnity(), 1);
    EXPECT_EQ(LoadStageUnity(), 1);
    EXPECT_EQ(LoadMissionUnity(), 1);
    CGameProfile* p = GetGameProfile();
    EXPECT_EQ(p->CharaCount, 0);
    EXPECT_EQ(p->StageCount, 0);
    EXPECT_EQ(p->MissionCount, 0);
    EXPECT_EQ(p->CharaRecords, nullptr);
    EXPECT_EQ(p->MissionInfos, nullptr);
    EXPECT_EQ(GetCharaRecord(0), nullptr);
    EXPECT_EQ(GetStage(0), nullptr);
}

// The gap is in the middle: M01 can be read before M02 is found missing, so the loader has to drop
// what it already has rather than keep a shorter list.
TEST_F(IndexFilesTest, AMissingMissionFailsTheWholeLoad) {
    WriteMissionPack({"Mission\\M01.txt", "Mission\\M03.txt"});
    Write("Data/MissionUnity.dat",
          MakeMissionUnity({"Mission\\M01.txt", "Mission\\M02.txt", "Mission\\M03.txt"}));
    EXPECT_EQ(LoadMissionUnity(), 0);
    CGameProfile* p = GetGameProfile();
    EXPECT_EQ(p->MissionCount, 0);
    EXPECT_EQ(p->MissionInfos, nullptr);
    EXPECT_EQ(p->MissionRecords, nullptr);

    // The mission pack not open at all is the same failure.
    CloseDataPacks();
    // This name was in the pack a moment ago, so the closed pack is the only cause of the failure.
    Write("Data/MissionUnity.dat", MakeMissionUnity({"Mission\\M01.txt"}));
    EXPECT_EQ(LoadMissionUnity(), 0);
}

// Each row breaks one thing, from the index's first bytes to the contents of a file it names, and
// expects 0 with all tables still empty.
TEST_F(IndexFilesTest, DamagedIndexesAndFilesFailCleanly) {
    std::vector<std::string> charas = WriteCharas(2), stages = WriteStages(2);
    Write("Chara/short.chr", MakeCharaFile("S", "m").substr(0, 1000));
    std::string noNul = MakeCharaFile("S", "m");
    // Fills the 32 bytes of the character name completely, leaving no room for a terminator.
    noNul.replace(0, 32, std::string(32, 'n'));
    Write("Chara/nonul.chr", noNul);
    Write("Stage/short.stg", MakeStageFile("m").substr(0, 800));
    WriteMissionPack({"m"});
    std::string unterminated = MakeCharaUnity(charas);
    // Names sit in slots of 260 bytes after 5 leading bytes, so this overwrites the whole second
    // slot, bytes 265 to 524. The first name stays good, which means every name has to be checked.
    unterminated.replace(5 + 260, 260, std::string(260, 'x'));

    struct Row {
        const char* what;
        const char* path;
        std::string bytes;
        int (*load)();
    };
    // The cuts fall at chosen places: 5 + 260 + 100 leaves 100 bytes of the second character name,
    // and 4 + 260 ends exactly after the first stage name. The folder and device rows show that a
    // path that exists is not enough. /dev/zero never reaches an end, so a loader reading until
    // the end of the file would not return.
    const Row rows[] = {
        {"no character index", "Data/CharaUnity.dat", "", LoadCharaUnity},
        {"counts cut short", "Data/CharaUnity.dat", MakeCharaUnity(charas).substr(0, 4), LoadCharaUnity},
        {"names cut short", "Data/CharaUnity.dat", MakeCharaUnity(charas).substr(0, 5 + 260 + 100),
         LoadCharaUnity},
        {"name without its NUL", "Data/CharaUnity.dat", unterminated, LoadCharaUnity},
        {"missing character file", "Data/CharaUnity.dat", MakeCharaUnity({charas[0], "Chara\\none.chr"}),
         LoadCharaUnity},
        {"short character file", "Data/CharaUnity.dat", MakeCharaUnity({"Chara\\short.chr"}), LoadCharaUnity},
        {"character file that is a folder", "Data/CharaUnity.dat", MakeCharaUnity({"Chara"}), LoadCharaUnity},
        {"character file that is a device", "Data/CharaUnity.dat", MakeCharaUnity({"/dev/zero"}),
         LoadCharaUnity},
        {"character name without NUL", "Data/CharaUnity.dat", MakeCharaUnity({"Chara\\nonul.chr"}),
         LoadCharaUnity},
        {"stage names cut short", "Data/StageUnity.dat", MakeStageUnity(stages).substr(0, 4 + 260),
         LoadStageUnity},
        {"missing stage file", "Data/StageUnity.dat", MakeStageUnity({stages[0], "Stage\\none.stg"}),
         LoadStageUnity},
        {"short stage file", "Data/StageUnity.dat", MakeStageUnity({"Stage\\short.stg"}), LoadStageUnity},
        {"mission names cut short", "Data/MissionUnity.dat", MakeMissionUnity({"m", "m"}).substr(0, 3 + 300),
         LoadMissionUnity},
        {"mission count cut short", "Data/MissionUnity.dat", MakeMissionUnity({"m"}).substr(0, 2),
         LoadMissionUnity},
    };
    CGameProfile* p = GetGameProfile();
    for (const Row& row : rows) {
        // Needed for the zero counts below, because a failed load keeps a table that was loaded
        // earlier.
        ReleaseIndexFiles();
        // Empty bytes stand for no file at all. Removing a file that isn't there is no error, so
        // this also works in the first row, before any index is written.
        if (row.bytes.empty())
            std::filesystem::remove(dir.File(row.path));
        else
            Write(row.path, row.bytes);
        EXPECT_EQ(row.load(), 0) << row.what;
        EXPECT_EQ(p->CharaCount + p->StageCount + p->MissionCount, 0) << row.what;
        EXPECT_EQ(p->CharaRecords, nullptr) << row.what;
        EXPECT_EQ(p->Stages, nullptr) << row.what;
        EXPECT_EQ(p->MissionInfos, nullptr) << row.what;
    }
}

// A new table may replace the old one only once it is complete. The second index is well formed
// but names a missing file, so the load fails late and both earlier characters must still be
// reachable.
TEST_F(IndexFilesTest, AFailedLoadKeepsTheTableLoadedBefore) {
    Write("Data/CharaUnity.dat", MakeCharaUnity(WriteCharas(2)));
    ASSERT_EQ(LoadCharaUnity(), 1);
    Write("Data/CharaUnity.dat", MakeCharaUnity({"Chara\\none.chr"}));
    EXPECT_EQ(LoadCharaUnity(), 0);
    EXPECT_EQ(GetGameProfile()->CharaCount, 2);
    EXPECT_NE(GetCharaRecord(1), nullptr);
}
