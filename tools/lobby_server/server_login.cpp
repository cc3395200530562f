// Logins off the poll loop: the request is checked here, its account looked up, and the
// password hash handed to the workers; the answer goes out when the worker is done. Refusals
// are counted per connection (a few, then it is closed) and per source address (past a few,
// each login from there waits a growing back-off first). Only failures count, never logins.
#include "server_state.h"

#include "platform/sys/text.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace lobbysrv {

namespace {
// Names must fit a summary's field in both code pages, whole.
bool NameFits(const char* name, std::string* utf8) {
    return strlen(name) < 25 && TextCp936ToUtf8(name, *utf8) && utf8->size() < 25;
}

Session* FindSessionBySerial(Server* server, uint64_t serial) {
    for (auto& s : server->sessions)
        if (s->serial == serial) return s.get();
    return nullptr;
}

void ForgetLogin(Session* s) {
    sodium_memzero(s->login.password, sizeof s->login.password);
    s->loginStage = LOGIN_IDLE;
}

void CountAddressFailure(Server* server, uint32_t address, int64_t now) {
    const ServerLimits& l = server->limits;
    // Addresses whose window has passed are forgotten before the table grows large.
    if (server->failures.size() >= 4096)
        for (auto it = server->failures.begin(); it != server->failures.end();)
            it = now - it->second.lastMs >= l.addressWindowMs ? server->failures.erase(it) : std::next(it);
    AddressFailures& f = server->failures[address];
    if (now - f.lastMs >= l.addressWindowMs) f.count = 0;
    ++f.count;
    f.lastMs = now;
}

// When a login from the address may go to the workers.
int64_t BackOffDue(Server* server, uint32_t address, int64_t now) {
    const ServerLimits& l = server->limits;
    auto it = server->failures.find(address);
    if (it == server->failures.end()) return now;
    const AddressFailures& f = it->second;
    if (now - f.lastMs >= l.addressWindowMs) {
        server->failures.erase(it);
        return now;
    }
    if (f.count <= l.freeAddressFailures) return now;
    uint32_t past = f.count - l.freeAddressFailures - 1;
    int64_t wait = l.maxBackOffMs;
    if (past < 16) wait = std::min(l.maxBackOffMs, l.backOffMs << past);
    return f.lastMs + wait;
}

void RefuseLogin(Server* server, Session* s, int64_t now) {
    ForgetLogin(s);
    SendTo(s, KIND_LOGIN, CODE_REFUSED, nullptr, 0);
    CountAddressFailure(server, s->address, now);
    s->loginByMs = now + server->limits.loginMs;
    if (++s->failedLogins >= server->limits.failedLoginsPerConnection) RefuseConnection(server, s, now);
}

// Looks the account up and hands its hash to the workers.
void SubmitLogin(Server* server, Session* s, int64_t now) {
    HashJob job;
    job.session = s->serial;
    job.name = s->login.name;
    Account found;
    job.create = !StoreFindAccount(&server->store, s->login.name, &found, &job.hash);
    if (job.create) {
        // Two connections making the same new name: the second is refused.
        if (!server->namesBeingMade.insert(job.name).second) {
            RefuseLogin(server, s, now);
            return;
        }
    }
    s->loginCreates = job.create;
    memcpy(job.password, s->login.password, sizeof job.password);
    sodium_memzero(s->login.password, sizeof s->login.password);
    HashPoolSubmit(&server->hashing, &job);
    s->loginStage = LOGIN_HASHING;
}
} // namespace

void OnLogin(Server* server, Session* s, const ClientFrame& f) {
    const int64_t now = NowMs();
    LoginRequest login;
    std::string utf8;
    bool ok = !s->loggedIn && HashPoolRunning(&server->hashing) &&
              DecodeLogin(f.payload.data(), f.payload.size(), &login) && login.password[0] != '\0' &&
              NameFits(login.name, &utf8);
    if (!ok) {
        sodium_memzero(login.password, sizeof login.password);
        RefuseLogin(server, s, now);
        return;
    }
    s->login = login;
    sodium_memzero(login.password, sizeof login.password);
    s->loginUtf8 = utf8;
    const int64_t due = BackOffDue(server, s->address, now);
    if (due > now) {
        s->loginStage = LOGIN_BACKING_OFF;
        s->loginDueMs = due;
        return;
    }
    SubmitLogin(server, s, now);
}

void StartDueLogins(Server* server, int64_t now) {
    for (auto& s : server->sessions)
        if (s->loginStage == LOGIN_BACKING_OFF && !s->closing && s->loginDueMs <= now)
            SubmitLogin(server, s.get(), now);
}

int64_t NextLoginDue(const Server* server) {
    int64_t due = 0;
    for (auto& s : server->sessions)
        if (s->loginStage == LOGIN_BACKING_OFF && (due == 0 || s->loginDueMs < due)) due = s->loginDueMs;
    return due;
}

void FinishLogins(Server* server, int64_t now) {
    std::vector<HashJob> done;
    HashPoolTake(&server->hashing, &done);
    for (HashJob& job : done) {
        if (job.create) server->namesBeingMade.erase(job.name);
        Session* s = FindSessionBySerial(server, job.session);
        if (!s || s->closing || s->ending || s->loginStage != LOGIN_HASHING) continue;
        s->loginStage = LOGIN_IDLE;
        // The wait was the server's: the client's silence counts from its answer.
        s->lastHeardMs = std::max(s->lastHeardMs, now);
        Account account;
        bool admitted = false;
        if (job.ok)
            admitted = job.create
                           ? StoreCreateAccount(&server->store, job.name.c_str(), job.hash.c_str(), &account)
                           : StoreFindAccount(&server->store, job.name.c_str(), &account, nullptr);
        admitted = admitted && !FindSessionByUser(server, account.id);
        if (admitted)
            AdmitLogin(server, s, account, job.create);
        else
            RefuseLogin(server, s, now);
        WriteTo(server, s);
        HandleGathered(server, s);
    }
}

} // namespace lobbysrv
