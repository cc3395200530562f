/*
 * Checks the text side of address entry without any window: one box to a number, four boxes to a
 * line, and list lines to and from octets. The layers share one convention, in which 256 stands
 * for "*" and -1 for a refused box. A line is refused as soon as one of its parts is, and the
 * caller's output text then keeps its old value.
 */
#include "config_tool/address_entry.h"

#include <gtest/gtest.h>

TEST(AddressEntry, BoxValidation) {
    struct Row {
        const char* text;
        bool allowAny;
        int expected;
    };
    // Text is cut to three characters before it is judged: 2555 becomes 255 and passes, while 2566
    // becomes 256 and is refused. A typed 256 is refused even where "*" is allowed, so the
    // wildcard's number cannot be entered as digits.
    const Row rows[] = {
        {"0", false, 0},      {"255", false, 255}, {"256", false, -1},   {"256", true, -1},
        {"*", false, -1},     {"*", true, 256},    {"", false, -1},      {"", true, -1},
        {"1234", false, 123}, {"12a", false, -1},  {"-1", false, -1},    {" 1", false, -1},
        {"**", true, -1},     {"007", false, 7},   {"2555", false, 255}, {"2566", false, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ParseAddressBox(row.text, row.allowAny), row.expected)
            << "\"" << row.text << "\" any=" << row.allowAny;
    }
}

TEST(AddressEntry, EntryLines) {
    struct Row {
        std::string boxes[4];
        bool allowAny;
        const char* line; // null: refused
    };
    // In the sixth row 1234 shortens to a valid 123 but 9999 to 999, which is out of range and
    // refuses the whole line.
    const Row rows[] = {
        {{"192", "168", "0", "1"}, false, "192.168.0.1"}, {{"10", "*", "*", "1"}, true, "10.*.*.1"},
        {{"10", "*", "0", "1"}, false, nullptr},          {{"10", "0", "", "1"}, true, nullptr},
        {{"10", "256", "0", "1"}, true, nullptr},         {{"1234", "0", "0", "9999"}, false, nullptr},
        {{"1234", "0", "0", "1"}, false, "123.0.0.1"},
    };
    for (const Row& row : rows) {
        // A marker that must survive a refusal, showing that the line is written only on success.
        std::string line = "unchanged";
        int ok = ParseAddressEntry(row.boxes, row.allowAny, &line);
        if (row.line) {
            EXPECT_EQ(ok, 1) << row.line;
            EXPECT_EQ(line, row.line);
        } else {
            EXPECT_EQ(ok, 0) << row.boxes[0] << "." << row.boxes[1] << "." << row.boxes[2] << "."
                             << row.boxes[3];
            EXPECT_EQ(line, "unchanged");
        }
    }
}

TEST(AddressEntry, ListLinesRoundTrip) {
    const uint8_t address[4] = {10, 0, 255, 7};
    EXPECT_EQ(FormatConnectAddress(address), "10.0.255.7");
    uint8_t back[4] = {};
    ASSERT_EQ(ParseConnectLine("10.0.255.7", back), 1);
    EXPECT_EQ(0, memcmp(back, address, 4));

    // Octets above 255 are written as "*", so both 256 and 300 do. The round trip is therefore not
    // exact: 300 comes back as 256.
    const tag_KLDIPFILTER filter = {{192, 256, 300, 0}};
    EXPECT_EQ(FormatAddressFilter(filter), "192.*.*.0");
    tag_KLDIPFILTER parsed = {};
    ASSERT_EQ(ParseFilterLine("192.*.*.0", &parsed), 1);
    EXPECT_EQ(parsed.octet[0], 192);
    EXPECT_EQ(parsed.octet[1], 256);
    EXPECT_EQ(parsed.octet[2], 256);
    EXPECT_EQ(parsed.octet[3], 0);

    // Too few parts, too many, an empty part and letters; both parsers must refuse each of them.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "1..3.4", "a.b.c.d"}) {
        EXPECT_EQ(ParseConnectLine(bad, back), 0) << bad;
        EXPECT_EQ(ParseFilterLine(bad, &parsed), 0) << bad;
    }
}
