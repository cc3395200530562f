// The dispatcher and the handlers of the user kinds: login, chat, user details, results.
#include "server_messages.h"
#include "server_state.h"

#include "platform/sys/text.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

namespace lobbysrv {

// Turns clients' frames into changes of the server's state and into the frames that announce them.
// HandleFrame checks kind, size and login, decodes one-word payloads in one place and calls the
// handler; AdmitLogin completes a login and EndSession undoes it. Output goes through SendTo,
// which appends to a session's buffer under its key and skips one that is closing, or through
// SendToAll for everyone logged in. Lookups and broadcasts go by loggedIn, so the moment it
// changes decides who hears what.
void SendTo(Session* s, uint16_t kind, uint16_t code, const void* payload, uint32_t length) {
    if (s->closing) return;
    AppendServerFrame(s->out, kind, code, payload, length, s->key);
}

void SendToAll(Server* server, uint16_t kind, const void* payload, uint32_t length) {
    for (auto& s : server->sessions)
        if (s->loggedIn) SendTo(s.get(), kind, CODE_NONE, payload, length);
}

Session* FindSessionByUser(Server* server, uint32_t userId) {
    for (auto& s : server->sessions)
        if (s->loggedIn && s->account.id == userId) return s.get();
    return nullptr;
}

UserSummary SessionSummary(const Session* s, bool wireName) {
    UserSummary u{};
    u.id = s->account.id;
    memcpy(u.name, wireName ? s->wireName : s->ansiName, sizeof u.name);
    u.rating = AccountRating(s->account);
    return u;
}

namespace {
UserDetail SessionDetail(const Session* s) {
    UserDetail d{};
    d.summary = SessionSummary(s, true);
    std::string comment;
    TextCp936ToUtf8(s->account.comment, comment);
    // The comment can grow in conversion, as a Chinese character takes 2 bytes in CP936 and
    // usually 3 in UTF-8. The copy is cut one byte short of the field, and the zeroed record
    // supplies the terminator.
    memcpy(d.comment, comment.data(), std::min(comment.size(), sizeof d.comment - 1));
    memcpy(d.counters, s->account.counters, sizeof d.counters);
    return d;
}

void SendUserEntry(Server* server, uint16_t kind, const Session* s) {
    UserSummary u = SessionSummary(s, true);
    SendToAll(server, kind, &u, sizeof u);
}

void OnChat(Server* server, Session* s, const ClientFrame& f) {
    ChatLine line{};
    // Chat that cannot be decoded is dropped, and the session stays open.
    if (!DecodeChat(f.payload.data(), f.payload.size(), line.text)) return;
    // The name is taken from the session, not from the frame, so a line carries the name its
    // sender logged in with.
    memcpy(line.name, s->ansiName, sizeof line.name);
    SendToAll(server, KIND_CHAT, &line, sizeof line);
}

void OnUserDetails(Server* server, Session* s, uint32_t userId) {
    Session* user = FindSessionByUser(server, userId);
    if (!user) {
        // A user who is not logged in still gets an answer, with an empty payload, so the asker is
        // not left waiting.
        SendTo(s, KIND_USER_DETAILS, CODE_REFUSED, nullptr, 0);
        return;
    }
    UserDetail detail = SessionDetail(user);
    SendTo(s, KIND_USER_DETAILS, CODE_ACCEPTED, &detail, sizeof detail);
}

// A result counts only once per battle its room started: the report is the player's own word,
// so it may not add more than that.
void OnResult(Server* server, Session* s, uint32_t result) {
    if (!s->resultDue) return;
    // Cleared before the store is tried, so a result that fails to be stored uses up the battle's
    // one report as well.
    s->resultDue = false;
    if (!StoreAddResult(&server->store, s->account.id, result, &s->account)) {
        fprintf(stderr, "lobby server: a result could not be stored\n");
        return;
    }
    SendUserEntry(server, KIND_RESULT, s);
}
} // namespace

void AdmitLogin(Server* server, Session* s, const Account& account, bool created) {
    s->account = account;
    s->gamePort = s->login.gamePort;
    memcpy(s->wireName, s->loginUtf8.data(), std::min(s->loginUtf8.size(), sizeof s->wireName - 1));
    memcpy(s->ansiName, s->login.name, strnlen(s->login.name, sizeof s->ansiName - 1));
    if (created) fprintf(stderr, "lobby server: account %u created\n", unsigned(account.id));
    // Built after the account and wireName are filled in, since SessionDetail reads both.
    UserDetail detail = SessionDetail(s);
    SendTo(s, KIND_LOGIN, CODE_ACCEPTED, &detail, sizeof detail);
    // The others learn of the newcomer; the newcomer gets everyone, itself included, and the
    // rooms.
    SendUserEntry(server, KIND_USER_JOINED, s);
    // Set between the broadcast and the list: any earlier and the newcomer would be sent its own
    // joining notice, any later and it would be missing from its own list.
    s->loggedIn = true;
    std::vector<UserSummary> users;
    for (auto& other : server->sessions)
        if (other->loggedIn) users.push_back(SessionSummary(other.get(), true));
    SendTo(s, KIND_USER_LIST, CODE_NONE, users.data(), uint32_t(users.size() * sizeof(UserSummary)));
    std::vector<uint8_t> rooms;
    for (const Room& r : server->rooms) {
        const uint8_t* summary = reinterpret_cast<const uint8_t*>(&r.data);
        // Only the first kRoomSummarySize bytes of each room's data go into the list, packed one
        // after another.
        rooms.insert(rooms.end(), summary, summary + kRoomSummarySize);
    }
    if (!rooms.empty()) SendTo(s, KIND_ROOM_LIST, CODE_NONE, rooms.data(), uint32_t(rooms.size()));
}

void HandleFrame(Server* server, Session* s, const ClientFrame& f) {
    int32_t size = ClientPayloadSize(f.kind);
    if (size < 0) return; // a kind clients do not send: ignored
    // A known kind with the wrong payload size closes the session, while an unknown kind is merely
    // ignored.
    if (f.payload.size() != size_t(size)) {
        s->closing = true;
        return;
    }
    if (f.kind == KIND_KEEP_ALIVE) return;
    // Handled ahead of the loggedIn test, because a login comes from a session that does not have
    // the flag yet.
    if (f.kind == KIND_LOGIN) {
        OnLogin(server, s, f);
        return;
    }
    if (!s->loggedIn) return;
    uint32_t word = 0;
    // The four kinds named here carry payloads that their own handlers decode. Any other payload
    // of 4 bytes or more is read as one word, and a failed decode closes the session. Kinds with a
    // smaller payload leave word at 0.
    if (size >= 4 && f.kind != KIND_ROOM_CREATE && f.kind != KIND_ROOM_CHANGE && f.kind != KIND_CHAT &&
        f.kind != KIND_ROOM_PASSWORD && !DecodeWord(f.payload.data(), f.payload.size(), f.kind, &word)) {
        s->closing = true;
        return;
    }
    switch (f.kind) {
    case KIND_ROOM_CREATE:
        OnRoomCreate(server, s, f);
        break;
    case KIND_ROOM_CLOSE:
        OnRoomClose(server, s);
        break;
    case KIND_ROOM_CHANGE:
        OnRoomChange(server, s, f);
        break;
    case KIND_ROOM_JOIN:
        OnRoomJoin(server, s, word);
        break;
    case KIND_ROOM_PASSWORD:
        OnRoomPassword(server, s, f);
        break;
    case KIND_ROOM_LEAVE:
        OnRoomLeave(server, s);
        break;
    case KIND_BATTLE_FLAG:
        OnBattleFlag(server, s, word);
        break;
    case KIND_ROOM_DETAILS:
        OnRoomDetails(server, s, word);
        break;
    case KIND_KICK:
        OnKick(server, s, word);
        break;
    case KIND_USER_DETAILS:
        OnUserDetails(server, s, word);
        break;
    case KIND_RESULT:
        OnResult(server, s, word);
        break;
    case KIND_CHAT:
        OnChat(server, s, f);
        break;
    case KIND_LINE_TEST:
        OnLineTest(server, s, word);
        break;
    default:
        break;
    }
}

void EndSession(Server* server, Session* s) {
    // A session that did not log in leaves without notice, and a second call for the same session
    // does nothing.
    if (!s->loggedIn) return;
    if (Room* room = s->roomId ? FindRoom(server, s->roomId) : nullptr) {
        // A host takes the whole room down with it; an ordinary member is only removed from it.
        if (HostsRoom(*room, s->account.id))
            CloseRoom(server, room->data.id);
        else
            RemoveMember(server, room, s->account.id, KIND_ROOM_LEAVE, nullptr);
    }
    // Cleared before the broadcast, so the notice goes to the others and not to the session that
    // is leaving.
    s->loggedIn = false;
    uint32_t id = s->account.id;
    uint8_t bytes[4];
    PutWord(bytes, id);
    SendToAll(server, KIND_USER_GONE, bytes, 4);
}

} // namespace lobbysrv
