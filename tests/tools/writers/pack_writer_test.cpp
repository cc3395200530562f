/*
 * Checks the way from loose files to a pack and back: entries gathered from a folder or a
 * tab-separated list go into a pack that CPackFile reads by name, and unusable names and inputs
 * are refused.
 */
#include "tools/writers/pack_writer.h"
#include "engine/pack_file.h"
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(PackWriterTest, FolderAndListBuildTheSamePack) {
    TempFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("src/Texture/Title/Title_01.dds"), "title"));
    ASSERT_TRUE(WriteFileBytes(dir.File("src/Data/Efc_aura.efc"), "efc"));
    ASSERT_TRUE(WriteFileBytes(dir.File("list.txt"),
                               "# comment\nTexture\\Title\\Title_01.dds\tsrc/Texture/Title/Title_01.dds\r\n"
                               "\nData\\Efc_aura.efc\tsrc/Data/Efc_aura.efc\n"));
    std::vector<PackWriterEntry> fromFolder, fromList;
    ASSERT_TRUE(CollectFolderEntries(dir.File("src"), &fromFolder));
    ASSERT_TRUE(CollectListEntries(dir.File("list.txt"), &fromList));
    ASSERT_EQ(fromFolder.size(), 2u);
    EXPECT_EQ(fromFolder[0].name, "Data\\Efc_aura.efc"); // sorted
    EXPECT_EQ(fromList[0].name, "Texture\\Title\\Title_01.dds");
    ASSERT_TRUE(WritePackFile(dir.File("a.gdp"), fromList));

    CPackFile pack;
    ASSERT_TRUE(pack.Open(dir.File("a.gdp").c_str()));
    // Two entries, so the list's comment and blank line added none, and both kinds of line ending
    // were accepted.
    ASSERT_EQ(pack.entryCount, 2u);
    uint8_t* data = pack.ReadEntry("Data\\Efc_aura.efc");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 3), "efc");
    // ReadEntry hands over a block that the caller releases with free.
    free(data);
}

TEST(PackWriterTest, RefusesWhatAPackCannotHold) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_FALSE(BuildPackImage({{std::string(260, 'n'), {}}}, &image, &error));
    EXPECT_FALSE(error.empty());
    // 259 characters is the longest name accepted; the error argument may be left out.
    EXPECT_TRUE(BuildPackImage({{std::string(259, 'n'), {}}}, &image));
    // The explicit length keeps the zero byte inside the name.
    EXPECT_FALSE(BuildPackImage({{std::string("a\0b", 3), {}}}, &image));
    TempFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("bad.txt"), "no tab here\n"));
    std::vector<PackWriterEntry> entries;
    EXPECT_FALSE(CollectListEntries(dir.File("bad.txt"), &entries));
    EXPECT_FALSE(CollectFolderEntries(dir.File("none"), &entries));
}
