// The class library's random generator (xorshift128) and the program-wide one.
#pragma once

#include <cstdint>

class CRandom {
  public:
    uint32_t x = 123456789, y = 362436069, z = 521288629, w = 88675123;

    virtual ~CRandom() = default;
    uint32_t Next();
};

// The next value of the program-wide generator (never reseeded).
uint32_t NextGlobalRandom();
