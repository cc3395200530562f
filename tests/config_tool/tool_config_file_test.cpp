/*
 * Loads and saves the settings file inside a private temporary folder, then compares the bytes on
 * disk, the loaded struct and the messages shown. The fixture redirects TEMP and the current
 * folder, so both the user's file and the fallback under Data are found there. Several tests put a
 * ConfigWindow between load and save and press its buttons, with the real WriteConfigFile behind
 * them. The last test passes the saved file to the game's own loader and checks its live settings.
 */
#include "config_tool/tool_config_file.h"
#include "platform/formats/byte_order.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "config_tool/config_window.h"
#include "config_tool/tool_defaults.h"
#include "config_tool/tool_message.h"
#include "platform/sys/save_file.h"
#include "platform/sys/sys.h"
#include "shell/config_store.h"
#include "tools/writers/config_file_writer.h"

namespace fs = std::filesystem;

namespace {
// The message hook is a plain function without a context argument, so the texts are gathered in a
// file-level list. SetUp empties it, and a test that loads repeatedly has to clear it between
// loads.
std::vector<std::string> messages;
void RecordMessage(const char* text) {
    messages.push_back(text);
}

int NoJoysticks() {
    return 0;
}
void NoPoll() {}
bool NoButton(int, int) {
    return false;
}
void NoSleep(uint32_t) {}
// The joystick functions do nothing and report no device, but saving is real, so the window tests
// exercise the file on disk.
const ConfigWindowServices TOOL_SERVICES = {{NoJoysticks, NoPoll, NoButton, NoSleep}, WriteConfigFile};

// A version-293 file with a value in every field, each within what the game accepts.
TestConfigFile FullFile() {
    // The values are chosen to pass through the pages unchanged, so a test can demand the same
    // bytes after a save.
    TestConfigFile f;
    // The volumes are signed but the block is made of 32-bit words, hence the casts. The seventh
    // word is the spare one and holds a pattern that must survive.
    const uint32_t words[12] = {1, 1, 0, 0, 1, 0, 0xCAFEBABE, uint32_t(-500), uint32_t(-10000), uint32_t(-1),
                                1, 0};
    for (int i = 0; i < 12; ++i)
        f.block[size_t(i)] = words[i];
    // The key maps take up words 12 to 16, two players with ten bytes each. Neither map repeats a
    // button: player one gets 3 to 9 and then 0 to 2, player two counts down from 11 to 2.
    for (int b = 0; b < 10; ++b) {
        SetTestKeyMap(&f, 0, b, uint8_t((b + 3) % 10));
        SetTestKeyMap(&f, 1, b, uint8_t(11 - b));
    }
    const uint32_t tail[6] = {3, 0, 1, 2, 2 | 8, 1};
    for (int i = 0; i < 6; ++i)
        f.block[size_t(17 + i)] = tail[i];
    f.playerName = "\xA5\xD7\xA5\xEC\xA5\xA4\xA5\xE4\xA9\x60"
                   "ab"; // "プレイヤーab" in CP936
    f.port = 15001;
    f.upnp = 0;
    const uint8_t addresses[8] = {192, 168, 0, 9, 10, 1, 2, 3};
    // Two addresses fill the first two entries with no gap, because saving from the connection
    // page would close a gap and change the bytes.
    memcpy(f.connectList.data(), addresses, sizeof(addresses));
    f.unlockBits = 0x12345678;
    f.useAllowList = 1;
    f.allowList = {{10, 0, 256, 256}, {127, 0, 0, 1}};
    f.denyList = {{1, 2, 3, 4}};
    for (int i = 0; i < 60; ++i)
        f.missions.push_back({uint8_t(i % 5), uint32_t(1000 + i), 12.5f + float(i)});
    f.survivalBest = 777;
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i)
        f.macros.push_back({"macro " + std::to_string(i), uint8_t(i % 2)});
    return f;
}

// Gives a test its own folder, environment and message list, and puts the process-wide settings
// back afterwards. Tests create the user file or the fallback themselves, since neither exists at
// the start.
class ToolConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/qzv_config_tool_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = std::string(pattern) + "/";
        const char* temp = getenv("TEMP");
        hadTemp = temp != nullptr;
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (temp) oldTemp = temp;
        setenv("TEMP", (root + "temp").c_str(), 1);
        oldFolder = fs::current_path();
        fs::current_path(root);
        path = root + "Korvanel/QZV/GameConfig.dat";
        // The save folder lies beside the TEMP folder, not inside it. A fatal failure here keeps
        // the test body from running against a path outside the temporary folder.
        ASSERT_EQ(GetGameConfigPath(), path);
        messages.clear();
        SetToolMessageHook(RecordMessage);
    }
    void TearDown() override {
        SetToolMessageHook(nullptr);
        // The write limit outlives a test that stops at a failed assertion, so it is lifted here
        // in any case; -1 means no limit.
        SysSetWriteLimit(-1);
        // The process has to leave the temporary folder before that folder is removed.
        fs::current_path(oldFolder);
        if (hadTemp)
            setenv("TEMP", oldTemp.c_str(), 1);
        else
            unsetenv("TEMP");
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    // A failed ASSERT returns only from this helper, not from the test that called it.
    void WriteUserFile(const std::vector<uint8_t>& bytes) {
        fs::create_directories(root + "Korvanel/QZV");
        ASSERT_TRUE(WriteTestFile(path, bytes));
    }
    // Used to show that a save or a refused load leaves no temporary copy beside the settings
    // file.
    std::vector<std::string> FilesInSaveFolder() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root + "Korvanel/QZV"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::string root, path, oldTemp;
    bool hadTemp = false;
    fs::path oldFolder;
    tag_KLDGAMECONFIG file;
};
} // namespace

TEST_F(ToolConfigFileTest, NoFileMakesOneWithTheToolsDefaults) {
    // A missing file still counts as a successful load, because a new one is written and the
    // struct is filled.
    ASSERT_EQ(LoadConfigFile(&file), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "コンフィグファイルが読み込めませんでした\n新規作成します");
    // Unlike the game's new file: both players on the joypad, the barrier around the fighters.
    EXPECT_EQ(file.Config.UseKeyboard[0], 0u);
    EXPECT_EQ(file.Config.UseKeyboard[1], 0u);
    EXPECT_EQ(file.Config.StageBarrier, 1u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(file.Config.KeyMap[1][i], i);
    EXPECT_EQ(file.NetworkPort, 14500);
    EXPECT_EQ(file.UseUpnp, 1u);
    EXPECT_EQ(file.Config.CameraFlags, 5u);
    tag_KLDGAMECONFIG expected;
    SetNewConfigDefaults(&expected);
    EXPECT_EQ(ReadTestFile(path), WriteGameConfig(expected));
    EXPECT_EQ(ReadTestFile(path).size(), size_t(GAME_CONFIG_BASE_SIZE));
}

TEST_F(ToolConfigFileTest, FallbackIsReadAndSavingWritesTheUserFile) {
    TestConfigFile fallback = FullFile();
    // A port other than the default 14500 tells the fallback apart from a newly made
    // configuration.
    fallback.port = 16000;
    fs::create_directories(root + "Data");
    std::vector<uint8_t> bytes = WriteTestConfigFile(fallback);
    ASSERT_TRUE(WriteTestFile(root + "Data/GameConfig.dat", bytes));
    ASSERT_EQ(LoadConfigFile(&file), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(file.NetworkPort, 16000);
    // Loading the fallback does not create the user's file; only the save below does.
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(WriteConfigFile(&file), 1);
    EXPECT_EQ(ReadTestFile(path), bytes);
    EXPECT_EQ(ReadTestFile(root + "Data/GameConfig.dat"), bytes);
}

TEST_F(ToolConfigFileTest, OlderVersionTakesTheMissingWords) {
    TestConfigFile old;
    old.version = 259;
    old.block[0] = 2;
    old.block[17] = 0; // beyond the 68 bytes of version 259: never read
    old.playerName = "old";
    old.unlockBits = 5;
    WriteUserFile(WriteTestConfigFile(old));
    ASSERT_EQ(LoadConfigFile(&file), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(file.Config.Resolution, 2u);
    // Version 259 holds 68 bytes, which is 17 words, so words 17 to 22 get defaults. The
    // difficulty shows it: the test put 0 in word 17, yet 1 is expected.
    const uint32_t filled[6] = {file.Config.StoryDifficulty, file.Config.PlayMovie,
                                file.Config.RunInactive,     file.Config.LoadingPictures,
                                file.Config.CameraFlags,     file.Config.TeleportMethod};
    const uint32_t expected[6] = {1, 1, 0, 3, 5, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(filled[i], expected[i]) << i;
    EXPECT_EQ(file.NetworkPort, 14500);
    EXPECT_EQ(file.UseUpnp, 1u);
    EXPECT_EQ(file.UnlockBits, 5u);
    EXPECT_TRUE(file.MissionRecords.empty());
    // Saved, it becomes a version-293 file.
    ASSERT_EQ(WriteConfigFile(&file), 1);
    std::vector<uint8_t> saved = ReadTestFile(path);
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(GetLe16(saved.data()), 293);
}

TEST_F(ToolConfigFileTest, FilesThatCannotBeReadAreRefusedAndKept) {
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message; // null: only the caller's load-failure message follows
    };
    TestConfigFile newer = FullFile();
    newer.version = 294;
    std::vector<uint8_t> full = WriteTestConfigFile(FullFile());
    TestConfigFile bad = FullFile();
    bad.block[0] = 9; // no such resolution
    // The single byte 0x25 is the low half of 293 (0x0125), so that file ends inside its version
    // number.
    const Row rows[] = {
        {"version 294", WriteTestConfigFile(newer), "新しいバージョンのコンフィグファイルです"},
        {"cut in the mission records", std::vector<uint8_t>(full.begin(), full.end() - 400), nullptr},
        {"one byte", {0x25}, nullptr},
        {"empty", {}, nullptr},
        {"a value out of range", WriteTestConfigFile(bad), nullptr},
    };
    // A fallback is there too, and must not be taken instead of the user's own file.
    fs::create_directories(root + "Data");
    ASSERT_TRUE(WriteTestFile(root + "Data/GameConfig.dat", full));
    for (const Row& row : rows) {
        messages.clear();
        WriteUserFile(row.bytes);
        // The fallback is a valid file, so a load that turned to it would return 1.
        EXPECT_EQ(LoadConfigFile(&file), 0) << row.what;
        if (row.message) {
            ASSERT_EQ(messages.size(), 1u) << row.what;
            EXPECT_EQ(messages[0], row.message) << row.what;
        } else {
            EXPECT_TRUE(messages.empty()) << row.what;
        }
        EXPECT_EQ(ReadTestFile(path), row.bytes) << row.what;
        EXPECT_EQ(FilesInSaveFolder(), std::vector<std::string>{"GameConfig.dat"}) << row.what;
    }

    // A user file that is there but cannot be opened as a file.
    fs::remove(path);
    // A folder at this path must count as a file that is present but unreadable. If it counted as
    // missing, the fallback would be loaded instead.
    fs::create_directory(path);
    messages.clear();
    EXPECT_EQ(LoadConfigFile(&file), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(ToolConfigFileTest, NewFileThatCannotBeMade) {
    // The save folder exists but a folder stands where the new file's temporary copy would go.
    fs::create_directories(path + ".new");
    ASSERT_EQ(LoadConfigFile(&file), 0);
    // The first message announces the new file, the second reports that making it failed.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "コンフィグファイルの新規作成に失敗しました");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ToolConfigFileTest, EveryPageFromTheFileAndBackByteForByte) {
    std::vector<uint8_t> bytes = WriteTestConfigFile(FullFile());
    WriteUserFile(bytes);
    ASSERT_EQ(LoadConfigFile(&file), 1);
    ASSERT_EQ(file.MissionRecords.size(), 60u);
    ConfigWindow window(&file, TOOL_SERVICES);
    window.show();
    // No page is edited first, so a difference in the file could only come from filling the pages
    // and reading them back. The 60 mission records have to come through as well.
    QTest::mouseClick(window.findChild<QPushButton*>("msg_1022"), Qt::LeftButton);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadTestFile(path), bytes);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ToolConfigFileTest, ExitWithoutSavingWritesNothing) {
    std::vector<uint8_t> bytes = WriteTestConfigFile(FullFile());
    WriteUserFile(bytes);
    ASSERT_EQ(LoadConfigFile(&file), 1);
    // The write time catches a save that happens to write the same bytes again.
    auto before = fs::last_write_time(path);
    ConfigWindow window(&file, TOOL_SERVICES);
    window.show();
    window.tabs->setCurrentIndex(PAGE_CONNECTION);
    auto* port = window.findChild<QLineEdit*>("con_1085");
    port->clear();
    QTest::keyClicks(port, "2000");
    window.tabs->setCurrentIndex(PAGE_KEYS);
    QTest::mouseClick(window.findChild<QPushButton*>("key_1078"), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton*>("key_1023"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ReadTestFile(path), bytes);
    EXPECT_EQ(fs::last_write_time(path), before);
    EXPECT_EQ(FilesInSaveFolder(), std::vector<std::string>{"GameConfig.dat"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(ToolConfigFileTest, FailedSaveShowsTheMessageAndKeepsRunning) {
    std::vector<uint8_t> bytes = WriteTestConfigFile(FullFile());
    WriteUserFile(bytes);
    ASSERT_EQ(LoadConfigFile(&file), 1);
    ConfigWindow window(&file, TOOL_SERVICES);
    window.show();
    auto* port = window.findChild<QLineEdit*>("con_1085");
    port->clear();
    QTest::keyClicks(port, "2000");
    SysSetWriteLimit(100); // the disk fills up part-way through the file
    QTest::mouseClick(window.findChild<QPushButton*>("opt_1022"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "コンフィグファイルの保存に失敗しました");
    // The limit stops the write after 100 bytes, yet the old file is whole, because the new
    // contents go to a temporary copy first.
    EXPECT_EQ(ReadTestFile(path), bytes);
    EXPECT_EQ(FilesInSaveFolder(), std::vector<std::string>{"GameConfig.dat"});
    EXPECT_TRUE(window.isVisible());
    // The struct keeps the edit although the save failed, so pressing the button again is enough
    // to write port 2000.
    EXPECT_EQ(file.NetworkPort, 2000);

    // Once there is room again, the next save goes through.
    SysSetWriteLimit(-1);
    QTest::mouseClick(window.findChild<QPushButton*>("opt_1022"), Qt::LeftButton);
    // The list was not cleared, so a count of 1 means the second save added no message.
    EXPECT_EQ(messages.size(), 1u);
    tag_KLDGAMECONFIG saved;
    ASSERT_EQ(LoadGameConfigFile(path, &saved), GAMECONFIG_LOADED);
    EXPECT_EQ(saved.NetworkPort, 2000);
}

TEST_F(ToolConfigFileTest, TheGameReadsWhatTheToolWrote) {
    ASSERT_EQ(LoadConfigFile(&file), 1); // a new file
    ConfigWindow window(&file, TOOL_SERVICES);
    window.show();
    // The click goes near the left edge, where the round indicator is. A radio button ignores
    // clicks beyond its indicator and label, which the centre of a wide one may be.
    QTest::mouseClick(window.findChild<QRadioButton*>("opt_1006"), Qt::LeftButton, {}, QPoint(8, 8));
    window.tabs->setCurrentIndex(PAGE_CONNECTION);
    auto* name = window.findChild<QLineEdit*>("con_1018");
    name->insert(QString::fromUtf8("勇者")); // as an input method would put it in
    window.tabs->setCurrentIndex(PAGE_MESSAGES);
    QTest::keyClicks(window.findChild<QLineEdit*>("msg_1084"), "gg");
    QTest::mouseClick(window.findChild<QRadioButton*>("msg_1083"), Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseClick(window.findChild<QPushButton*>("msg_1022"), Qt::LeftButton);
    ASSERT_TRUE(messages.size() == 1u); // only the new-file message of the load

    // The game's own reading of the settings file, into its live block and profile.
    tag_KLDGAMECONFIG game;
    ASSERT_EQ(LoadGameConfigFile(GetGameConfigPath(), &game), GAMECONFIG_LOADED);
    // This fills the global block and profile that GetConfig and GetGameProfile return, so it has
    // to come before the checks on them.
    GameConfigToLive(game);
    const tag_KLDCONFIG& live = *GetConfig();
    const CGameProfile& profile = *GetGameProfile();
    EXPECT_EQ(0, memcmp(&live, &file.Config, sizeof(live)));
    EXPECT_EQ(live.Resolution, 1u);
    EXPECT_STREQ(profile.PlayerName, "\xD3\xC2\xD5\xDF"); // "勇者" in CP936
    EXPECT_STREQ(profile.ChatMacros[7].text, "gg");
    EXPECT_EQ(profile.ChatMacros[7].destination, 1);
    EXPECT_EQ(profile.NetworkPort, 14500);
    EXPECT_EQ(profile.UseUpnp, 1u);
    // The live lists would otherwise stay behind after the test, since they do not belong to the
    // local struct.
    ReleaseGameConfigLists();
}
