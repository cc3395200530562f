// Every decoder of the network battle's payloads reads arbitrary bytes; what one accepts must
// write back to bytes it accepts again with the same values.
#include "net/net_event_messages.h"
#include "net/net_messages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {
// Decodes, encodes, decodes and encodes again, then compares the two encodings. The input itself
// is not compared, so a decoder may normalise bytes it accepts; what must hold is that one pass
// through the encoder reaches a form that no longer changes. A payload the decoder refuses ends
// the check quietly.
template <typename T, typename Dec, typename Enc>
void RoundTrip(const uint8_t* p, int32_t n, Dec decode, Enc encode) {
    T first{};
    if (!decode(p, n, &first)) return;
    // Both buffers hold more than the largest claimed size, 260, and start as zeros, so a byte the
    // encoder leaves unwritten reads as 0 in both and cannot differ by chance.
    uint8_t again[300] = {};
    encode(first, again);
    T second{};
    // The encoding is read back at the same n as the input, so an encoder whose output is not
    // acceptable at that size traps here.
    if (!decode(again, n, &second)) __builtin_trap();
    uint8_t third[300] = {};
    encode(second, third);
    if (memcmp(again, third, size_t(n)) != 0) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1024) return 0;
    // The first byte picks the size to claim, so that exact sizes come up often.
    static const int32_t sizes[] = {1, 2, 3, 4, 6, 12, 16, 21, 24, 27, 28, 29, 32, 43, 94, 129, 135, 260};
    // With 18 sizes, a first byte of 20 gives 20 % 18 = 2 and claims 3 bytes.
    int32_t claimed = sizes[data[0] % (sizeof sizes / sizeof sizes[0])];
    const uint8_t* p = data + 1;
    // The check above keeps size at 1 or more, so size - 1 cannot wrap. A claim of 260 needs an
    // input of at least 261 bytes.
    if (size_t(claimed) > size - 1) return 0;
    int32_t n = claimed;
    RoundTrip<NetChatLine>(p, n, DecodeNetChatLine,
                           [](const NetChatLine& m, uint8_t* o) { EncodeNetChatLine(m, o); });
    RoundTrip<NetChatMacro>(p, n, DecodeNetChatMacro,
                            [](const NetChatMacro& m, uint8_t* o) { EncodeNetChatMacro(m, o); });
    RoundTrip<NetVersion>(p, n, DecodeNetVersion,
                          [](const NetVersion& m, uint8_t* o) { EncodeNetVersion(m, o); });
    RoundTrip<NetPlayerTable>(p, n, DecodeNetPlayerTable,
                              [](const NetPlayerTable& m, uint8_t* o) { EncodeNetPlayerTable(m, o); });
    RoundTrip<NetSceneState>(p, n, DecodeNetSceneState,
                             [](const NetSceneState& m, uint8_t* o) { EncodeNetSceneState(m, o); });
    RoundTrip<NetPlayerRowUpdate>(
        p, n, DecodeNetPlayerRowUpdate,
        [](const NetPlayerRowUpdate& m, uint8_t* o) { EncodeNetPlayerRowUpdate(m, o); });
    RoundTrip<NetPadInput>(p, n, DecodeNetPadInput,
                           [](const NetPadInput& m, uint8_t* o) { EncodeNetPadInput(m, o); });
    // Snapshots meet a stricter rule than RoundTrip: the encoding must equal the input byte for
    // byte. The encoder is not given the kind, so the decoded snapshot has to carry whatever tells
    // the two forms apart. The returned length is compared first, so memcmp runs only when it
    // equals n.
    for (uint32_t kind : {NET_MSG_SNAPSHOT, NET_MSG_SNAPSHOT_CLOCK}) {
        NetSnapshot s;
        if (DecodeNetSnapshot(kind, p, n, &s)) {
            uint8_t again[135];
            if (EncodeNetSnapshot(s, again) != n || memcmp(again, p, size_t(n)) != 0) __builtin_trap();
        }
    }
    // Each kind from 0 to 29 is tried on the same bytes, so kinds meet sizes that do not belong to
    // them. The results are ignored: only a crash or a bad access counts here.
    for (uint32_t kind = 0; kind < 30; ++kind) {
        uint8_t slot;
        DecodeNetSlotByte(kind, p, n, &slot);
        NetVoiceEvent v;
        DecodeNetVoiceEvent(kind, p, n, &v);
        uint16_t serial;
        DecodeNetShotSerial(kind, p, n, &serial);
    }
    NetTeamLives lives;
    DecodeNetTeamLives(p, n, &lives);
    uint8_t delta[NET_DELTA_SIZE];
    DecodeNetDelta(p, n, delta);
    NetSoundEvent sound;
    // An accepted sound event must be one the encoder also accepts; the bytes written are not
    // compared.
    if (DecodeNetSoundEvent(p, n, &sound)) {
        uint8_t again[12];
        if (!EncodeNetSoundEvent(sound, again)) __builtin_trap();
    }
    RoundTrip<NetEffectSpawnEvent>(
        p, n, DecodeNetEffectSpawnEvent,
        [](const NetEffectSpawnEvent& m, uint8_t* o) { EncodeNetEffectSpawnEvent(m, o); });
    RoundTrip<NetEffectReleaseEvent>(
        p, n, DecodeNetEffectReleaseEvent,
        [](const NetEffectReleaseEvent& m, uint8_t* o) { EncodeNetEffectReleaseEvent(m, o); });
    RoundTrip<NetShotCreateEvent>(
        p, n, DecodeNetShotCreateEvent,
        [](const NetShotCreateEvent& m, uint8_t* o) { EncodeNetShotCreateEvent(m, o); });
    RoundTrip<NetModelChangeEvent>(
        p, n, DecodeNetModelChangeEvent,
        [](const NetModelChangeEvent& m, uint8_t* o) { EncodeNetModelChangeEvent(m, o); });
    RoundTrip<NetBitStateEvent>(p, n, DecodeNetBitStateEvent,
                                [](const NetBitStateEvent& m, uint8_t* o) { EncodeNetBitStateEvent(m, o); });
    RoundTrip<NetWeaponAnimationEvent>(
        p, n, DecodeNetWeaponAnimationEvent,
        [](const NetWeaponAnimationEvent& m, uint8_t* o) { EncodeNetWeaponAnimationEvent(m, o); });
    RoundTrip<NetSpawnPartnerEvent>(
        p, n, DecodeNetSpawnPartnerEvent,
        [](const NetSpawnPartnerEvent& m, uint8_t* o) { EncodeNetSpawnPartnerEvent(m, o); });
    RoundTrip<NetChildStateEvent>(
        p, n, DecodeNetChildStateEvent,
        [](const NetChildStateEvent& m, uint8_t* o) { EncodeNetChildStateEvent(m, o); });
    return 0;
}
