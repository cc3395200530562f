// The C library's generator with the game's RAND_MAX 32767: a linear congruential
// generator keeping 15 bits of the high word.
#include "platform/sys/sys.h"

namespace {
uint32_t randState = 1;
}

void SysSrand(uint32_t seed) {
    randState = seed;
}

int SysRand() {
    randState = randState * 214013u + 2531011u;
    return int((randState >> 16) & 0x7FFF);
}
