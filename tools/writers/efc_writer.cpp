// Writes .efc files: whole records built at their offsets, then cut to the version's size.
#include "tools/writers/efc_writer.h"
#include "platform/formats/byte_order.h"

#include <cstring>

namespace {
// A zeroed buffer of fixed size with setters by offset. Fields left unset stay zero, and since Put
// replaces as many bytes as it inserts, later offsets do not move. The numeric setters do not grow
// the buffer, so the field has to lie inside it.
struct Record {
    std::string b;
    explicit Record(size_t n) : b(n, '\0') {}
    void Put(size_t at, const void* p, size_t n) { b.replace(at, n, static_cast<const char*>(p), n); }
    void U8(size_t at, uint8_t v) { b[at] = char(v); }
    void U16(size_t at, uint16_t v) { PutLe16(&b[at], v); }
    void U32(size_t at, uint32_t v) { PutLe32(&b[at], v); }
    void F32(size_t at, float f) { PutLeF32(&b[at], f); }
    void Vec(size_t at, const float* v) {
        for (int i = 0; i < 3; ++i)
            F32(at + 4 * i, v[i]);
    }
    // A shorter name leaves zeros behind it; one of 260 bytes or more fills the field without a
    // NUL.
    void Name(const std::string& s) { Put(0, s.data(), s.size() < 260 ? s.size() : 260); }
};

std::string EmitterRecord(const TestEfcEmitter& e, uint32_t size) {
    Record r(420);
    r.Name(e.file);
    r.U8(261, e.kind);
    r.U8(262, e.flags);
    r.U32(264, e.queue);
    r.U32(268, e.billboard);
    r.U32(272, e.blendMode);
    r.F32(276, e.start);
    r.F32(280, e.end);
    // The override changes only this number; MakeEfc still writes every key in the list.
    r.U32(300, e.keyCountField >= 0 ? uint32_t(e.keyCountField) : uint32_t(e.keys.size()));
    r.U32(308, e.particleFlag);
    r.U16(312, e.particleCount);
    r.F32(316, e.spawnMin);
    r.F32(320, e.spawnMax);
    r.U32(324, e.planar);
    r.U8(328, e.motion);
    r.F32(332, e.speed);
    r.F32(336, e.spinRate);
    r.F32(340, e.acceleration);
    r.U32(344, e.frameListFlag);
    // The list holds four values per frame, so 8 values are stored as a count of 2.
    r.U8(348, uint8_t(e.frames.size() / 4));
    r.U8(356, e.segments);
    r.F32(360, e.trailScale);
    r.F32(364, e.trailAlpha);
    r.F32(368, e.trailInterval);
    r.Vec(372, e.pathEnd);
    r.Vec(384, e.jitter);
    r.F32(396, e.bendAmplitude);
    r.Vec(400, e.bendPoint);
    r.U8(412, e.ribbonCount);
    r.U8(413, e.pathMode);
    r.U16(416, e.resourceId);
    // Cutting drops the fields a version lacks: 356 bytes end just before segments, 416 just
    // before resourceId.
    return r.b.substr(0, size);
}

std::string SoundRecord(const TestEfcSound& s, uint32_t size) {
    Record r(292);
    r.Name(s.file);
    r.F32(264, s.start);
    r.U32(268, s.playFlags);
    r.F32(272, s.stop);
    // The cast keeps the bits of a negative value, so -1 is stored as 0xFFFFFFFF.
    r.U32(276, uint32_t(s.startVolume));
    r.U32(280, uint32_t(s.fade));
    r.U32(284, uint32_t(s.volume));
    // At 276 bytes the record ends after stop, without the three volume fields; at 288 it has them
    // all.
    return r.b.substr(0, size);
}

std::string KeyRecord(const TestEfcKey& k, uint32_t size) {
    Record r(60);
    r.F32(0, k.time);
    r.Vec(4, k.position);
    r.Vec(16, k.rotation);
    r.Vec(28, k.scale);
    r.U8(40, k.alpha);
    r.U8(41, k.red);
    r.U8(42, k.green);
    r.U8(43, k.blue);
    r.Put(44, k.textureMap, 8);
    r.F32(52, k.uv[0]);
    r.F32(56, k.uv[1]);
    // A 52-byte key ends before the uv pair.
    return r.b.substr(0, size);
}
} // namespace

void EfcSizesFor(float v, uint32_t* emitter, uint32_t* sound, uint32_t* key) {
    // The limits are float literals because the version is a float: 1.03f then equals its limit
    // exactly, while a double literal could put it on the other side.
    if (v <= 1.03f) {
        *emitter = 356, *sound = 276, *key = 52;
    } else if (v <= 1.06f) {
        *emitter = 372, *sound = 276, *key = 60;
    } else if (v <= 1.07f) {
        *emitter = 372, *sound = 288, *key = 60;
    } else if (v <= 1.08f) {
        *emitter = 416, *sound = 288, *key = 60;
    } else {
        *emitter = 420, *sound = 292, *key = 60;
    }
}

std::string MakeEfc(const TestEfc& f) {
    uint32_t er, sr, kr;
    EfcSizesFor(f.version, &er, &sr, &kr);
    Record head(6);
    head.F32(0, f.version);
    head.U8(4, uint8_t(f.emitters.size()));
    head.U8(5, uint8_t(f.sounds.size()));
    std::string out = head.b;
    for (const TestEfcEmitter& e : f.emitters)
        out += EmitterRecord(e, er);
    for (const TestEfcSound& s : f.sounds)
        out += SoundRecord(s, sr);
    // Keys follow after all sounds, grouped in emitter order with nothing between the groups; only
    // the count in each emitter record tells where its keys end.
    for (const TestEfcEmitter& e : f.emitters)
        for (const TestEfcKey& k : e.keys)
            out += KeyRecord(k, kr);
    for (const TestEfcEmitter& e : f.emitters) {
        // The frame values go last, and only for emitters of kind 2 with the flag set. Other
        // emitters still store their frame count but add no values here.
        if (e.kind != 2 || !e.frameListFlag) continue;
        Record fr(e.frames.size() * 4);
        for (size_t i = 0; i < e.frames.size(); ++i)
            fr.U32(i * 4, uint32_t(e.frames[i]));
        out += fr.b;
    }
    return out;
}
