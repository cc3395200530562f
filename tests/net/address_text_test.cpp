/*
 * Holds the local address to a strict dotted IPv4 form with a parser of its own, and expects null
 * for the peer of a socket number that is not open.
 */
#include "net/address_text.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// Four numbers 0..255 joined by dots.
bool IsDottedIpv4(const char* text) {
    // value is -1 until a digit arrives, so an empty part, as in "1..2", is refused.
    int parts = 0, value = -1;
    for (const char* p = text;; ++p) {
        if (*p >= '0' && *p <= '9') {
            value = (value < 0 ? 0 : value * 10) + (*p - '0');
            if (value > 255) return false;
        } else if (*p == '.' || *p == 0) {
            if (value < 0) return false;
            ++parts;
            value = -1;
            if (*p == 0) break;
        } else {
            return false;
        }
    }
    return parts == 4;
}

TEST(AddressTextTest, LocalAddressIsDottedIpv4) {
    const char* text = GetLocalIpText();
    if (!text) GTEST_SKIP() << "this host has no IPv4 address";
    EXPECT_TRUE(IsDottedIpv4(text)) << text;
}

TEST(AddressTextTest, PeerOfABadSocketIsNull) {
    EXPECT_EQ(GetPeerIpText(-1), nullptr);
    EXPECT_EQ(GetPeerIpText(1 << 20), nullptr);
}
} // namespace
