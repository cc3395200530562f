// Numbers and texts of the game's text files.
#include "tools/writers/token_text_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string TextNumber(double value) {
    // The limit keeps the cast within long long and sends infinities to the branch below.
    if (std::nearbyint(value) == value && std::fabs(value) < 9.0e15) {
        char buf[32];
        snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(value));
        return buf;
    }
    char buf[64];
    // Narrowing first gives 0.1 for a widened 0.1f instead of 0.10000000149011612.
    const auto r = std::to_chars(buf, buf + sizeof(buf), static_cast<float>(value));
    return std::string(buf, r.ptr);
}

std::string QuotedText(const std::string& text) {
    return "\"" + text + "\"";
}
