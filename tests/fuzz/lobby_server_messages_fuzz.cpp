// The lobby server's decoders of client messages: any payload, checked against its layout,
// gives texts that end inside their fields and values in their ranges, or is refused.
#include "server_messages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace lobbysrv;

namespace {
// Runs one decoder per input, chosen by the first byte modulo 7, over the remaining bytes. A
// refused payload passes; an accepted one must have a zero within each text field checked here,
// and its limited values in range.
void MustEnd(const char* field, size_t size) {
    if (!memchr(field, 0, size)) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* p = data + 1;
    size_t n = size - 1;
    switch (data[0] % 7) {
    case 0: {
        LoginRequest l;
        if (DecodeLogin(p, n, &l)) {
            MustEnd(l.name, sizeof l.name);
            MustEnd(l.password, sizeof l.password);
            if (!l.name[0]) __builtin_trap();
        }
        break;
    }
    case 1:
    case 2: {
        RoomSettings s;
        // Create and change fill the same settings, so both must meet the same limits.
        if (data[0] % 7 == 1 ? DecodeRoomCreate(p, n, &s) : DecodeRoomChange(p, n, &s)) {
            MustEnd(s.name, sizeof s.name);
            MustEnd(s.comment, sizeof s.comment);
            MustEnd(s.password, sizeof s.password);
            if (s.memberLimit < 2 || s.memberLimit > kMaxMembers || s.condition >= kConditionCount)
                __builtin_trap();
        }
        break;
    }
    case 3: {
        RoomPassword rp;
        if (DecodeRoomPassword(p, n, &rp)) MustEnd(rp.password, sizeof rp.password);
        break;
    }
    case 4: {
        char text[256];
        if (DecodeChat(p, n, text)) MustEnd(text, sizeof text);
        break;
    }
    default: {
        static const uint16_t kinds[] = {1005, 1008, 1009, 1014, 1015, 1016, 1023, 1024};
        uint32_t v;
        // The quotient picks the kind independently of the remainder that chose this case: byte 40
        // gives 40 % 7 = 5, landing here, and 40 / 7 = 5, which is kind 1016.
        uint16_t kind = kinds[(data[0] / 7) % 8];
        // Only kinds 1008 and 1016 have a limit checked; for the others any decoded value passes.
        if (DecodeWord(p, n, kind, &v) && ((kind == 1008 && v > 1) || (kind == 1016 && v > 2)))
            __builtin_trap();
        break;
    }
    }
    return 0;
}
