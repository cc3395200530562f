// Big-endian fields read one after another from a document's bytes; every read checks what
// is left and a short read leaves the cursor failed.
#pragma once

#include "platform/formats/byte_order.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CPsdCursor {
  public:
    CPsdCursor(const uint8_t* data, size_t size) : p(data), end(data + size), start(data) {}

    size_t Position() const { return size_t(p - start); }
    size_t Left() const { return size_t(end - p); }
    bool AtEnd() const { return p >= end; }
    bool Has(uint64_t n) const { return n <= Left(); }
    // A cursor over the next n bytes (at most what is left), and this one moved past them.
    CPsdCursor Take(uint64_t n) {
        size_t k = Has(n) ? size_t(n) : Left();
        CPsdCursor sub(p, k);
        p += k;
        return sub;
    }
    bool Skip(uint64_t n) {
        if (!Has(n)) {
            p = end;
            return false;
        }
        p += n;
        return true;
    }
    // Moves to an offset from the start (at most the end).
    void Seek(uint64_t offset) {
        p = start + (offset < size_t(end - start) ? size_t(offset) : size_t(end - start));
    }
    bool Bytes(void* out, uint64_t n) {
        if (!Has(n)) return false;
        memcpy(out, p, size_t(n));
        p += n;
        return true;
    }
    bool U8(uint8_t* v) { return Bytes(v, 1); }
    bool U16(uint16_t* v) {
        uint8_t b[2];
        if (!Bytes(b, 2)) return false;
        *v = GetBe16(b);
        return true;
    }
    bool U32(uint32_t* v) {
        uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        *v = GetBe32(b);
        return true;
    }
    bool I32(int32_t* v) {
        uint32_t u;
        if (!U32(&u)) return false;
        *v = int32_t(u);
        return true;
    }
    const uint8_t* Here() const { return p; }

  private:
    const uint8_t* p;
    const uint8_t* end;
    const uint8_t* start;
};

constexpr uint32_t kPsdSignature = 0x38425053;           // "8BPS"
constexpr uint32_t kPsdBlockSignature = 0x3842494D;      // "8BIM"
constexpr uint32_t kPsdLargeBlockSignature = 0x38423634; // "8B64"
