// The lobby's network object: its identifiers, its seeding from the clock and its teardown.
#include "net/net_client_manager.h"
#include "platform/sys/sys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {
// The time the test clock gives. It stands outside the fixture so that the lambda without captures
// can read it, and tests set it before they construct a manager.
uint32_t fixedMs = 1000;

class NetClientManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SysSetClockSource([] { return fixedMs; });
    }
    // Removes the test clock so that later tests do not run on a frozen time.
    void TearDown() override { SysSetClockSource(nullptr); }
    static std::string Id(CNetClientManager& m) {
        char id[NET_ROOM_ID_SIZE];
        // The filler shows that MakeRandomId writes the final zero itself: 5 groups of 8 letters
        // and 4 hyphens make 44 characters, so the zero belongs at index 44.
        memset(id, '?', sizeof id);
        EXPECT_EQ(m.MakeRandomId(id), 1u);
        EXPECT_EQ(id[44], 0);
        return id;
    }
};

TEST_F(NetClientManagerTest, IdentifiersAreFiveGroupsOfEightLettersFromTheClockSeed) {
    fixedMs = 1000;
    CNetClientManager m;
    // The generator seeded from 1000 ms, two draws a letter.
    EXPECT_EQ(Id(m), "IlVggOXO-PzqUOdIA-hJaYjngg-qzXqmJHS-rrBBJHAh");
    for (int n = 0; n < 50; ++n) {
        const std::string id = Id(m);
        ASSERT_EQ(id.size(), 44u);
        int letters = 0;
        for (size_t i = 0; i < id.size(); ++i) {
            // A group and its hyphen take 9 places, which puts the hyphens at indexes 8, 17, 26
            // and 35.
            if (i % 9 == 8)
                EXPECT_EQ(id[i], '-') << id;
            else
                letters += std::isalpha(uint8_t(id[i])) != 0;
        }
        EXPECT_EQ(letters, 40) << id;
    }
}

TEST_F(NetClientManagerTest, TwoManagersSeededInOneMillisecondMakeTheSameIdentifiers) {
    fixedMs = 777;
    CNetClientManager a, b;
    EXPECT_EQ(Id(a), Id(b));
    fixedMs = 778;
    CNetClientManager c, d;
    // Kept in variables because c's first identifier is compared twice, with d's and later with
    // e's.
    const std::string fromC = Id(c), fromD = Id(d);
    EXPECT_EQ(fromC, fromD);
    fixedMs = 777;
    CNetClientManager e;
    EXPECT_NE(Id(e), fromC) << "another millisecond, other identifiers";
}

TEST_F(NetClientManagerTest, InitKeepsTheTextsAndAnEmptyListAndReleaseFreesThem) {
    CNetClientManager m;
    ASSERT_EQ(m.Init("QZV", "QZV", "QZV"), 1u);
    ASSERT_NE(m.info, nullptr);
    EXPECT_STREQ(m.info->appName, "QZV");
    EXPECT_STREQ(m.info->text3, "QZV");
    EXPECT_EQ(m.info->one, 1u);
    EXPECT_EQ(m.info->timeoutMs, 5000u);
    ASSERT_NE(m.clients, nullptr);
    EXPECT_EQ(m.clients->list->count, 0u);
    EXPECT_EQ(m.server, nullptr);
    EXPECT_EQ(m.connection, nullptr);
    // Set by hand so that the 0 after Shutdown is a visible change. Shutdown leaves info
    // allocated, since it is still read on the next line; Release then frees it and clears the
    // pointer.
    m.info->running = 1;
    m.Shutdown();
    EXPECT_EQ(m.info->running, 0u);
    m.Release();
    EXPECT_EQ(m.info, nullptr);
    EXPECT_EQ(m.clients, nullptr);
    m.Release(); // twice: nothing left to free
    // Released before its initialisation, a manager frees nothing either.
    CNetClientManager never;
    never.Release();
}
} // namespace
