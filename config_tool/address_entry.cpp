// Address texts of the connection page.
#include "config_tool/address_entry.h"

#include <cstdio>

namespace {
// The leading decimal digits of s as a value, like atoi of a part; -1 when s starts with no digit.
long LeadingNumber(const std::string& s, size_t* used) {
    long value = 0;
    size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Growth stops once the value has seven digits, so a long run of digits cannot overflow,
        // yet i still moves past them and the caller sees them as consumed.
        if (value < 1000000) value = value * 10 + (s[i] - '0');
        ++i;
    }
    *used = i;
    // Zero digits must differ from the number 0, hence -1 for "" or "x" and 0 for "0".
    return i == 0 ? -1 : value;
}

// Splits "a.b.c.d" into exactly four parts.
int SplitFour(const std::string& line, std::string parts[4]) {
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t dot = line.find('.', start);
        if (i < 3 && dot == std::string::npos) return 0;
        // A dot after the fourth part means a fifth one, so "1.2.3.4.5" is refused just as "1.2.3"
        // is above.
        if (i == 3 && dot != std::string::npos) return 0;
        parts[i] = line.substr(start, i < 3 ? dot - start : std::string::npos);
        // On the last pass dot is npos and this wraps to 0, which is harmless because the loop
        // ends.
        start = dot + 1;
    }
    return 1;
}
} // namespace

int ParseAddressBox(const std::string& text, bool allowAny) {
    std::string box = text.substr(0, ADDRESS_BOX_CHARS);
    if (box.empty()) return -1;
    if (box == "*") return allowAny ? ADDRESS_ANY : -1;
    size_t used = 0;
    long value = LeadingNumber(box, &used);
    // Every character must be a digit: "12a" consumes 2 of 3 and fails. "256" fails the range
    // test, which also keeps a typed number from being taken for ADDRESS_ANY.
    if (used != box.size() || value > 255) return -1;
    return int(value);
}

int ParseAddressEntry(const std::string boxes[4], bool allowAny, std::string* line) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        int part = ParseAddressBox(boxes[i], allowAny);
        if (part < 0) return 0;
        if (i > 0) out += '.';
        out += part == ADDRESS_ANY ? std::string("*") : std::to_string(part);
    }
    *line = out;
    return 1;
}

std::string FormatConnectAddress(const uint8_t address[4]) {
    char text[20];
    snprintf(text, sizeof(text), "%d.%d.%d.%d", address[0], address[1], address[2], address[3]);
    return text;
}

std::string FormatAddressFilter(const tag_KLDIPFILTER& filter) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out += '.';
        out += filter.octet[i] >= ADDRESS_ANY ? std::string("*") : std::to_string(filter.octet[i]);
    }
    return out;
}

int ParseConnectLine(const std::string& line, uint8_t address[4]) {
    std::string parts[4];
    if (!SplitFour(line, parts)) return 0;
    // Octets are gathered in a local array first, so a malformed line leaves the caller's address
    // untouched.
    uint8_t out[4];
    for (int i = 0; i < 4; ++i) {
        size_t used = 0;
        long value = LeadingNumber(parts[i], &used);
        if (value < 0 || used != parts[i].size()) return 0;
        out[i] = uint8_t(value);
    }
    for (int i = 0; i < 4; ++i)
        address[i] = out[i];
    return 1;
}

int ParseFilterLine(const std::string& line, tag_KLDIPFILTER* filter) {
    std::string parts[4];
    if (!SplitFour(line, parts)) return 0;
    tag_KLDIPFILTER out;
    for (int i = 0; i < 4; ++i) {
        if (!parts[i].empty() && parts[i][0] == '*') {
            out.octet[i] = ADDRESS_ANY;
            continue;
        }
        size_t used = 0;
        long value = LeadingNumber(parts[i], &used);
        if (value < 0 || used != parts[i].size()) return 0;
        // Clamping comes before the narrowing to 16 bits: 300 becomes 256, the any value, while
        // 255 stays an exact octet.
        out.octet[i] = uint16_t(value > long(ADDRESS_ANY) ? long(ADDRESS_ANY) : value);
    }
    *filter = out;
    return 1;
}
