/*
 * Checks how a pack, one file with a directory of named entries followed by their bytes, is
 * opened, searched, read and extracted. The tests build packs in a temporary folder, whole ones
 * through WriteTestPack and damaged ones by patching an image from MakePackImage. They then go
 * through CPackFile: Open has to succeed before entries can be found, and reads go back to the
 * pack file on disk. Read and Tree turn the results into strings and name lists that can be
 * compared whole. Game paths and extraction are relative to the process's current folder, so some
 * tests change it.
 */
#include "engine/pack_file.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {
// Joins FindEntry and ReadEntry into one comparable string. "<null>" stands for a name that is not
// found as well as for an entry that yields no data, so a row cannot tell the two apart. ReadEntry
// hands over a block that the caller must free, here on both ways out.
std::string Read(const CPackFile& pack, const char* name) {
    const tag_KLDPACKENTRY* e = pack.FindEntry(name);
    uint8_t* data = pack.ReadEntry(name);
    if (!e || !data) {
        free(data);
        return "<null>";
    }
    std::string out(reinterpret_cast<char*>(data), e->size);
    free(data);
    return out;
}

// Names of every file and folder below root, relative, sorted.
std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(root))
        out.push_back(std::filesystem::relative(e.path(), root).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// The equal names carry different bytes to show which of the two a search picks; both count
// towards entryCount, hence 5 below.
const std::vector<TestPackEntry> kEntries = {
    {"Effect\\Efc_aura_01.dds", "aura bytes"},
    {"Sound\\Title\\Bgm_Logo.ogg", "ogg"},
    {"Empty.bin", ""},
    {"Sound\\Title\\Bgm_Logo.ogg", "second copy"},
    {"Illust\\Loading_Illust_01.dds", std::string(3000, 'i')},
};
} // namespace

TEST(PackFileTest, FindsEntriesByExactName) {
    TempFolder dir;
    ASSERT_TRUE(WriteTestPack(dir.File("p.gdp"), kEntries));
    CPackFile pack;
    EXPECT_EQ(pack.entryCount, 0u);
    ASSERT_TRUE(pack.Open(dir.File("p.gdp").c_str()));
    EXPECT_EQ(pack.entryCount, 5u);
    EXPECT_STREQ(pack.path, dir.File("p.gdp").c_str());

    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"Effect\\Efc_aura_01.dds", "aura bytes"},
        {"Sound\\Title\\Bgm_Logo.ogg", "ogg"}, // the first of two equal names
        {"effect\\efc_aura_01.dds", "<null>"}, // case differs
        {"Effect/Efc_aura_01.dds", "<null>"},  // slash is not backslash
        {"Effect\\Efc_aura_01.dd", "<null>"},
        {"Empty.bin", "<null>"}, // size 0 reads as absent
        {"", "<null>"},
        {"Illust\\Loading_Illust_01.dds", std::string(3000, 'i')},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Read(pack, row.name), row.bytes) << row.name;

    // The entry record itself may stand for its name.
    uint8_t* data = pack.ReadEntry(pack.FindEntry("Effect\\Efc_aura_01.dds"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 10), "aura bytes");
    free(data);

    pack.Close();
    EXPECT_EQ(pack.entryCount, 0u);
    EXPECT_STREQ(pack.path, "");
    EXPECT_EQ(pack.FindEntry("Empty.bin"), nullptr);
}

TEST(PackFileTest, EmptyPackOpensAndFindsNothing) {
    TempFolder dir;
    ASSERT_TRUE(WriteTestPack(dir.File("empty.gdp"), {}));
    CPackFile pack;
    ASSERT_TRUE(pack.Open(dir.File("empty.gdp").c_str()));
    EXPECT_EQ(pack.entryCount, 0u);
    EXPECT_EQ(pack.FindEntry("x"), nullptr);
    EXPECT_EQ(pack.ReadEntry("x"), nullptr);
    EXPECT_FALSE(pack.Open(dir.File("missing.gdp").c_str()));
    EXPECT_STREQ(pack.path, dir.File("empty.gdp").c_str()); // left as it was
}

// The pack's own path ignores case and takes backslashes: Data\GameData.gdp finds
// data/gamedata.GDP below the current folder. Entry names inside the pack get no such leniency.
TEST(PackFileTest, OpensThroughGamePaths) {
    TempFolder dir(true);
    ASSERT_TRUE(WriteTestPack(dir.File("data/gamedata.GDP"), {{"a", "b"}}));
    CPackFile pack;
    ASSERT_TRUE(pack.Open("Data\\GameData.gdp"));
    EXPECT_EQ(Read(pack, "a"), "b");
}

// Each image is damaged in one way and must be refused by Open. The good pack is opened first, so
// every refusal must also leave the object reading its earlier pack.
TEST(PackFileTest, DamagedDirectoriesAreRefused) {
    TempFolder dir;
    const std::string good = MakePackImage({{"A", "aaaa"}, {"B", "bb"}});
    struct Row {
        const char* what;
        std::string image;
    };
    std::vector<Row> rows;
    rows.push_back({"empty file", ""});
    rows.push_back({"count cut short", good.substr(0, 3)});
    // The directory starts after the four-byte count and each record takes 268 bytes, so this
    // keeps the count, the first record and 100 bytes of the second.
    rows.push_back({"directory cut short", good.substr(0, 4 + 268 + 100)});
    std::string more = good;
    PutU32At(&more, 0, 3);
    rows.push_back({"count above the records", more});
    std::string wraps = good;
    PutU32At(&wraps, 0, 0x40000001u); // x 268 wraps to 268 in 32 bits
    rows.push_back({"count whose directory size overflows", wraps});
    std::string huge = good;
    PutU32At(&huge, 0, 0xFFFFFFFFu);
    rows.push_back({"largest count", huge});
    std::string unterminated = good;
    // Fills all 260 bytes of the second record's name field, so a string compare on it would run
    // on into the fields behind.
    unterminated.replace(PackNameAt(1), 260, std::string(260, 'N'));
    rows.push_back({"name without its NUL", unterminated});

    CPackFile pack;
    ASSERT_TRUE(WriteTestPack(dir.File("good.gdp"), {{"kept", "1"}}));
    ASSERT_TRUE(pack.Open(dir.File("good.gdp").c_str()));
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteFileBytes(dir.File("bad.gdp"), row.image));
        EXPECT_FALSE(pack.Open(dir.File("bad.gdp").c_str())) << row.what;
        EXPECT_EQ(Read(pack, "kept"), "1") << row.what;
    }
}

TEST(PackFileTest, EntriesPastTheEnd) {
    TempFolder dir;
    std::string image = MakePackImage({{"tail", "abcd"}, {"far", "x"}, {"huge", "y"}, {"last", "z"}});
    const size_t length = image.size();
    PutU32At(&image, PackSizeAt(0), 10); // 4 bytes in the file, 6 past its end
    PutU32At(&image, PackOffsetAt(1), uint32_t(length + 1));
    PutU32At(&image, PackSizeAt(2), 0xFFFFFFFFu);
    ASSERT_TRUE(WriteFileBytes(dir.File("p.gdp"), image));
    CPackFile pack;
    ASSERT_TRUE(pack.Open(dir.File("p.gdp").c_str()));
    // The same each read on its own and within a run of reads sharing one open.
    for (bool run : {false, true}) {
        if (run) pack.BeginReads();
        // "tail" holds its four bytes, then the following entries' bytes, then zeros.
        EXPECT_EQ(Read(pack, "tail"), std::string("abcdxyz\0\0\0", 10)) << run;
        // A start beyond the end or a size of 0xFFFFFFFF gives no data at all, whereas an entry
        // that starts inside the file and overruns it a little is filled up with zeros.
        EXPECT_EQ(Read(pack, "far"), "<null>") << run;
        EXPECT_EQ(Read(pack, "huge"), "<null>") << run;
        EXPECT_EQ(Read(pack, "last"), "z") << run;
        if (run) pack.EndReads();
    }

    // A pack that has gone since it was opened reads nothing, but for the rest of a run whose
    // reads had opened it (nested runs end with the outermost).
    pack.BeginReads();
    pack.BeginReads();
    // Has to come before the removal: the run holds the file open only once a read has opened it,
    // and a removed file can still be read through an open handle.
    EXPECT_EQ(Read(pack, "last"), "z");
    std::filesystem::remove(dir.File("p.gdp"));
    pack.EndReads();
    EXPECT_EQ(Read(pack, "last"), "z");
    pack.EndReads();
    EXPECT_EQ(Read(pack, "last"), "<null>");
}

// A pack found through a game path is found again when its folder's spelling changes.
TEST(PackFileTest, ReadsFindAMovedPackAgain) {
    TempFolder dir(true);
    ASSERT_TRUE(WriteTestPack(dir.File("data/gamedata.GDP"), {{"a", "b"}}));
    CPackFile pack;
    ASSERT_TRUE(pack.Open("Data\\GameData.gdp"));
    EXPECT_EQ(Read(pack, "a"), "b");
    // On a case-sensitive file system the folder name found at Open no longer exists, so the next
    // read must search for the game path afresh.
    std::filesystem::rename(dir.File("data"), dir.File("DATA"));
    EXPECT_EQ(Read(pack, "a"), "b");
}

TEST(PackFileTest, ExtractWritesBelowTheCurrentFolder) {
    TempFolder dir(true);
    ASSERT_TRUE(WriteTestPack(dir.File("pack/p.gdp"), kEntries));
    CPackFile pack;
    ASSERT_TRUE(pack.Open(dir.File("pack/p.gdp").c_str()));

    EXPECT_TRUE(pack.ExtractEntry("Illust\\Loading_Illust_01.dds"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(dir.File("Illust/Loading_Illust_01.dds"), &bytes));
    EXPECT_EQ(bytes, std::string(3000, 'i'));
    // Again over the existing file, which is replaced whole.
    ASSERT_TRUE(WriteFileBytes(dir.File("Illust/Loading_Illust_01.dds"), std::string(5000, 'o')));
    EXPECT_TRUE(pack.ExtractEntry("Illust\\Loading_Illust_01.dds"));
    ASSERT_TRUE(ReadFileBytes(dir.File("Illust/Loading_Illust_01.dds"), &bytes));
    EXPECT_EQ(bytes, std::string(3000, 'i'));

    EXPECT_TRUE(pack.ExtractEntry("Sound\\Title\\Bgm_Logo.ogg"));
    EXPECT_FALSE(pack.ExtractEntry("Empty.bin"));
    EXPECT_FALSE(pack.ExtractEntry("Missing.bin"));
    EXPECT_EQ(Tree(dir.Path()),
              (std::vector<std::string>{"Illust", "Illust/Loading_Illust_01.dds", "Sound", "Sound/Title",
                                        "Sound/Title/Bgm_Logo.ogg", "pack", "pack/p.gdp"}));
}

// The entry's Illust must land in the existing ILLUST; a second folder differing only in case
// would show up in the list.
TEST(PackFileTest, ExtractUsesExistingFoldersOfAnyCase) {
    TempFolder dir(true);
    std::filesystem::create_directory(dir.File("ILLUST"));
    ASSERT_TRUE(WriteTestPack(dir.File("p.gdp"), {{"Illust\\Illust01.bmp", "bmp"}}));
    CPackFile pack;
    ASSERT_TRUE(pack.Open("p.gdp"));
    EXPECT_TRUE(pack.ExtractEntry("Illust\\Illust01.bmp"));
    EXPECT_EQ(Tree(dir.Path()), (std::vector<std::string>{"ILLUST", "ILLUST/Illust01.bmp", "p.gdp"}));
}

// Extracts from inside game, one level below the listed folder, so a file that climbs out with ..
// lands where Tree sees it.
TEST(PackFileTest, ExtractRefusesNamesLeavingTheFolder) {
    TempFolder outer;
    const std::string inner = outer.File("game/");
    std::filesystem::create_directories(inner);
    const std::string absolute = outer.File("abs.txt");
    const char* names[] = {
        "..\\escape.txt", "Illust\\..\\..\\escape.txt",
        "../escape.txt",  "\\rooted.txt",
        "/rooted.txt",    "C:\\drive.txt",
        "C:drive.txt",    "a\\\\b.txt",
        "folder\\",       ".\\dot.txt",
        absolute.c_str(),
    };
    // The names really are in the pack, so a refusal comes from the name and not from a missing
    // entry.
    std::vector<TestPackEntry> entries;
    for (const char* n : names)
        entries.push_back({n, "bad"});
    ASSERT_TRUE(WriteTestPack(outer.File("p.gdp"), entries));
    CPackFile pack;
    ASSERT_TRUE(pack.Open(outer.File("p.gdp").c_str()));
    std::filesystem::current_path(inner);
    for (const char* n : names)
        EXPECT_FALSE(pack.ExtractEntry(n)) << n;
    std::filesystem::current_path(outer.Path());
    EXPECT_EQ(Tree(outer.Path()), (std::vector<std::string>{"game", "p.gdp"}));
}

// A non-empty folder already has the entry's name, so the file cannot be put in place. The list
// then shows both that the folder kept its content and that no temporary or half-written file
// remains.
TEST(PackFileTest, FailedExtractLeavesNoPartialFile) {
    TempFolder dir(true);
    ASSERT_TRUE(WriteTestPack(dir.File("p.gdp"), {{"Taken", std::string(4000, 't')}}));
    std::filesystem::create_directories(dir.File("Taken/inside"));
    CPackFile pack;
    ASSERT_TRUE(pack.Open("p.gdp"));
    EXPECT_FALSE(pack.ExtractEntry("Taken")); // a folder stands where the file would go
    EXPECT_EQ(Tree(dir.Path()), (std::vector<std::string>{"Taken", "Taken/inside", "p.gdp"}));
}

// Only parts followed by a backslash become folders: file.txt and Three have none after them and
// leave nothing.
TEST(PackFileTest, CreateFoldersMakesEachFolderUpToABackslash) {
    TempFolder dir(true);
    CPackFile::CreateFolders("One\\Two\\file.txt");
    CPackFile::CreateFolders("Three");
    EXPECT_EQ(Tree(dir.Path()), (std::vector<std::string>{"One", "One/Two"}));
}
