/*
 * Advances four shared words per draw, starting from the same seeds each run.
 */
#include "ui/random.h"

namespace {
CRandom globalRandom;
}

uint32_t CRandom::Next() {
    uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

uint32_t NextGlobalRandom() {
    return globalRandom.Next();
}
