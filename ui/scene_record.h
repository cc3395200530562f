// The byte records of scene files: a reader that takes exactly what it is asked for from a
// file or a memory image (and knows how much is left), and a writer that builds records in
// memory. Values are little-endian.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct tag_KLDMEMORYSTREAM;

class CSceneReader {
  public:
    explicit CSceneReader(FILE* file);
    explicit CSceneReader(tag_KLDMEMORYSTREAM* stream);

    // Each reads all n bytes or fails (a short read is a damaged file).
    bool Bytes(void* destination, uint64_t n);
    bool Skip(uint64_t n);
    bool U32(uint32_t* value);
    bool F32(float* value);
    bool Floats(float* values, int count);
    uint64_t Remaining() const { return remaining; }

  private:
    FILE* file = nullptr;
    tag_KLDMEMORYSTREAM* stream = nullptr;
    uint64_t remaining = 0;
};

class CSceneWriter {
  public:
    std::vector<uint8_t> bytes;

    void Bytes(const void* data, size_t n);
    void U8(uint8_t value) { bytes.push_back(value); }
    void U32(uint32_t value);
    void F32(float value);
    void Floats(const float* values, int count);
    // Writes everything to the file; false when it cannot.
    bool WriteTo(FILE* file) const;
};
