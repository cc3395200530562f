// The .efc reader: records of a size by version, each read field by field into a whole
// record whose fields beyond the stored size stay zero.
#include "battle/effect_file.h"
#include "battle/particles.h"
#include "platform/formats/byte_order.h"

#include <cstring>
#include <new>

namespace {
// A reader over one stored record: fields beyond its size read as zero.
struct RecordReader {
    const uint8_t* p;
    uint32_t size;
    // Every other read goes through this check, so a short record from an older version needs no
    // special case in the functions below.
    uint32_t U8(uint32_t at) const { return at < size ? p[at] : 0; }
    // The n bytes at `at`, each beyond the record's size a zero.
    void Field(uint32_t at, uint8_t* out, uint32_t n) const {
        for (uint32_t i = 0; i < n; ++i)
            out[i] = uint8_t(U8(at + i));
    }
    // Goes through a byte copy, so the offset needs no alignment and a value cut by the record's
    // end keeps its stored low bytes with zeros above them.
    uint32_t U16(uint32_t at) const {
        uint8_t b[2];
        Field(at, b, 2);
        return GetLe16(b);
    }
    uint32_t U32(uint32_t at) const {
        uint8_t b[4];
        Field(at, b, 4);
        return GetLe32(b);
    }
    float F32(uint32_t at) const {
        uint8_t b[4];
        Field(at, b, 4);
        return GetLeF32(b);
    }
    CkldVector3 Vec(uint32_t at) const { return CkldVector3::Make(F32(at), F32(at + 4), F32(at + 8)); }
    void Name(uint32_t at, char* out) const {
        for (uint32_t i = 0; i < EFC_NAME_SIZE; ++i)
            out[i] = char(U8(at + i));
        // The last byte is forced to zero, so a name that fills all 260 bytes loses its final
        // character but is still terminated.
        out[EFC_NAME_SIZE - 1] = 0;
    }
};

// The offsets are those of the largest record, 420 bytes. In a 356-byte record everything from
// segments on reads as zero, and a 416-byte one still lacks resourceId. The four bytes at 304 and
// at 352 are passed over; keys and frames stay null from the array's zero initialisation until
// ReadBody fills them.
void ReadEmitter(const RecordReader& r, tag_KLDEFCEMITTER* e) {
    r.Name(0, e->file);
    e->kind = uint8_t(r.U8(261));
    e->flags = uint8_t(r.U8(262));
    e->queue = r.U32(264);
    e->billboard = r.U32(268);
    e->blendMode = r.U32(272);
    e->start = r.F32(276);
    e->end = r.F32(280);
    e->radius = r.F32(284);
    e->centre = r.Vec(288);
    e->keyCount = r.U32(300);
    e->particleFlag = r.U32(308);
    e->particleCount = uint16_t(r.U16(312));
    e->spawnMin = r.F32(316);
    e->spawnMax = r.F32(320);
    e->planar = r.U32(324);
    e->motion = uint8_t(r.U8(328));
    e->speed = r.F32(332);
    e->spinRate = r.F32(336);
    e->acceleration = r.F32(340);
    e->frameListFlag = r.U32(344);
    e->frameCount = uint8_t(r.U8(348));
    e->segments = uint8_t(r.U8(356));
    e->trailScale = r.F32(360);
    e->trailAlpha = r.F32(364);
    e->trailInterval = r.F32(368);
    e->pathEnd = r.Vec(372);
    e->jitter = r.Vec(384);
    e->bendAmplitude = r.F32(396);
    e->bendPoint = r.Vec(400);
    e->ribbonCount = uint8_t(r.U8(412));
    e->pathMode = uint8_t(r.U8(413));
    e->resourceId = uint16_t(r.U16(416));
    // The shared ribbon buffers hold 6 ribbons of 48 segments.
    if (e->flags & EFC_PATH) {
        // Only path emitters are capped, since they fill the fixed ribbon buffers; a stored count
        // of 60 becomes 48. Other emitters keep their count as stored.
        if (e->segments > EFC_MAX_SEGMENTS) e->segments = EFC_MAX_SEGMENTS;
        if (e->ribbonCount > EFC_MAX_RIBBONS) e->ribbonCount = EFC_MAX_RIBBONS;
    }
}

// A 276-byte record ends before startVolume, so all three volume fields read as zero, and a
// 288-byte one ends before soundId.
void ReadSound(const RecordReader& r, tag_KLDEFCSOUND* s) {
    r.Name(0, s->file);
    s->start = r.F32(264);
    s->playFlags = r.U32(268);
    s->stop = r.F32(272);
    s->startVolume = int32_t(r.U32(276));
    s->fade = int32_t(r.U32(280));
    s->volume = int32_t(r.U32(284));
    s->soundId = uint16_t(r.U16(288));
}

void ReadKey(const RecordReader& r, tag_KLDEFCKEY* k) {
    k->time = r.F32(0);
    k->position = r.Vec(4);
    k->rotation = r.Vec(16);
    k->scale = r.Vec(28);
    k->alpha = uint8_t(r.U8(40));
    k->red = uint8_t(r.U8(41));
    k->green = uint8_t(r.U8(42));
    k->blue = uint8_t(r.U8(43));
    for (uint32_t i = 0; i < 8; ++i)
        k->textureMap[i] = uint8_t(r.U8(44 + i));
    // A 52-byte key ends right here, so both offsets become zero for versions up to 1.03.
    k->offsetU = r.F32(52);
    k->offsetV = r.F32(56);
}

// Hands out the file's bytes in order; every request is checked against what is left.
struct FileCursor {
    const uint8_t* p;
    size_t left;
    // The size is 64 bits wide so that a 32-bit count times a record size cannot wrap before the
    // check. A refused request leaves the cursor where it was.
    const uint8_t* Take(uint64_t n) {
        if (n > left) return nullptr;
        const uint8_t* at = p;
        p += n;
        left -= size_t(n);
        return at;
    }
};

// The file is laid out as two count bytes, all emitter records, all sound records, the keys of
// each emitter in turn, then the frame lists in turn. The loops must keep that order because the
// cursor only moves forward. With the version in front, a 1.09 file of one emitter with two keys
// and no sounds or frames takes 4 + 2 + 420 + 120 = 546 bytes. On false the data may be half
// filled, and the caller frees it.
bool ReadBody(FileCursor& c, const EfcRecordSizes& sizes, CEffectData* d) {
    const uint8_t* counts = c.Take(2);
    if (!counts) return false;
    d->emitterCount = counts[0];
    d->soundCount = counts[1];
    if (d->emitterCount) {
        // The trailing parentheses zero the array, so the key and frame pointers are null and can
        // be deleted if a later read fails.
        d->emitters = new (std::nothrow) tag_KLDEFCEMITTER[d->emitterCount]();
        if (!d->emitters) return false;
    }
    if (d->soundCount) {
        d->sounds = new (std::nothrow) tag_KLDEFCSOUND[d->soundCount]();
        if (!d->sounds) return false;
    }
    for (uint32_t i = 0; i < d->emitterCount; ++i) {
        const uint8_t* at = c.Take(sizes.emitter);
        if (!at) return false;
        ReadEmitter(RecordReader{at, sizes.emitter}, &d->emitters[i]);
    }
    for (uint32_t i = 0; i < d->soundCount; ++i) {
        const uint8_t* at = c.Take(sizes.sound);
        if (!at) return false;
        ReadSound(RecordReader{at, sizes.sound}, &d->sounds[i]);
    }
    for (uint32_t i = 0; i < d->emitterCount; ++i) {
        tag_KLDEFCEMITTER* e = &d->emitters[i];
        uint32_t count = e->keyCount;
        // The count stays zero until its array exists, so a failure in between never leaves a
        // count without keys.
        e->keyCount = 0;
        if (count == 0) {
            // An emitter stored without keys gets one at time 0 and takes no bytes from the file
            // here.
            InsertDefaultKey(0.0f, e);
            continue;
        }
        // The count is checked against the file before anything is allocated.
        const uint8_t* at = c.Take(uint64_t(count) * sizes.key);
        if (!at) return false;
        e->keys = new (std::nothrow) tag_KLDEFCKEY[count]();
        if (!e->keys) return false;
        e->keyCount = count;
        for (uint32_t k = 0; k < count; ++k)
            ReadKey(RecordReader{at + size_t(k) * sizes.key, sizes.key}, &e->keys[k]);
    }
    for (uint32_t i = 0; i < d->emitterCount; ++i) {
        tag_KLDEFCEMITTER* e = &d->emitters[i];
        // Only a texture emitter with its list flag set has frames in the file. For the others the
        // stored count is dropped and the cursor must not move, or every later list would be read
        // from the wrong place.
        if (e->kind != EFC_KIND_TEXTURE || e->frameListFlag == 0) {
            e->frameCount = 0;
            continue;
        }
        uint8_t count = e->frameCount;
        e->frameCount = 0;
        if (count == 0) continue;
        const uint8_t* at = c.Take(uint64_t(count) * EFC_FRAME_BYTES);
        if (!at) return false;
        e->frames = new (std::nothrow) tag_KLDEFCFRAME[count]();
        if (!e->frames) return false;
        e->frameCount = count;
        for (uint32_t f = 0; f < count; ++f) {
            RecordReader r{at + size_t(f) * EFC_FRAME_BYTES, EFC_FRAME_BYTES};
            e->frames[f] =
                tag_KLDEFCFRAME{int32_t(r.U32(0)), int32_t(r.U32(4)), int32_t(r.U32(8)), int32_t(r.U32(12))};
        }
    }
    return true;
}
} // namespace

bool GetEfcRecordSizes(float version, EfcRecordSizes* out) {
    // Compared as floats with float constants, so 1.02f and 1.09f themselves are taken.
    if (!(version >= 1.02f && version <= 1.09f)) return false;
    // Each test relies on the ones before it having failed: 1.05 passes over the first branch and
    // takes the second, giving 372, 276 and 60 bytes.
    if (version <= 1.03f)
        *out = EfcRecordSizes{356, 276, EFC_KEY_BYTES_OLD};
    else if (version <= 1.06f)
        *out = EfcRecordSizes{372, 276, EFC_KEY_BYTES};
    else if (version <= 1.07f)
        *out = EfcRecordSizes{372, 288, EFC_KEY_BYTES};
    else if (version <= 1.08f)
        *out = EfcRecordSizes{416, 288, EFC_KEY_BYTES};
    else
        *out = EfcRecordSizes{420, 292, EFC_KEY_BYTES};
    return true;
}

// The data must come in empty because its pointers are overwritten without being freed. Bytes left
// over after the last frame list are ignored.
int ParseEffectData(const uint8_t* bytes, size_t size, CEffectData* data) {
    if (!bytes || !data) return 0;
    FileCursor c{bytes, size};
    const uint8_t* v = c.Take(4);
    if (!v) return 0;
    float version = RecordReader{v, 4}.F32(0);
    EfcRecordSizes sizes;
    if (!GetEfcRecordSizes(version, &sizes)) return 0;
    data->version = version;
    if (!ReadBody(c, sizes, data)) {
        // Releases whatever ReadBody had allocated before it stopped.
        FreeEffectData(data);
        return 0;
    }
    return 1;
}

// Also copes with a half-read definition: a count may be set while its array is null, which the
// loop condition checks. Keys are released with delete[], so anything that fills them must
// allocate with new[]. Instances still pointing at this data have to be ended first, as their
// Destroy reads its counts.
void FreeEffectData(CEffectData* data) {
    if (!data) return;
    for (uint32_t i = 0; data->emitters && i < data->emitterCount; ++i) {
        delete[] data->emitters[i].keys;
        delete[] data->emitters[i].frames;
    }
    delete[] data->emitters;
    delete[] data->sounds;
    *data = CEffectData{};
}
