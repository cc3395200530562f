/*
 * Reads and writes scene records as little-endian values. The reader measures what is left of its
 * file or memory stream when constructed, and its typed reads all go through Bytes, which checks
 * that budget before touching the source. The writer mirrors them, collecting bytes in a vector
 * until WriteTo sends them out in one call.
 */
#include "ui/scene_record.h"
#include "platform/formats/byte_order.h"

#include "ui/memory_stream.h"

#include <cstring>

// The size is found by seeking to the end and back to the starting position. If any step fails,
// remaining stays 0 and later reads of data are refused.
CSceneReader::CSceneReader(FILE* f) : file(f) {
    if (!f) return;
    long at = ftell(f);
    if (at < 0 || fseek(f, 0, SEEK_END) != 0) return;
    long end = ftell(f);
    if (fseek(f, at, SEEK_SET) != 0 || end < at) return;
    remaining = uint64_t(end - at);
}

CSceneReader::CSceneReader(tag_KLDMEMORYSTREAM* s) : stream(s) {
    if (s && s->data && s->position < s->size) remaining = s->size - s->position;
}

bool CSceneReader::Bytes(void* destination, uint64_t n) {
    if (n > remaining) return false;
    if (n == 0) return true;
    bool ok;
    if (file)
        ok = fread(destination, 1, size_t(n), file) == n;
    else
        ok = stream && ReadMemoryStream(stream, destination, 1, uint32_t(n)) == int32_t(n);
    // A failed read zeroes the budget, so no later read continues from an unknown position. A
    // request that was too large from the start consumes nothing and leaves it unchanged.
    remaining = ok ? remaining - n : 0;
    return ok;
}

bool CSceneReader::Skip(uint64_t n) {
    if (n > remaining) return false;
    bool ok = file ? fseek(file, long(n), SEEK_CUR) == 0 : (stream->position += uint32_t(n), true);
    remaining = ok ? remaining - n : 0;
    return ok;
}

bool CSceneReader::U32(uint32_t* value) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *value = GetLe32(b);
    return true;
}

bool CSceneReader::F32(float* value) {
    uint32_t bits;
    if (!U32(&bits)) return false;
    memcpy(value, &bits, 4);
    return true;
}

// Stops at the first failure, and values before it have already been stored.
bool CSceneReader::Floats(float* values, int count) {
    for (int i = 0; i < count; i++)
        if (!F32(values + i)) return false;
    return true;
}

void CSceneWriter::Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
}

void CSceneWriter::U32(uint32_t v) {
    uint8_t b[4];
    PutLe32(b, v);
    Bytes(b, 4);
}

void CSceneWriter::F32(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    U32(bits);
}

void CSceneWriter::Floats(const float* values, int count) {
    for (int i = 0; i < count; i++)
        F32(values[i]);
}

bool CSceneWriter::WriteTo(FILE* f) const {
    return f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}
