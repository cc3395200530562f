// Accounts and results in SQLite; password hashes from libsodium.
#include "server_store.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cstring>
#include <ctime>

namespace lobbysrv {

namespace {
// Keeps accounts and reported results in SQLite and makes and checks the password hashes.
// StoreOpen comes first: it starts libsodium and sets the handle the queries use. A login reads
// the account by name and then checks its hash, or for a new name makes a hash and inserts a row.
// A result is stored and counted in one transaction, so the history and the counters move
// together. Apart from StoreLogin's outcome, success is 1 and failure 0.
const char* const kSchema = "CREATE TABLE IF NOT EXISTS accounts ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " name BLOB NOT NULL UNIQUE,"
                            " password_hash TEXT NOT NULL,"
                            " wins INTEGER NOT NULL DEFAULT 0,"
                            " losses INTEGER NOT NULL DEFAULT 0,"
                            " draws INTEGER NOT NULL DEFAULT 0,"
                            " comment BLOB NOT NULL DEFAULT '',"
                            " created INTEGER NOT NULL);"
                            "CREATE TABLE IF NOT EXISTS results ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " account INTEGER NOT NULL REFERENCES accounts(id),"
                            " result INTEGER NOT NULL CHECK (result BETWEEN 0 AND 2),"
                            " reported INTEGER NOT NULL);";

// A prepared statement, finalized when it leaves scope.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) {
        // A failed prepare leaves st null, which callers test before binding; finalizing null does
        // nothing. Copying is barred because two owners would finalize the same statement twice.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) st = nullptr;
    }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// SQLite returns a null pointer for an empty blob, hence the test. The bytes are copied with their
// length because SQLite's pointer does not outlive the statement.
std::string ColumnBlob(sqlite3_stmt* st, int column) {
    const void* bytes = sqlite3_column_blob(st, column);
    int n = sqlite3_column_bytes(st, column);
    return bytes && n > 0 ? std::string(static_cast<const char*>(bytes), size_t(n)) : std::string();
}

uint32_t ColumnCounter(sqlite3_stmt* st, int column) {
    sqlite3_int64 v = sqlite3_column_int64(st, column);
    // Holds the counter within 0 to 2147483647: a stored -5 reads as 0, and 3000000000 as
    // 2147483647.
    return v < 0 ? 0 : v > 0x7FFFFFFF ? 0x7FFFFFFF : uint32_t(v);
}

// Reads the account row of the name, with its hash; 0 when there is none.
int ReadAccount(Store* s, const char* name, Account* out, std::string* hash) {
    Statement q(s->db,
                "SELECT id, name, password_hash, wins, losses, draws, comment FROM accounts WHERE name = ?");
    if (!q.st) return 0;
    // Bound as a blob, as StoreCreateAccount does too: SQLite never finds a text value equal to a
    // blob, so the two must agree or stored names would not be found.
    sqlite3_bind_blob(q.st, 1, name, int(strlen(name)), SQLITE_TRANSIENT);
    if (sqlite3_step(q.st) != SQLITE_ROW) return 0;
    sqlite3_int64 id = sqlite3_column_int64(q.st, 0);
    // An id that does not fit 1 to 0x7FFFFFFF counts as no account. Up to here out is untouched,
    // so a 0 leaves the caller's record as it was.
    if (id <= 0 || id > 0x7FFFFFFF) return 0;
    out->id = uint32_t(id);
    out->name = ColumnBlob(q.st, 1);
    if (hash) {
        const unsigned char* text = sqlite3_column_text(q.st, 2);
        *hash = text ? reinterpret_cast<const char*>(text) : "";
    }
    for (int i = 0; i < 3; ++i)
        out->counters[i] = ColumnCounter(q.st, 3 + i);
    out->comment = ColumnBlob(q.st, 6);
    return 1;
}
} // namespace

int StoreOpen(Store* s, const char* path, std::string* error) {
    // Only a negative value is a failure; libsodium returns 1 when it was started before.
    if (sodium_init() < 0) {
        *error = "the password hashing library cannot start";
        return 0;
    }
    // SQLite usually hands back a handle even when opening fails. Its message is copied first, and
    // the handle still has to be closed.
    if (sqlite3_open_v2(path, &s->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        *error = s->db ? sqlite3_errmsg(s->db) : "out of memory";
        StoreClose(s);
        return 0;
    }
    // Waits up to two seconds for another connection's lock before a call fails; the calling
    // thread is held meanwhile.
    sqlite3_busy_timeout(s->db, 2000);
    char* message = nullptr;
    if (sqlite3_exec(s->db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = message ? message : sqlite3_errmsg(s->db);
        sqlite3_free(message);
        StoreClose(s);
        return 0;
    }
    // A file with tables of these names but other columns is not ours.
    Statement check(
        s->db, "SELECT id, name, password_hash, wins, losses, draws, comment, created FROM accounts LIMIT 0");
    // Preparing is enough for this test, as it fails on a missing column; neither statement is
    // ever stepped.
    Statement checkResults(s->db, "SELECT id, account, result, reported FROM results LIMIT 0");
    if (!check.st || !checkResults.st) {
        *error = "the file holds tables that are not the lobby server's";
        StoreClose(s);
        return 0;
    }
    return 1;
}

void StoreClose(Store* s) {
    // The _v2 close also frees a handle whose statements are still being finalized.
    if (s->db) sqlite3_close_v2(s->db);
    s->db = nullptr;
}

int StoreFindAccount(Store* s, const char* name, Account* out, std::string* hash) {
    return ReadAccount(s, name, out, hash);
}

int StoreCreateAccount(Store* s, const char* name, const char* hash, Account* out) {
    Statement insert(s->db, "INSERT INTO accounts (name, password_hash, created) VALUES (?, ?, ?)");
    if (!insert.st) return 0;
    sqlite3_bind_blob(insert.st, 1, name, int(strlen(name)), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.st, 2, hash, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert.st, 3, sqlite3_int64(time(nullptr)));
    // A name already taken breaks the UNIQUE rule and ends here with 0, leaving the existing
    // account alone.
    if (sqlite3_step(insert.st) != SQLITE_DONE) return 0;
    // Read back to pick up the new id and the columns' default values.
    return ReadAccount(s, name, out, nullptr);
}

// The string made holds the salt and cost limits along with the hash, so the same password gives a
// different string each time and can only be checked through PasswordMatchesHash. It can fail when
// memory runs short.
int HashPassword(const char* password, std::string* hash) {
    char made[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(made, password, strlen(password), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return 0;
    hash->assign(made);
    sodium_memzero(made, sizeof made);
    return 1;
}

int PasswordMatchesHash(const std::string& hash, const char* password) {
    return crypto_pwhash_str_verify(hash.c_str(), password, strlen(password)) == 0;
}

LoginOutcome StoreLogin(Store* s, const char* name, const char* password, Account* out) {
    std::string hash;
    // The account is filled in before the password is checked, so callers must go by the outcome
    // and not by what out holds.
    if (StoreFindAccount(s, name, out, &hash))
        return PasswordMatchesHash(hash, password) ? LOGIN_ACCEPTED : LOGIN_REFUSED;
    if (!HashPassword(password, &hash)) return LOGIN_FAILED;
    return StoreCreateAccount(s, name, hash.c_str(), out) ? LOGIN_CREATED : LOGIN_FAILED;
}

int StoreAddResult(Store* s, uint32_t accountId, uint32_t result, Account* updated) {
    static const char* const kCount[3] = {
        "UPDATE accounts SET wins = wins + 1 WHERE id = ?",
        "UPDATE accounts SET losses = losses + 1 WHERE id = ?",
        "UPDATE accounts SET draws = draws + 1 WHERE id = ?",
    };
    // Must come before kCount is indexed, which has entries for 0, 1 and 2 only.
    if (result > 2) return 0;
    if (sqlite3_exec(s->db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return 0;
    Statement insert(s->db, "INSERT INTO results (account, result, reported) VALUES (?, ?, ?)");
    Statement count(s->db, kCount[result]);
    bool ok = insert.st && count.st;
    if (ok) {
        sqlite3_bind_int64(insert.st, 1, accountId);
        sqlite3_bind_int64(insert.st, 2, result);
        sqlite3_bind_int64(insert.st, 3, sqlite3_int64(time(nullptr)));
        sqlite3_bind_int64(count.st, 1, accountId);
        // The change count belongs to the latest finished statement, here the UPDATE. An unknown
        // account changes 0 rows, so the inserted result is rolled back with it.
        ok = sqlite3_step(insert.st) == SQLITE_DONE && sqlite3_step(count.st) == SQLITE_DONE &&
             sqlite3_changes(s->db) == 1;
    }
    if (!ok || sqlite3_exec(s->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(s->db, "ROLLBACK", nullptr, nullptr, nullptr);
        return 0;
    }
    // The copy in memory follows only after the commit, so it does not run ahead of the file.
    ++updated->counters[result];
    return 1;
}

// Draws count as battles, and the division rounds down: 2 wins and 1 loss give 200 / 3 = 66. The
// sums are 64-bit because a large win counter times 100 would overflow 32 bits. No battles gives
// 0.
int32_t AccountRating(const Account& a) {
    uint64_t total = uint64_t(a.counters[0]) + a.counters[1] + a.counters[2];
    return total == 0 ? 0 : int32_t(uint64_t(a.counters[0]) * 100 / total);
}

} // namespace lobbysrv
