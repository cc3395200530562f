// Address texts of the connection page: the address dialog's boxes and the list lines.
#pragma once

#include <cstdint>
#include <string>

#include "engine/game_profile.h"

enum {
    ADDRESS_BOX_CHARS = 3, // characters of one dialog box that are read
    ADDRESS_ANY = 256,     // a filter octet that matches any value
};

// One box of the address dialog, of which the first three characters are read:
// the octet 0-255, ADDRESS_ANY for "*" when allowAny, -1 when the box is not valid.
int ParseAddressBox(const std::string& text, bool allowAny);
// The four boxes; 1 with the line to add ("%d" parts, "*" for any, joined by "."), 0 when a box is bad.
int ParseAddressEntry(const std::string boxes[4], bool allowAny, std::string* line);

// List lines as the page shows them.
std::string FormatConnectAddress(const uint8_t address[4]);
std::string FormatAddressFilter(const tag_KLDIPFILTER& filter);
// A line of the connect list back to its octets (each part truncated to 8 bits); 0 when malformed.
int ParseConnectLine(const std::string& line, uint8_t address[4]);
// A line of a filter list back to its entry (a part starting with "*" is ADDRESS_ANY); 0 when malformed.
int ParseFilterLine(const std::string& line, tag_KLDIPFILTER* filter);
