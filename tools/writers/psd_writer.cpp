/*
 * Assembles PSD files in memory from a description, including values that contradict the data,
 * such as overridden channel lengths. Each part is built in its own byte vector first, because its
 * size is written ahead of it. Header covers everything up to the layer section; WritePsd adds the
 * layer records, the channel data and the merged image. The layer records and the later data pass
 * both call ChannelData, so their lengths agree unless overridden.
 */
#include "tools/writers/psd_writer.h"
#include "platform/formats/byte_order.h"

namespace {
using Bytes = std::vector<uint8_t>;

void U16(Bytes& out, uint16_t v) {
    AppendBe16(&out, v);
}
void U32(Bytes& out, uint32_t v) {
    AppendBe32(&out, v);
}
void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}
void Text(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
}

Bytes ChannelData(const PsdLayerSpec& layer, const PsdChannelSpec& ch) {
    Bytes data;
    U16(data, ch.compression);
    // Only type 1 is packed; with other values the plane follows as given. The whole plane is
    // packed in one go, so a run may cross a row border. A 4-row layer gives 2 bytes of type, 8 of
    // row counts, then the packed data.
    if (ch.compression == 1) {
        const uint32_t rows = uint32_t(layer.bottom - layer.top);
        Bytes encoded = EncodePackBits(ch.plane);
        for (uint32_t r = 0; r < rows; r++)
            U16(data, 0); // row byte counts, which the reader skips
        Append(data, encoded);
    } else {
        Append(data, ch.plane);
    }
    return data;
}

Bytes LayerRecord(const PsdLayerSpec& layer) {
    Bytes r;
    U32(r, uint32_t(layer.top));
    U32(r, uint32_t(layer.left));
    U32(r, uint32_t(layer.bottom));
    U32(r, uint32_t(layer.right));
    U16(r, uint16_t(layer.channels.size()));
    for (const PsdChannelSpec& ch : layer.channels) {
        U16(r, uint16_t(ch.id));
        const size_t length = ChannelData(layer, ch).size();
        // The length includes the 2-byte compression type. An override of 0 or more changes only
        // this field, not the data written later.
        U32(r, ch.lengthOverride >= 0 ? uint32_t(ch.lengthOverride) : uint32_t(length));
    }
    U32(r, layer.blendSignature);
    Text(r, "norm");
    r.push_back(layer.opacity);
    r.push_back(0); // clipping
    r.push_back(layer.flags);
    r.push_back(0); // filler
    // Gathered apart because its total size precedes it in the record.
    Bytes extra;
    U32(extra, 0); // no layer mask
    U32(extra, uint32_t(layer.ranges.size()));
    Append(extra, layer.ranges);
    // The name is preceded by its length in one byte. A 5-letter name takes 6 bytes with it, so
    // the loop below adds 2.
    extra.push_back(uint8_t(layer.name.size()));
    Text(extra, layer.name);
    // The length byte and the name are padded to a multiple of 4.
    for (size_t pad = (4 - (layer.name.size() + 1) % 4) % 4; pad > 0; pad--)
        extra.push_back(0);
    Append(extra, layer.tagged);
    U32(r, uint32_t(extra.size()));
    Append(r, extra);
    return r;
}

Bytes Header(const PsdDocSpec& doc) {
    Bytes out;
    Text(out, "8BPS");
    U16(out, doc.version);
    for (int i = 0; i < 6; i++)
        out.push_back(0);
    U16(out, doc.channels);
    U32(out, doc.height);
    U32(out, doc.width);
    U16(out, doc.depth);
    U16(out, doc.mode);
    U32(out, uint32_t(doc.colourMode.size()));
    Append(out, doc.colourMode);
    Bytes resources;
    for (const PsdResourceSpec& res : doc.resources) {
        Text(resources, "8BIM");
        U16(resources, res.id);
        resources.push_back(uint8_t(res.name.size()));
        Text(resources, res.name);
        // The name and its length byte must fill an even number of bytes, so an even name length
        // needs the extra zero; an empty name takes 2 bytes.
        if (res.name.size() % 2 == 0) resources.push_back(0);
        U32(resources, uint32_t(res.data.size()));
        Append(resources, res.data);
        // This padding byte is not part of the size written above.
        if (res.data.size() % 2) resources.push_back(0);
    }
    U32(out, uint32_t(resources.size()));
    Append(out, resources);
    return out;
}
} // namespace

// Packs runs of 3 to 128 equal bytes as a count and a value, and the rest as literal stretches of
// up to 128. For 7 7 7 7 1 2 the output is 253 7, then 1 1 2.
std::vector<uint8_t> EncodePackBits(const std::vector<uint8_t>& in) {
    Bytes out;
    size_t i = 0;
    while (i < in.size()) {
        size_t run = 1;
        while (i + run < in.size() && run < 128 && in[i + run] == in[i])
            run++;
        if (run >= 3) {
            // A run of n is stored as 1 - n in a signed byte, which is 257 - n unsigned: 5 becomes
            // 252.
            out.push_back(uint8_t(257 - run));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        size_t start = i, n = 0;
        while (i < in.size() && n < 128) {
            // Stops where a run of three begins. The test above has ruled that out for the first
            // byte, so n is at least 1 and n - 1 cannot wrap. Pairs stay literal.
            if (i + 2 < in.size() && in[i] == in[i + 1] && in[i] == in[i + 2]) break;
            i++, n++;
        }
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), in.begin() + long(start), in.begin() + long(start + n));
    }
    return out;
}

PsdLayerSpec FlatPsdLayer(const std::string& name, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          const std::vector<int16_t>& ids, uint8_t value) {
    PsdLayerSpec l;
    l.name = name;
    l.left = left, l.top = top, l.right = right, l.bottom = bottom;
    // Right and bottom are exclusive, and neither may be smaller than left or top.
    const size_t pixels = size_t(right - left) * size_t(bottom - top);
    for (int16_t id : ids)
        l.channels.push_back(PsdChannelSpec{id, 0, Bytes(pixels, value), -1});
    return l;
}

size_t PsdLayerSectionOffset(const PsdDocSpec& doc) {
    // WritePsd begins with these same bytes, so their count is the position of the layer section's
    // length field.
    return Header(doc).size();
}

std::vector<uint8_t> WritePsd(const PsdDocSpec& doc) {
    Bytes out = Header(doc);
    Bytes info;
    const int16_t count = int16_t(doc.layers.size());
    // A negative count is stored in two's complement: 3 layers become -3, or FFFD.
    U16(info, uint16_t(doc.negativeLayerCount ? -count : count));
    // All records come before any channel data, and both passes keep the same order, as the data
    // carries no mark of its layer.
    for (const PsdLayerSpec& layer : doc.layers)
        Append(info, LayerRecord(layer));
    for (const PsdLayerSpec& layer : doc.layers)
        for (const PsdChannelSpec& ch : layer.channels)
            Append(info, ChannelData(layer, ch));
    Bytes section;
    U32(section, uint32_t(info.size()));
    Append(section, info);
    U32(section, 0); // no global layer mask
    if (doc.additionalInfo) {
        U32(section, doc.additionalSignature);
        Text(section, "Lr16");
        U32(section, 0);
    }
    U32(out, uint32_t(section.size()));
    Append(out, section);
    U16(out, doc.mergedCompression);
    Append(out, doc.merged);
    return out;
}
