// The server's lasting records in one SQLite file: accounts with their password hashes and
// battle counters, and every reported result. Passwords are kept only as salted slow hashes.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace lobbysrv {

struct Account {
    uint32_t id = 0;
    std::string name;          // the game's code page, as typed
    uint32_t counters[3] = {}; // wins, losses, draws
    std::string comment;
};

struct Store {
    sqlite3* db = nullptr;
};

// Opens the file, creating it and its tables on first use; 0 (with the reason in error) when
// it cannot be opened or is not the server's database.
int StoreOpen(Store* s, const char* path, std::string* error);
void StoreClose(Store* s);

enum LoginOutcome { LOGIN_ACCEPTED, LOGIN_CREATED, LOGIN_REFUSED, LOGIN_FAILED };
// Checks the name's password, or creates the account when the name is new, hashing on the
// calling thread. The server itself hashes on its workers through the three calls below.
LoginOutcome StoreLogin(Store* s, const char* name, const char* password, Account* out);

// The account of the name with its password hash; 0 when there is none.
int StoreFindAccount(Store* s, const char* name, Account* out, std::string* hash);
// Adds the account of a new name with its hash; 0 when it cannot be stored.
int StoreCreateAccount(Store* s, const char* name, const char* hash, Account* out);

// The slow salted hashes (argon2id), safe to run on any thread: 1 when made, or when the
// password matches the hash.
int HashPassword(const char* password, std::string* hash);
int PasswordMatchesHash(const std::string& hash, const char* password);
// Records a result (0 win, 1 loss, 2 draw) of the account and counts it; 1 when stored.
int StoreAddResult(Store* s, uint32_t accountId, uint32_t result, Account* updated);

// The rating the entry conditions test: the share of battles won, 0..100.
int32_t AccountRating(const Account& a);

} // namespace lobbysrv
