// The two records that carry one fighter's state from the host to the other peers: the full
// state of every snapshot and the battle values sent when they change. Both are byte images
// (little-endian, fields unaligned), packed and read field by field.
#pragma once

#include <cstdint>

enum {
    CHARA_NET_STATE_BYTES = 25,
    CHARA_NET_DELTA_BYTES = 21,
    // The camera view that the stage writes beside the state record.
    CHARA_NET_VIEW_BYTES = 25,
};

struct tag_KLDCHARANETSTATE {
    uint8_t bytes[CHARA_NET_STATE_BYTES];
};

struct tag_KLDCHARANETDELTA {
    uint8_t bytes[CHARA_NET_DELTA_BYTES];
};

static_assert(sizeof(tag_KLDCHARANETSTATE) == CHARA_NET_STATE_BYTES);
static_assert(sizeof(tag_KLDCHARANETDELTA) == CHARA_NET_DELTA_BYTES);
