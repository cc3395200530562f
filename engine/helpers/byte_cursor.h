// Little-endian fields read one after another from bytes whose size the caller has checked.
#pragma once

#include "engine/math/vector.h"
#include "platform/formats/byte_order.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct CByteCursor {
    const uint8_t* p;
    const uint8_t* end;

    // At least n bytes are left.
    bool Has(size_t n) const { return size_t(end - p) >= n; }
    uint8_t U8() { return *p++; }
    uint16_t U16() {
        uint16_t v = GetLe16(p);
        p += 2;
        return v;
    }
    uint32_t U32() {
        uint32_t v = GetLe32(p);
        p += 4;
        return v;
    }
    float F32() {
        float f = GetLeF32(p);
        p += 4;
        return f;
    }
    CkldVector3 Vec() {
        float x = F32(), y = F32();
        return CkldVector3::Make(x, y, F32());
    }
    void Skip(size_t n) { p += n; }
};
