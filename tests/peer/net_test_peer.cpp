// A network battle peer in a process of its own, for the network tests: it runs the game's
// session and battle mode, takes commands line by line on stdin and reports on stdout what its
// mode sees, so a test can play against it over loopback and kill it mid-battle.
//
// Commands: host ADDRESS PORT NAME | join ADDRESS HOST PORT NAME | state N | fighters |
// chat TEXT | input BUTTONS (hex) | play | status | quit. After play every pass sends what the
// battle's passes send (the host its snapshots in the battle states, a client its pad in the
// battle) and watches the peers as the scene does. Reports: ready, failed, slot N,
// state N SUB, players N, peers N, fighters N (once they are in place), chat NAME: TEXT,
// input SLOT BUTTONS (hex), world FIGHTER CALL, status STATE SUB PLAYERS PEERS.
#include "fighter/chara.h"
#include "net/net_battle_frame.h"
#include "net/net_battle_senders.h"
#include "net/net_lock.h"
#include "net/net_scene.h"
#include "net/net_snapshots.h"
#include "net/text_entry_line.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_mode_fixture.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {
NetModePeer peer;
std::vector<FighterPtr> fighters;
bool playing = false;

void Say(const std::string& line) {
    printf("%s\n", line.c_str());
    fflush(stdout);
}

// What was last reported, so that only changes are said.
struct Seen {
    int slot = -1, state = -1, subState = -1, players = -1, peers = -1;
    size_t chats = 0, calls = 0;
} seen;

std::string FighterName(const CChara* f) {
    for (size_t i = 0; i < fighters.size(); ++i)
        if (fighters[i].get() == f) return "f" + std::to_string(i);
    return "-";
}

void Report() {
    CNetBattleMode& m = peer.mode;
    if (!m.tableLock) return;
    const int slot = peer.OwnSlot();
    if (slot != seen.slot) Say("slot " + std::to_string(seen.slot = slot));
    const int state = GetNetModeState(&m), sub = GetNetModeSubState(&m);
    if (state != seen.state || sub != seen.subState) {
        seen.state = state;
        seen.subState = sub;
        Say("state " + std::to_string(state) + " " + std::to_string(sub));
    }
    const int players = peer.Table().playerCount;
    if (players != seen.players) Say("players " + std::to_string(seen.players = players));
    const int peers = peer.ReadyPeers();
    if (peers != seen.peers) Say("peers " + std::to_string(seen.peers = peers));
    {
        NetLockHeld held(m.tableLock);
        if (m.chatCount > seen.chats || (m.chatCount == NET_CHAT_LINES && seen.chats == NET_CHAT_LINES)) {
            if (m.chatCount > seen.chats)
                Say(std::string("chat ") + m.chatHistory[0].name + ": " + m.chatHistory[0].text);
            seen.chats = m.chatCount;
        }
    }
    // A host's pad words that came in enter their rows, as each pass of the battle takes them.
    if (m.isHost && state >= NET_STATE_INTRO && state <= NET_STATE_AFTER_BATTLE) NetTakeInputRows(&m, 0);
    {
        NetLockHeld held(m.inputLock);
        for (uint32_t s = 0; s < NET_SLOTS; ++s)
            if (m.inputFresh[s]) {
                char line[32];
                snprintf(line, sizeof line, "input %u %04x", s, m.inputRows[s].held);
                Say(line);
                m.inputFresh[s] = 0; // used, as the battle frame uses it
            }
    }
    const std::vector<NetWorldCall> calls = RecordedWorldCalls();
    for (; seen.calls < calls.size(); ++seen.calls)
        Say("world " + FighterName(calls[seen.calls].fighter) + " " + calls[seen.calls].what);
}

// One pass of the battle's traffic, then the scene's watch over the peers.
void Play() {
    CNetBattleMode& m = peer.mode;
    const uint8_t state = GetNetModeState(&m);
    if (m.isHost && state >= NET_STATE_INTRO && state <= NET_STATE_AFTER_BATTLE) {
        NetLockHeld held(m.tableLock);
        SendHostSnapshots(&m);
    }
    if (!m.isHost && state == NET_STATE_BATTLE) SendOwnInput(&m);
    NetWatchPeers(&m, state);
}

bool Run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "quit") return false;
    if (command == "host") {
        std::string address, name;
        unsigned port = 0;
        in >> address >> port >> name;
        Say(peer.Host(address.c_str(), uint16_t(port), name.c_str()) ? "ready" : "failed");
    } else if (command == "join") {
        std::string address, host, name;
        unsigned port = 0;
        in >> address >> host >> port >> name;
        Say(peer.Join(address.c_str(), host.c_str(), uint16_t(port), name.c_str()) ? "ready" : "failed");
    } else if (command == "state") {
        int state = 0;
        in >> state;
        SetNetModeState(&peer.mode, uint8_t(state), 0);
    } else if (command == "fighters") {
        NetLockHeld held(peer.mode.tableLock);
        for (uint32_t i = 0; i < NET_SLOTS; ++i) {
            fighters.push_back(NewFighter());
            fighters.back()->fighterBit = 1u << i;
            peer.mode.fighters[i] = fighters.back().get();
        }
        Say("fighters " + std::to_string(NET_SLOTS));
    } else if (command == "chat") {
        std::string text;
        std::getline(in >> std::ws, text);
        CTextEntryLine entry;
        entry.Init(TEXT_ENTRY_CAPACITY);
        for (char c : text)
            entry.InsertChar(uint8_t(c));
        SendChatLine(&peer.mode, &entry);
        entry.Destroy();
    } else if (command == "play") {
        playing = true;
    } else if (command == "status") {
        Say("status " + std::to_string(GetNetModeState(&peer.mode)) + " " +
            std::to_string(GetNetModeSubState(&peer.mode)) + " " + std::to_string(peer.Table().playerCount) +
            " " + std::to_string(peer.ReadyPeers()));
    } else if (command == "input") {
        unsigned buttons = 0;
        in >> std::hex >> buttons;
        const uint8_t slot = peer.OwnSlot();
        if (slot < NET_SLOTS) {
            NetLockHeld held(peer.mode.inputLock);
            peer.mode.inputRows[slot].held = uint16_t(buttons);
        }
        SendOwnInput(&peer.mode);
    }
    return true;
}
} // namespace

int main() {
    std::string pending;
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 5) > 0) {
            char chunk[512];
            const ssize_t n = read(0, chunk, sizeof chunk);
            if (n <= 0) break; // the test has gone
            pending.append(chunk, size_t(n));
            bool going = true;
            for (size_t end; going && (end = pending.find('\n')) != std::string::npos;) {
                going = Run(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
            if (!going) break;
        }
        if (playing && peer.mode.tableLock) Play();
        // As the scene does at the end of every update.
        if (peer.session.flags) peer.session.FlushBroadcast();
        Report();
    }
    peer.Stop();
    {
        NetLockHeld held(peer.mode.tableLock);
        for (CChara*& f : peer.mode.fighters)
            f = nullptr;
    }
    fighters.clear();
    return 0;
}
