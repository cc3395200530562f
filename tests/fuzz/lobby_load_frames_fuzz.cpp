// The load tool's player reads whatever the server sends, cut anywhere: it queues no more than
// its login and one keep-alive answer a frame, and counts no more chat lines than whole ones
// could arrive.
#include "lobby_load_player.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte gives the chunk length, so that headers and payloads split everywhere.
    const size_t step = size_t(data[0] % 64) + 1;
    static const std::string prefix = "load", password = "load";
    LobbyLoadPlayer p;
    p.stage = LOAD_AWAITING_HELLO;
    snprintf(p.name, sizeof p.name, "load1");
    for (size_t at = 1; at < size; at += step) {
        const size_t n = at + step > size ? size - at : step;
        if (!LobbyLoadTake(&p, data + at, n, prefix, password, 0x0100007F)) break;
    }
    const size_t frames = size / 8 + 1;
    if (p.out.size() > 66 + 10 * frames) __builtin_trap();
    if (p.chatReceived > size / (8 + 281)) __builtin_trap();
    if (p.stage == LOAD_LOGGED_IN && p.loggedInUs == 0) __builtin_trap();
    return 0;
}
