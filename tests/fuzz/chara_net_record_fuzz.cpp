// State and delta records from a hostile peer, applied to a fighter's copy: each is applied or
// refused whole, and the copy never takes a non-finite place or an unknown state.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
// Made once: the copy of a character with a model, three other fighters as possible targets.
struct Copies {
    FighterKit kit;
    CChara* fighters[4];
    Copies() {
        kit.Load(FighterKit::Chara());
        for (uint32_t i = 0; i < 4; ++i)
            fighters[i] = kit.Fighter(1u << i);
    }
};

bool Finite(const CkldVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Copies copies;
    CChara* f = copies.fighters[0];
    // The input is a run of (state record, delta record) pairs.
    const size_t pair = CHARA_NET_STATE_BYTES + CHARA_NET_DELTA_BYTES;
    for (size_t at = 0; at + pair <= size; at += pair) {
        tag_KLDCHARANETSTATE s;
        tag_KLDCHARANETDELTA d;
        memcpy(s.bytes, data + at, sizeof s.bytes);
        memcpy(d.bytes, data + at + sizeof s.bytes, sizeof d.bytes);
        f->ApplyNetState(&s, copies.fighters);
        f->ApplyNetDelta(&d);
        f->UpdateAnimRate();
        if (!Finite(f->position) || !std::isfinite(f->motionTime) || f->reactionType > 16) __builtin_trap();
        const uint8_t st = f->state;
        if (!(st <= 6 || (st >= 10 && st <= 19) || (st >= 21 && st <= 26))) __builtin_trap();
        // The host's side packs whatever the copy now holds.
        tag_KLDCHARANETDELTA last{};
        f->PackNetState(&s, &last, nullptr, nullptr, nullptr, 0);
    }
    return 0;
}
