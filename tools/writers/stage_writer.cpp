// Writes the stage file layout: header, objects, box, fog, light, start points.
#include "tools/writers/stage_writer.h"
#include "platform/formats/byte_order.h"

#include <cstring>

namespace {
struct Out {
    std::string b;
    void U8(uint8_t v) { b.push_back(char(v)); }
    void U16(uint16_t v) { AppendLe16(&b, v); }
    void U32(uint32_t v) { AppendLe32(&b, v); }
    void F32(float f) { AppendLeF32(&b, f); }
    void Vec(const float* v) {
        for (int i = 0; i < 3; ++i)
            F32(v[i]);
    }
    // A fixed field of 260 bytes: a shorter name is filled up with zeros, a longer one is cut and
    // then has no closing zero.
    void Name(const std::string& s) {
        std::string field(260, '\0');
        field.replace(0, s.size() < 260 ? s.size() : 260, s.substr(0, 260));
        b += field;
    }
    void Zero(size_t n) { b.append(n, '\0'); }
};
} // namespace

std::string MakeStage(const TestStage& s) {
    Out o;
    o.Zero(32);
    o.Name(s.model);
    o.Name(s.collision);
    o.Name(s.shaded);
    o.Zero(12);
    o.U32(s.collisionFlag);
    // The count is a single byte, so a stage can hold at most 255 objects.
    o.U8(uint8_t(s.objects.size()));
    o.Zero(3 + 4);
    for (const TestStageObject& t : s.objects) {
        // Each record takes 324 bytes. The Zero calls keep the later fields at their offsets, so a
        // new field has to replace zeros rather than add bytes.
        o.Name(t.file);
        o.U8(t.kind);
        o.Zero(3);
        o.Vec(t.position);
        o.Vec(t.rotation);
        o.U32(t.blendMode);
        o.U32(t.colour);
        o.Zero(8);
        o.F32(t.scroll[0]);
        o.F32(t.scroll[1]);
        o.Zero(4);
        o.F32(t.rate);
        o.U32(t.visible);
    }
    o.Vec(s.halfExtents);
    o.U32(s.fogColour);
    o.F32(s.fog[0]);
    o.F32(s.fog[1]);
    o.Zero(8);
    o.F32(s.shadedFog[0]);
    o.F32(s.shadedFog[1]);
    o.Zero(4);
    o.Vec(s.lightDirection);
    for (uint32_t c : s.light)
        o.U32(c);
    // All 32 positions come before the first direction, so a position and its direction lie 384
    // bytes apart.
    for (const auto& v : s.starts)
        o.Vec(v);
    for (const auto& v : s.startDirections)
        o.Vec(v);
    return o.b;
}
