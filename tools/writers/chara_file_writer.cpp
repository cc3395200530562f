/*
 * Serialises a TestChara into the bytes of a character definition file. The setters patch single
 * fields into the fixed string at absolute offsets; MakeCharaFile then copies that string and
 * appends the lists behind it in a set order. SetCharaParts also touches a list, sizing
 * partMotions to the counts it stores. Records are written field by field with explicit padding,
 * so the layout does not depend on how the structs sit in memory.
 */
#include "tools/writers/chara_file_writer.h"
#include "platform/formats/byte_order.h"

#include <cstring>

namespace {
// Writes a field of 1, 2 or 4 bytes at `at`, growing the string to hold it.
void Put(std::string* out, size_t at, uint32_t v, size_t bytes) {
    // A field inside the string leaves its size alone. One that runs past the end grows it and so
    // moves the lists, which start where the string ends: 4 bytes at 1298 turn 1300 bytes into
    // 1302.
    if (out->size() < at + bytes) out->resize(at + bytes);
    char* p = &(*out)[at];
    if (bytes == 1)
        *p = char(v);
    else if (bytes == 2)
        PutLe16(p, uint16_t(v));
    else
        PutLe32(p, v);
}

struct Out {
    std::string s;
    void U8(uint8_t v) { s.push_back(char(v)); }
    void U16(uint16_t v) { AppendLe16(&s, v); }
    void U32(uint32_t v) { AppendLe32(&s, v); }
    void F32(float v) { AppendLeF32(&s, v); }
    void Vec(const float v[3]) {
        for (int i = 0; i < 3; ++i)
            F32(v[i]);
    }
    void Zeros(size_t n) { s.append(n, '\0'); }
    void Name(const std::string& name, size_t size) {
        std::string field = name.substr(0, size);
        field.resize(size, '\0');
        s += field;
    }
};
} // namespace

void SetCharaU8(TestChara* c, size_t at, uint8_t v) {
    Put(&c->fixed, at, v, 1);
}
void SetCharaU16(TestChara* c, size_t at, uint16_t v) {
    Put(&c->fixed, at, v, 2);
}
void SetCharaU32(TestChara* c, size_t at, uint32_t v) {
    Put(&c->fixed, at, v, 4);
}
void SetCharaF32(TestChara* c, size_t at, float v) {
    if (c->fixed.size() < at + 4) c->fixed.resize(at + 4);
    PutLeF32(&c->fixed[at], v);
}
void SetCharaName(TestChara* c, size_t at, size_t size, const std::string& name) {
    std::string field = name.substr(0, size);
    field.resize(size, '\0');
    // The string must already reach the offset: replace throws std::out_of_range when it begins
    // beyond the end, where the numeric setters would grow the string.
    c->fixed.replace(at, size, field);
}

void SetCharaHead(TestChara* c, const std::string& name, const std::string& model, uint8_t rosterIndex) {
    SetCharaName(c, 0, 32, name);
    SetCharaName(c, 32, 260, model);
    SetCharaU8(c, 292, rosterIndex);
}

void SetCharaParts(TestChara* c, uint8_t parts, uint8_t motions) {
    SetCharaU8(c, 295, parts);
    SetCharaU8(c, 296, motions);
    // Tables filled in earlier are discarded, so motions have to be set after this call. 3 parts
    // with 5 motions give three arrays of five zeros, 15 bytes in the file.
    c->partMotions.assign(parts, std::vector<uint8_t>(motions, 0));
}

std::string MakeCharaFile(const TestChara& c) {
    Out o;
    o.s = c.fixed;
    // The seven counts come together before the first name. Each is a single byte, so a list needs
    // at most 255 names for its count to match.
    for (const std::vector<std::string>& list : c.variants)
        o.U8(uint8_t(list.size()));
    for (const std::vector<std::string>& list : c.variants)
        for (const std::string& name : list)
            o.Name(name, 64);
    o.U8(uint8_t(c.hitSpheres.size()));
    for (const TestCharaHitSphere& h : c.hitSpheres) {
        o.Name(h.bone, 64);
        o.F32(h.radius);
        o.U8(h.mask);
        // Pads the mask to four bytes, which makes a record 64 + 4 + 1 + 3 + 12 = 84 bytes.
        o.Zeros(3);
        o.Vec(h.centre);
    }
    o.U8(uint8_t(c.attachPoints.size()));
    for (const TestCharaAttachPoint& a : c.attachPoints) {
        o.U8(a.bone);
        o.Zeros(3);
        o.Vec(a.offset);
    }
    o.U8(uint8_t(c.weapons.size()));
    for (const TestCharaWeapon& w : c.weapons) {
        o.Name(w.model, 64);
        o.U8(w.handBone);
        o.U8(w.secondHandBone);
        o.Zeros(2);
        o.Vec(w.grip);
        o.Vec(w.gripAngles);
        o.Vec(w.attachAngles);
        o.U32(w.animated);
        // hasBones and modelId as a file of the tools leaves them: garbage the reader ignores.
        o.U32(0xDEADBEEF);
        o.U16(0xBEEF);
        o.Zeros(2);
    }
    o.U8(uint8_t(c.bits.size()));
    for (const TestCharaBit& b : c.bits) {
        o.Name(b.bone, 64);
        // TestCharaBit has no value for these two words; the patterns hold their place, so that
        // aimOffset falls at byte 72 of the record.
        o.U32(0x11111111);
        o.U32(0x22222222);
        o.Vec(b.aimOffset);
        o.Vec(b.angleOffset);
        o.F32(b.speed);
        o.F32(b.turnRate);
        o.U8(b.shotType);
        o.Zeros(3);
        o.F32(b.fireTime);
    }
    o.U16(uint16_t(c.voices.size()));
    for (const TestCharaVoice& v : c.voices) {
        o.Name(v.file, 64);
        o.U16(0xBEEF);
        o.Zeros(2);
        o.F32(v.priority);
        for (uint8_t e : v.expression)
            o.U8(e);
        o.U8(v.partnerVoice);
    }
    o.s.append(reinterpret_cast<const char*>(c.motionTable), 100);
    o.U32(0xCAFEF00D);
    // No count goes before these bytes, so the arrays must agree with the counts stored at 295 and
    // 296.
    for (const std::vector<uint8_t>& part : c.partMotions)
        o.s.append(part.begin(), part.end());
    for (const auto& table : c.expressions)
        o.U8(uint8_t(table.size()));
    for (const auto& table : c.expressions)
        for (const std::vector<TestCharaKey>& item : table) {
            // Each item carries its own key count, and a key takes 8 bytes: an item of two keys is
            // 2 + 16 = 18 bytes.
            o.U16(uint16_t(item.size()));
            for (const TestCharaKey& k : item) {
                o.U8(k.entry);
                o.Zeros(3);
                o.F32(k.time);
            }
        }
    return o.s;
}
