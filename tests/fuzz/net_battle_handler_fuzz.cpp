// The network battle's handler fed arbitrary messages, on a host or a client, from its host
// record or another peer, in any scene state: nothing may crash, overrun or hang, and nothing
// a message leaves behind may put the mode's records out of their ranges.
#include "fighter/chara.h"
#include "net/net_frame.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_mode_fixture.h"

#include <cstddef>
#include <cstdint>

namespace {
struct Feed {
    NetModeBench* bench;
    CNetPeer* from;
};

bool Deliver(void* context, uint16_t kind, const uint8_t* payload, int32_t size) {
    Feed* f = static_cast<Feed*>(context);
    f->bench->Deliver(*f->from, kind,
                      payload ? std::string(reinterpret_cast<const char*>(payload), size_t(size)) : "");
    return true;
}

void Check(const CNetBattleMode& m) {
    if (m.state > NET_STATE_FAILURE || m.chatCount > NET_CHAT_LINES || m.table.playerCount > NET_SLOTS)
        __builtin_trap();
    for (const NetPlayerRow& r : m.table.rows)
        if (r.state > NET_ROW_COMPUTER || r.team > 3 || r.characterCount > 16 ||
            r.name[NET_NAME_SIZE - 1] != 0)
            __builtin_trap();
    for (const NetChatLine& c : m.chatHistory)
        if (c.text[NET_CHAT_TEXT - 1] != 0 || c.name[NET_NAME_SIZE - 1] != 0) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 8192) return 0;
    ClearRecordedWorldCalls();
    NetModeBench bench(data[0] & 1, uint8_t(data[1] % (NET_STATE_FAILURE + 1)));
    // Fighters in three slots, the first with bits and a child, so that every event has
    // something to find.
    FighterPtr fighters[3] = {NewFighter(), NewFighter(), NewFighter()};
    FighterPtr child = NewFighter();
    fighters[1]->bitCount = 2;
    fighters[1]->weaponCount = 1;
    child->bitCount = 1;
    fighters[1]->children[0] = child.get();
    for (int i = 0; i < 3; ++i) {
        fighters[i]->fighterBit = 1u << i;
        bench.mode.fighters[i] = fighters[i].get();
        bench.mode.table.rows[i].state = i == 0 ? NET_ROW_OWN : NET_ROW_REMOTE;
        bench.mode.table.rows[i].team = uint8_t(i);
        bench.mode.table.rows[i].damageLevel = 5;
    }
    bench.mode.slotPeerIndex[1] = bench.client.index;
    bench.mode.ownSlot = bench.mode.isHost ? 0 : 2;
    Feed feed{&bench, (data[0] & 2) ? &bench.host : &bench.client};
    ScanNetFrames(data + 2, int32_t(size - 2), nullptr, Deliver, &feed);
    Check(bench.mode);
    fighters[1]->children[0] = nullptr;
    return 0;
}
