/*
 * Opens the set of data packs from a temporary folder, first with one pack absent and then with
 * all present. Each pack holds an entry named after its index, so a pack opened into the wrong
 * slot is noticed.
 */
#include "engine/data_packs.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {
// Writes every pack but the one at skip, each holding one entry named by its index.
void WritePacks(const TempFolder& dir, int skip) {
    for (int i = 0; i < DATA_PACK_COUNT; ++i) {
        if (i == skip) continue;
        // The table's paths use backslashes, which are turned into slashes to create the file; the
        // path kept in each opened pack still has the backslashes.
        std::string path = DataPackPaths[i];
        for (char& c : path)
            if (c == '\\') c = '/';
        ASSERT_TRUE(WriteTestPack(dir.File(path), {{"pack" + std::to_string(i), "x"}}));
    }
}
} // namespace

TEST(DataPacksTest, OpensTheTenPacksInOrder) {
    TempFolder dir(true);
    WritePacks(dir, PACK_LOADING);
    CPackFile* packs = GetPackFiles();
    EXPECT_EQ(OpenDataPacks(), 0);
    for (int i = 0; i < DATA_PACK_COUNT; ++i) {
        // A nonempty path marks an open pack. Opening stops at the first failure, so the packs
        // before PACK_LOADING stay open although the call returned 0.
        bool open = packs[i].path[0] != 0;
        EXPECT_EQ(open, i < PACK_LOADING) << DataPackPaths[i];
    }
    WritePacks(dir, -1);
    EXPECT_EQ(OpenDataPacks(), 1);
    for (int i = 0; i < DATA_PACK_COUNT; ++i) {
        EXPECT_STREQ(packs[i].path, DataPackPaths[i]);
        EXPECT_NE(packs[i].FindEntry(("pack" + std::to_string(i)).c_str()), nullptr) << i;
    }
    EXPECT_STREQ(packs[PACK_MISSIONDATA].path, "Data\\MissionData.gdp");
    EXPECT_STREQ(packs[PACK_EXDATA01].path, "Data\\ExData01.gdp");
    CloseDataPacks();
    for (int i = 0; i < DATA_PACK_COUNT; ++i)
        EXPECT_EQ(packs[i].entries, nullptr);
}
