/*
 * Converts configuration structs into plain page states and back, and compares the result with the
 * starting struct or with a table of expected values. The Fill functions build a page from a const
 * struct, while the Read functions write into a struct that already holds data, so fields a page
 * does not show must survive the trip. Text goes through the CP936 helpers, which are also run on
 * bare arrays to check what happens at the field's end. No window and no file is involved.
 */
#include "config_tool/page_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {
// The options here are ones the page can show, so a round trip must give them back exactly.
// SpareWord carries a pattern so that a read which clears or rebuilds the whole struct is noticed.
tag_KLDCONFIG SampleConfig() {
    tag_KLDCONFIG c = {};
    c.Resolution = 1;
    c.FullScreen = 1;
    c.FrameRate60 = 0;
    c.StageBarrier = 0;
    c.ReduceLoad = 1;
    c.ScreenShake = 0;
    c.SpareWord = 0xA5A5A5A5;
    c.BgmVolume = -2500;
    c.SeVolume = -10000;
    c.VoiceVolume = 0;
    c.UseKeyboard[0] = 1;
    c.StoryDifficulty = 3;
    c.PlayMovie = 0;
    c.RunInactive = 1;
    c.LoadingPictures = 2;
    // The flags hold two separate choices, 1 or 2 and 4 or 8, so a value the page can show has one
    // bit of each pair.
    c.CameraFlags = 2 | 4;
    c.TeleportMethod = 1;
    return c;
}
} // namespace

TEST(PageState, OptionsFillAndReadKeepEveryValue) {
    const tag_KLDCONFIG in = SampleConfig();
    tag_KLDCONFIG out = in;
    // Spoiling these fields with 99 means the final comparison passes only if ReadOptionsPage
    // really writes them.
    out.Resolution = out.FullScreen = out.BgmVolume = out.CameraFlags = 99;
    ReadOptionsPage(FillOptionsPage(in), &out);
    EXPECT_EQ(0, memcmp(&in, &out, sizeof(in)));
}

TEST(PageState, OptionsValuesOutsideTheButtonsTakeTheLastChoice) {
    struct Row {
        const char* what;
        // A pointer to member lets one loop store into and read from a different field for each
        // row.
        uint32_t tag_KLDCONFIG::*field;
        uint32_t stored;
        uint32_t readBack;
    };
    // Camera value 0 has neither 1 nor 4 set, so both pairs fall to their last choice, 2 | 8. 0x15
    // is 16 + 4 + 1: the 16 is dropped and 1 | 4 comes back.
    const Row rows[] = {
        {"resolution 7", &tag_KLDCONFIG::Resolution, 7, 2},
        {"full screen 2", &tag_KLDCONFIG::FullScreen, 2, 1},
        {"difficulty 9", &tag_KLDCONFIG::StoryDifficulty, 9, 3},
        {"loading 0", &tag_KLDCONFIG::LoadingPictures, 0, 3},
        {"camera 0", &tag_KLDCONFIG::CameraFlags, 0, 2 | 8},
        {"camera 0x15", &tag_KLDCONFIG::CameraFlags, 0x15, 1 | 4},
        {"teleport 5", &tag_KLDCONFIG::TeleportMethod, 5, 1},
    };
    for (const Row& row : rows) {
        tag_KLDCONFIG c = SampleConfig();
        c.*row.field = row.stored;
        ReadOptionsPage(FillOptionsPage(c), &c);
        EXPECT_EQ(c.*row.field, row.readBack) << row.what;
    }
}

TEST(PageState, VolumeSliderPositions) {
    struct Row {
        int32_t volume;
        int position;
    };
    // The position is the volume plus 10000, held within 0 to 10000: -1600 gives 8400, and 500
    // would give 10500 but stops at 10000. INT32_MIN is included because it has no positive
    // counterpart in 32 bits.
    const Row rows[] = {{0, 10000}, {-10000, 0}, {-1600, 8400}, {500, 10000}, {-20000, 0}, {INT32_MIN, 0}};
    for (const Row& row : rows) {
        tag_KLDCONFIG c = {};
        c.BgmVolume = row.volume;
        EXPECT_EQ(FillOptionsPage(c).bgmPosition, row.position) << row.volume;
    }
}

TEST(PageState, KeyPageShowsTheRowsSlots) {
    tag_KLDCONFIG c = {};
    for (int i = 0; i < 10; ++i) {
        // Player two's buttons start at 20, so a page filled from the wrong player shows numbers
        // that cannot match.
        c.KeyMap[0][i] = uint8_t(i);
        c.KeyMap[1][i] = uint8_t(20 + i);
    }
    c.UseKeyboard[1] = 1;
    KeyPageState p1 = FillKeyPage(c, 0);
    KeyPageState p2 = FillKeyPage(c, 1);
    EXPECT_FALSE(p1.keyboard);
    EXPECT_TRUE(p2.keyboard);
    // Buttons are stored from 0 and shown from 1. Row 0 looks at slot 3, so it shows 4 for player
    // one and 24 for player two.
    const int slotOfRow[KEY_ROW_COUNT] = {3, 0, 1, 2, 4, 5, 7, 6, 9};
    for (int r = 0; r < KEY_ROW_COUNT; ++r) {
        EXPECT_EQ(p1.keyNumber[r], slotOfRow[r] + 1) << r;
        EXPECT_EQ(p2.keyNumber[r], 20 + slotOfRow[r] + 1) << r;
    }
}

TEST(PageState, ConnectionListsAndCompaction) {
    tag_KLDGAMECONFIG p = {};
    p.NetworkPort = 15000;
    p.UseUpnp = 1;
    const uint8_t first[4] = {192, 168, 1, 2}, second[4] = {10, 0, 0, 1};
    memcpy(p.ConnectList[0], first, 4);
    memcpy(p.ConnectList[5], second, 4); // a gap before it
    // An octet of 256 stands for "any" and is shown as an asterisk, which is why these octets need
    // more than a byte.
    p.DenyIpList = {{{1, 2, 256, 4}}, {{5, 6, 7, 8}}};
    p.AllowIpList = {{{256, 256, 256, 256}}};
    p.UseAllowList = 1;

    ConnectionPageState page = FillConnectionPage(p);
    EXPECT_EQ(page.port, "15000");
    EXPECT_EQ(page.connectList, (std::vector<std::string>{"192.168.1.2", "10.0.0.1"}));
    EXPECT_EQ(page.deniedList, (std::vector<std::string>{"1.2.*.4", "5.6.7.8"}));
    EXPECT_EQ(page.allowedList, (std::vector<std::string>{"*.*.*.*"}));

    page.deniedList.erase(page.deniedList.begin());
    page.allowedList.push_back("9.9.9.9");
    // Reading back packs the addresses to the front: the one from entry 5 moves to entry 1 and the
    // entries after it become zero.
    ReadConnectionPage(page, &p);
    EXPECT_EQ(0, memcmp(p.ConnectList[0], first, 4));
    EXPECT_EQ(0, memcmp(p.ConnectList[1], second, 4));
    for (int i = 2; i < CONNECT_LIST_SIZE; ++i)
        EXPECT_EQ(p.ConnectList[i][0] | p.ConnectList[i][3], 0) << i;
    ASSERT_EQ(p.DenyIpList.size(), 1u);
    EXPECT_EQ(p.DenyIpList[0].octet[0], 5);
    ASSERT_EQ(p.AllowIpList.size(), 2u);
    EXPECT_EQ(p.AllowIpList[1].octet[2], 9);
    EXPECT_EQ(p.NetworkPort, 15000);
    EXPECT_EQ(p.UseAllowList, 1u);

    page.deniedList.clear();
    ReadConnectionPage(page, &p);
    EXPECT_TRUE(p.DenyIpList.empty());
}

TEST(PageState, PortText) {
    struct Row {
        const char* text;
        bool valid;
        uint16_t value;
    };
    // The value is kept in 16 bits, so 65536 reads as 0 and 70000 as 70000 - 65536 = 4464. Reading
    // stops at the first character that is not a digit, and six characters are refused even when
    // the number is small.
    const Row rows[] = {{"14500", true, 14500}, {"", true, 0},          {"65535", true, 65535},
                        {"65536", false, 0},    {"70000", false, 4464}, {"12a", false, 12},
                        {"000001", false, 1}};
    for (const Row& row : rows) {
        EXPECT_EQ(IsPortText(row.text), row.valid) << row.text;
        EXPECT_EQ(ReadPortText(row.text), row.value) << row.text;
    }
}

TEST(PageState, TextFieldsAreCp936) {
    tag_KLDGAMECONFIG p = {};
    // "プレイヤー" in CP936, then the macro "よろしく" to the team.
    const char name[] = "\xA5\xD7\xA5\xEC\xA5\xA4\xA5\xE4\xA9\x60";
    // The terminator is left out of the copy; the zeroed struct supplies it.
    memcpy(p.PlayerName, name, sizeof(name) - 1);
    memcpy(p.ChatMacros[2].text, "\xA4\xE8\xA4\xED\xA4\xB7\xA4\xAF", 8);
    p.ChatMacros[2].destination = 1;

    EXPECT_EQ(FillConnectionPage(p).name, "プレイヤー");
    MessagePageState messages = FillMessagePage(p);
    EXPECT_EQ(messages.text[2], "よろしく");
    EXPECT_TRUE(messages.team[2]);
    EXPECT_FALSE(messages.team[0]);

    messages.text[0] = "汉字abc";
    messages.team[2] = false;
    ReadMessagePage(messages, &p);
    // The literal is split because a, b and c are hex digits and would otherwise be taken into the
    // \xD6 escape.
    EXPECT_STREQ(p.ChatMacros[0].text, "\xBA\xBA\xD7\xD6"
                                       "abc");
    EXPECT_EQ(p.ChatMacros[2].destination, 0);
    EXPECT_STREQ(p.ChatMacros[2].text, "\xA4\xE8\xA4\xED\xA4\xB7\xA4\xAF");
}

TEST(PageState, UnchangedTextKeepsItsBytes) {
    // A name with a byte CP936 cannot read and bytes after its NUL: shown with a '?', kept as it was.
    char field[PLAYER_NAME_SIZE] = {'A', char(0x80), 'B', 0, 'x', 'y'};
    char before[PLAYER_NAME_SIZE];
    memcpy(before, field, sizeof(field));
    std::string shown = TextFieldToUtf8(field, sizeof(field));
    StoreTextField(shown, field, sizeof(field));
    EXPECT_EQ(0, memcmp(field, before, sizeof(field)));

    // This differs from the shown "A?B", so the field is rewritten and the old bytes after the NUL
    // are cleared too.
    StoreTextField("AB", field, sizeof(field));
    const char expected[PLAYER_NAME_SIZE] = {'A', 'B'};
    EXPECT_EQ(0, memcmp(field, expected, sizeof(field)));
}

TEST(PageState, LongTextIsCutBetweenCharacters) {
    struct Row {
        std::string text;
        size_t size;
        size_t kept;
    };
    const Row rows[] = {
        {std::string(20, 'a'), 17, 16},
        {"a" + std::string("漢漢漢漢漢漢漢漢"), 17, 15}, // 1 + 2 * 7 fits, the eighth would cross 16
        {"漢漢漢漢漢漢漢漢", 17, 16},
        {std::string(50, 'b'), 41, 40},
    };
    for (const Row& row : rows) {
        char field[64];
        // The filler makes a write past the given size visible: field[row.size] must still be 'z'
        // afterwards.
        memset(field, 'z', sizeof(field));
        StoreTextField(row.text, field, row.size);
        EXPECT_EQ(strnlen(field, row.size), row.kept) << row.text;
        EXPECT_EQ(field[row.size - 1], 0) << row.text;
        EXPECT_EQ(field[row.size], 'z') << row.text;
    }
}

TEST(PageState, Cp936Length) {
    // The length is in bytes, not characters, so five two-byte characters count as 10.
    EXPECT_EQ(Cp936Length("abc"), 3);
    EXPECT_EQ(Cp936Length("プレイヤー"), 10);
    EXPECT_EQ(Cp936Length(""), 0);
    EXPECT_EQ(Cp936Length("\xF0\x9F\x98\x80"), -1); // an emoji has no CP936 form
}
