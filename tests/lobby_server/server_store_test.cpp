// The server's store: accounts made on first login, passwords checked against their hashes,
// results counted and kept across openings, and files that are not its own refused.
#include "server_store.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

using namespace lobbysrv;

// Runs the store against real files in a temporary folder. A login with an unknown name makes the
// account, a known name needs its own password, and each stored result comes back through the
// caller's Account, from which the rating is worked out. The first test closes the store, looks at
// the raw table through SQLite and opens the store again to show what was kept. The others cover
// files that must not open and the rating's arithmetic.
TEST(LobbyServerStore, AccountsPasswordsAndResultsLast) {
    TempFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    std::string file = dir.File("lobby.db");
    std::string error;
    Account a, b;
    {
        Store s;
        ASSERT_EQ(StoreOpen(&s, file.c_str(), &error), 1) << error;
        EXPECT_EQ(StoreLogin(&s, "alice", "pw1", &a), LOGIN_CREATED);
        EXPECT_EQ(StoreLogin(&s, "bob", "pw2", &b), LOGIN_CREATED);
        EXPECT_NE(a.id, b.id);
        // The name exists, so bob's password must neither open alice's account nor make a second
        // one.
        EXPECT_EQ(StoreLogin(&s, "alice", "pw2", &b), LOGIN_REFUSED);
        EXPECT_EQ(StoreLogin(&s, "alice", "pw1", &b), LOGIN_ACCEPTED);
        EXPECT_EQ(b.id, a.id);
        for (uint32_t result : {0u, 0u, 1u, 2u})
            EXPECT_EQ(StoreAddResult(&s, a.id, result, &a), 1);
        // Results 0, 1 and 2 each have a counter; 3 has none and is turned away.
        EXPECT_EQ(StoreAddResult(&s, a.id, 3, &a), 0);
        EXPECT_EQ(StoreAddResult(&s, 9999, 0, &b), 0); // no such account: nothing stored
        EXPECT_EQ(a.counters[0], 2u);
        // Two wins in four results: 2 * 100 / 4 = 50, so the draw counts in the total.
        EXPECT_EQ(AccountRating(a), 50);
        StoreClose(&s);
    }
    // The file holds hashes only, and the counts are still there when it opens again.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT password_hash FROM accounts", -1, &st, nullptr), SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string hash = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
        EXPECT_EQ(hash.find("pw1"), std::string::npos);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    Store s;
    ASSERT_EQ(StoreOpen(&s, file.c_str(), &error), 1) << error;
    Account again;
    EXPECT_EQ(StoreLogin(&s, "alice", "pw1", &again), LOGIN_ACCEPTED);
    EXPECT_EQ(again.counters[0], 2u);
    EXPECT_EQ(again.counters[1], 1u);
    EXPECT_EQ(again.counters[2], 1u);
    StoreClose(&s);
}

TEST(LobbyServerStore, FilesThatAreNotItsOwnAreRefused) {
    TempFolder dir;
    std::string garbage = dir.File("garbage.db");
    FILE* f = fopen(garbage.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("this is not a database, only some text that is long enough to fill a header", f);
    fclose(f);
    std::string other = dir.File("other.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE accounts (x INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    for (const std::string& path : {garbage, other, dir.File("missing/folder.db")}) {
        Store s;
        std::string error;
        EXPECT_EQ(StoreOpen(&s, path.c_str(), &error), 0) << path;
        EXPECT_FALSE(error.empty()) << path;
        // A refused open must leave no handle behind, since nothing here calls StoreClose.
        EXPECT_EQ(s.db, nullptr);
    }
}

TEST(LobbyServerStore, RatingIsTheShareOfWins) {
    struct Row {
        uint32_t wins, losses, draws;
        int32_t rating;
    } rows[] = {{0, 0, 0, 0},  {1, 0, 0, 100}, {1, 1, 0, 50},
                {1, 1, 1, 33}, {0, 5, 0, 0},   {0x7FFFFFFF, 0x7FFFFFFF, 0, 50}};
    for (const Row& r : rows) {
        Account a;
        a.counters[0] = r.wins;
        a.counters[1] = r.losses;
        a.counters[2] = r.draws;
        // The share is cut down, not rounded: 1 of 3 gives 33. In the last row the wins times 100
        // exceed 32 bits, so the product needs a wider type to reach 50.
        EXPECT_EQ(AccountRating(a), r.rating) << r.wins << " " << r.losses << " " << r.draws;
    }
}
