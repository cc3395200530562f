// The server's decoders: each kind's layout, the values it accepts and the texts it refuses.
#include "server_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace lobbysrv;

namespace {
// Builds client records byte by byte at fixed offsets and runs them through the server's decoders,
// which give 1 for an accepted record and 0 for a refused one. The builders start from zeroed
// bytes; With and Filled take a record by value and damage one place in the copy, so a refused row
// points at that place. Tables run the accepted and refused cases, then single records check the
// decoded fields. In a login the name has bytes 0 to 32 and the password 33 to 49, and the port
// goes low byte first: 15000 is 0x98, 0x3A.
std::vector<uint8_t> Login(const char* name, const char* password, uint16_t port) {
    std::vector<uint8_t> p(56, 0);
    memcpy(p.data(), name, strlen(name));
    memcpy(p.data() + 33, password, strlen(password));
    p[50] = uint8_t(port);
    p[51] = uint8_t(port >> 8);
    p[52] = 127;
    p[55] = 1;
    return p;
}

// A creation record: name, limit, comment, password, condition and one option (size 1, 3).
std::vector<uint8_t> Create(const char* name, uint16_t limit, const char* password, uint8_t condition) {
    // The name has 25 bytes, the comment 256 from offset 27 and the password 9 from 283. The
    // zeroed buffer gives a shorter text its ending zero; a text that fills its field has none.
    std::vector<uint8_t> p(758, 0);
    memcpy(p.data(), name, strlen(name));
    p[25] = uint8_t(limit);
    p[26] = uint8_t(limit >> 8);
    memcpy(p.data() + 27, "come in", 7);
    memcpy(p.data() + 283, password, strlen(password));
    p[293] = condition;
    p[294] = 1;
    p[295] = 1;
    p[296] = 3;
    return p;
}

std::vector<uint8_t> With(std::vector<uint8_t> p, size_t at, uint8_t value) {
    p[at] = value;
    return p;
}
std::vector<uint8_t> Filled(std::vector<uint8_t> p, size_t at, size_t n, uint8_t value) {
    memset(p.data() + at, value, n);
    return p;
}
} // namespace

TEST(LobbyServerMessages, PayloadSizesFollowTheLayouts) {
    // A size of 0 is a known kind with an empty payload, while -1 is a kind not taken from a
    // client, so the size has to be signed: 1003 gives 0 and 1010 gives -1.
    struct Row {
        uint16_t kind;
        int32_t size;
    } rows[] = {{1001, 56}, {1002, 758}, {1003, 0},  {1004, 398}, {1005, 41}, {1006, 13},  {1007, 0},
                {1008, 4},  {1009, 4},   {1014, 4},  {1015, 4},   {1016, 4},  {1020, 281}, {1023, 4},
                {1024, 0},  {100, -1},   {1010, -1}, {1013, -1},  {1021, -1}, {0, -1}};
    for (const Row& r : rows)
        EXPECT_EQ(ClientPayloadSize(r.kind), r.size) << r.kind;
}

TEST(LobbyServerMessages, Logins) {
    struct Row {
        const char* name;
        std::vector<uint8_t> payload;
        bool ok;
    } rows[] = {
        {"good", Login("alice", "pw", 15000), true},
        {"short", std::vector<uint8_t>(55, 'a'), false},
        {"long", std::vector<uint8_t>(57, 0), false},
        {"empty name", Login("", "pw", 1), false},
        {"name without its end", Filled(Login("a", "pw", 1), 0, 33, 'a'), false},
        {"password without its end", Filled(Login("a", "pw", 1), 33, 17, 'p'), false},
        {"control byte in the name", With(Login("ab", "pw", 1), 1, '\n'), false},
    };
    for (const Row& r : rows) {
        LoginRequest l;
        EXPECT_EQ(DecodeLogin(r.payload.data(), r.payload.size(), &l), r.ok ? 1 : 0) << r.name;
    }
    std::vector<uint8_t> p = Login("alice", "pw", 15000);
    LoginRequest l;
    ASSERT_EQ(DecodeLogin(p.data(), p.size(), &l), 1);
    EXPECT_STREQ(l.name, "alice");
    EXPECT_STREQ(l.password, "pw");
    EXPECT_EQ(l.gamePort, 15000);
    // The bytes 127, 0, 0, 1 are read low byte first, so 127 ends up as 0x7F in the lowest byte.
    EXPECT_EQ(l.address, 0x0100007Fu);
}

TEST(LobbyServerMessages, RoomCreationsAndChanges) {
    struct Row {
        const char* name;
        std::vector<uint8_t> payload;
        bool ok;
    } rows[] = {
        {"good", Create("arena", 4, "sesame", 13), true},
        {"no password", Create("arena", 8, "", 0), true},
        {"empty name", Create("", 4, "", 13), false},
        {"name without its end", Filled(Create("a", 4, "", 13), 0, 25, 'n'), false},
        {"limit 1", Create("arena", 1, "", 13), false},
        {"limit 9", Create("arena", 9, "", 13), false},
        {"condition 14", Create("arena", 4, "", 14), false},
        {"password without its end", Filled(Create("a", 4, "", 13), 283, 9, 'p'), false},
        {"option of width 3", With(Create("arena", 4, "", 13), 295, 3), false},
        {"options past their field", With(Create("arena", 4, "", 13), 294, 100), false},
        {"short", std::vector<uint8_t>(757, 0), false},
    };
    for (const Row& r : rows) {
        RoomSettings s;
        EXPECT_EQ(DecodeRoomCreate(r.payload.data(), r.payload.size(), &s), r.ok ? 1 : 0) << r.name;
        // A change record is the creation record from its limit on.
        if (r.payload.size() == 758 && strcmp(r.name, "empty name") != 0 &&
            strcmp(r.name, "name without its end") != 0) {
            // Offset 25 skips the name, so the two name rows are left out: their damage lies
            // before the change record, which would be accepted. The 398 bytes end at offset 422
            // of the creation record.
            EXPECT_EQ(DecodeRoomChange(r.payload.data() + 25, 398, &s), r.ok ? 1 : 0) << r.name;
        }
    }
    std::vector<uint8_t> p = Filled(Create("arena", 4, "sesame", 7), 27, 256, 'c'); // comment to its end
    RoomSettings s;
    ASSERT_EQ(DecodeRoomCreate(p.data(), p.size(), &s), 1);
    EXPECT_STREQ(s.name, "arena");
    EXPECT_STREQ(s.password, "sesame");
    EXPECT_EQ(s.memberLimit, 4);
    EXPECT_EQ(s.condition, 7);
    EXPECT_EQ(strlen(s.comment), 255u); // cut, never read past
    EXPECT_EQ(s.options[1], 3);
}

TEST(LobbyServerMessages, WordsPasswordsAndChat) {
    std::vector<uint8_t> four = {1, 0, 0, 0}, two = {2, 0, 0, 0}, big = {0, 0, 0, 1};
    // The kinds differ in the values they take: 1008 takes 1 but not 2, 1016 takes 2 but not 3,
    // and 1009 takes a whole id. The bytes 0, 0, 0, 1 give 0x01000000, which pins the byte order.
    struct Row {
        uint16_t kind;
        std::vector<uint8_t> payload;
        bool ok;
        uint32_t value;
    } rows[] = {
        {1009, big, true, 0x01000000}, {1015, four, true, 1},
        {1008, four, true, 1},         {1008, two, false, 0},
        {1016, two, true, 2},          {1016, {3, 0, 0, 0}, false, 0},
        {1009, {1, 0, 0}, false, 0},   {1005, std::vector<uint8_t>(41, 0), true, 0},
        {1005, four, false, 0},        {1024, {}, false, 0},
    };
    for (const Row& r : rows) {
        uint32_t v = 0xDEAD;
        EXPECT_EQ(DecodeWord(r.payload.data(), r.payload.size(), r.kind, &v), r.ok ? 1 : 0) << r.kind;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.kind;
        }
    }

    std::vector<uint8_t> pass = {9, 0, 0, 0, 'o', 'p', 'e', 'n', 0, 0, 0, 0, 0};
    RoomPassword rp;
    ASSERT_EQ(DecodeRoomPassword(pass.data(), pass.size(), &rp), 1);
    EXPECT_EQ(rp.roomId, 9u);
    EXPECT_STREQ(rp.password, "open");
    // Bytes 4 to 12 are the whole password field, so no zero is left in it and the decoder has to
    // refuse the record.
    std::vector<uint8_t> unended = Filled(pass, 4, 9, 'x');
    EXPECT_EQ(DecodeRoomPassword(unended.data(), unended.size(), &rp), 0);

    // Chat text is treated unlike a password: without an ending zero it is accepted and cut to 255
    // characters, which with the zero fill text exactly.
    std::vector<uint8_t> chat(281, 'z');
    char text[256];
    ASSERT_EQ(DecodeChat(chat.data(), chat.size(), text), 1);
    EXPECT_EQ(strlen(text), 255u);
    EXPECT_EQ(DecodeChat(chat.data(), 280, text), 0);
}
