/*
 * Serialises a scene depth first into one little-endian byte buffer: WriteSceScene emits the scene
 * name and the top-level count, then WriteSceObject emits each object and calls itself for the
 * children. Counts and lengths stand before what they describe, so the order of the writes is the
 * layout. An empty block or track list in the input stands for the defaults built here.
 */
#include "tools/writers/sce_writer.h"
#include "platform/formats/byte_order.h"

#include <cstring>

namespace {
void U32(std::vector<uint8_t>& out, uint32_t v) {
    AppendLe32(&out, v);
}
void F32(std::vector<uint8_t>& out, float f) {
    AppendLeF32(&out, f);
}
// The stored length includes the closing zero: "ab" is written as 3, a, b, 0, and a named but
// empty string as 1, 0. An unnamed one is the length 0 alone.
void Name(std::vector<uint8_t>& out, bool named, const std::string& name) {
    if (!named) {
        U32(out, 0);
        return;
    }
    U32(out, uint32_t(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}
} // namespace

std::vector<SceTrack> DefaultSceTracks() {
    return {
        {"Position", 0, {}, 1, 0, std::vector<float>(6, 0.0f)},
        {"Rotation", 0, {}, 1, 0, {0, 0, 0}},
        {"Scaling", 0, {}, 0, 0, {1, 1, 1}},
        {"Color", 0, {}, 0, 0, {1, 1, 1, 1}},
        {"Rect", 0, {}, 0, 0, {0, 0, 0, 0}},
    };
}

std::vector<uint8_t> SceBlock(uint32_t visible, float time) {
    std::vector<uint8_t> b;
    // 14 floats, four words and the time make 19 fields of 4 bytes, the 76 of the default
    // blockSize.
    const float floats[14] = {0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0};
    for (float f : floats)
        F32(b, f);
    U32(b, visible);
    U32(b, 0); // hide own quad
    U32(b, 0); // orientation, anchor, reserved, alignment
    U32(b, 0); // mode
    F32(b, time);
    return b;
}

std::vector<uint8_t> WriteSceObject(const SceObject& o) {
    std::vector<uint8_t> out;
    Name(out, o.named, o.name);
    U32(out, o.blockSize);
    std::vector<uint8_t> block = o.block.empty() ? SceBlock(0, 0) : o.block;
    // Cuts or zero-fills the block, so the bytes written match the blockSize stored before them.
    block.resize(o.blockSize, 0);
    out.insert(out.end(), block.begin(), block.end());
    // Unlike in Name, this length leaves out the closing zero.
    U32(out, uint32_t(o.texture.size()));
    if (!o.texture.empty()) {
        out.insert(out.end(), o.texture.begin(), o.texture.end());
        out.push_back(0);
    }
    for (const SceTrack& t : o.tracks.empty() ? DefaultSceTracks() : o.tracks) {
        Name(out, !t.name.empty(), t.name);
        U32(out, t.keyCount);
        for (float f : t.keyFloats)
            F32(out, f);
        U32(out, t.interpolate);
        U32(out, t.loop);
        for (float f : t.current)
            F32(out, f);
    }
    U32(out, o.childCountOverride >= 0 ? uint32_t(o.childCountOverride) : uint32_t(o.children.size()));
    for (const SceObject& c : o.children) {
        std::vector<uint8_t> child = WriteSceObject(c);
        out.insert(out.end(), child.begin(), child.end());
    }
    return out;
}

std::vector<uint8_t> WriteSceScene(const std::string* name, const std::vector<SceObject>& objects) {
    std::vector<uint8_t> out;
    Name(out, name != nullptr, name ? *name : std::string());
    U32(out, uint32_t(objects.size()));
    for (const SceObject& o : objects) {
        std::vector<uint8_t> bytes = WriteSceObject(o);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}
