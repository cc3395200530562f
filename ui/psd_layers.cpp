// The layer and mask information of a Photoshop document: the layer records, each layer's
// channel data (raw or PackBits) and the assembly of its pixels, blue-green-red-alpha.
#include "ui/psd_cursor.h"
#include "ui/psd_load.h"

#include <algorithm>
#include <cstring>

namespace {
// Byte of each channel within a pixel: red 2, green 1, blue 0, transparency 3.
struct ChannelSlot {
    int32_t id;
    uint32_t byte;
};
constexpr ChannelSlot channelSlots[] = {{0, 2}, {1, 1}, {2, 0}, {-1, 3}};

bool SlotOf(int32_t id, uint32_t* byte) {
    for (const ChannelSlot& s : channelSlots)
        if (s.id == id) {
            *byte = s.byte;
            return true;
        }
    return false;
}

uint32_t LayerWidth(const tag_PSD_LAYER_INFO* l) {
    return uint32_t(int64_t(l->right) - l->left);
}
uint32_t LayerHeight(const tag_PSD_LAYER_INFO* l) {
    return uint32_t(int64_t(l->bottom) - l->top);
}

// The extra data of a layer record: mask data (skipped), blending ranges and the name.
bool ReadExtraData(tag_PSD_LAYER_INFO* layer, CPsdCursor extra) {
    uint32_t maskLength, rangesLength;
    if (!extra.U32(&maskLength) || !extra.Skip(maskLength)) return false;
    if (!extra.U32(&rangesLength) || !extra.Has(rangesLength)) return false;
    CPsdCursor ranges = extra.Take(rangesLength);
    if (rangesLength) {
        if (!ranges.Bytes(layer->greySource, 4) || !ranges.Bytes(layer->greyDestination, 4)) return false;
        while (ranges.Has(8)) {
            tag_PSD_CHANNEL_SOURCE_DEST_RANGE range;
            ranges.Bytes(range.source, 4);
            ranges.Bytes(range.destination, 4);
            if (!layer->ranges->SetAt(range, layer->ranges->count)) return false;
        }
    }
    uint8_t nameLength;
    if (!extra.U8(&nameLength)) return true; // no name
    char name[256] = {};
    if (!extra.Bytes(name, nameLength)) return false;
    layer->name.Set(name); // up to the first zero byte
    // The length byte and the name are padded to a multiple of 4; tagged blocks follow.
    return true;
}

bool ReadLayerRecord(PsdLoad* load, CPsdCursor& c, tag_PSD_LAYER_INFO* layer, uint64_t* consumed) {
    const size_t start = c.Position();
    int32_t top, left, bottom, right;
    if (!c.I32(&top) || !c.I32(&left) || !c.I32(&bottom) || !c.I32(&right)) return false;
    layer->left = left, layer->top = top, layer->right = right, layer->bottom = bottom;
    const int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
    if (w < 0 || h < 0 || w > kPsdMaxSide || h > kPsdMaxSide) return false;
    if (!c.U16(&layer->channelCount) || !c.Has(uint64_t(6) * layer->channelCount)) return false;
    for (uint32_t i = 0; i < layer->channelCount; i++) {
        uint16_t id = 0;
        tag_PSD_CHANNEL_LENGTH_INFO info{0, 0};
        c.U16(&id);
        c.U32(&info.length);
        info.id = int16_t(id);
        if (!layer->channels->SetAt(info, layer->channels->count)) return false;
    }
    uint32_t signature, extraLength;
    if (!c.U32(&signature) || signature != kPsdBlockSignature || !c.U32(&layer->blendKey) ||
        !c.U8(&layer->opacity) || !c.U8(&layer->clipping) || !c.U8(&layer->flags) || !c.U8(&layer->filler) ||
        !c.U32(&extraLength) || !c.Has(extraLength))
        return false;
    if (!ReadExtraData(layer, c.Take(extraLength))) return false;
    const uint64_t pictureBytes =
        uint64_t(w) * uint64_t(h) * load->reader->bytesPerSample * layer->channelCount;
    if (pictureBytes > PsdMaxPictureBytes()) return false;
    layer->pixelSize = uint32_t(pictureBytes);
    *consumed += c.Position() - start;
    return true;
}

// One channel into the layer's buffer at `offset`: raw or PackBits, at most one plane and
// never past the buffer; the cursor moves past the channel's declared length. Returns the
// bytes placed.
uint32_t ReadChannelData(CPsdCursor& c, const tag_PSD_LAYER_INFO* layer,
                         const tag_PSD_CHANNEL_LENGTH_INFO& ch, uint8_t* buffer, uint32_t offset) {
    CPsdCursor data = c.Take(ch.length);
    uint16_t compression;
    if (!data.U16(&compression)) return 0;
    const uint32_t room = layer->pixelSize - std::min(offset, layer->pixelSize);
    const uint32_t rows = LayerHeight(layer);
    const uint32_t plane = uint32_t(std::min<uint64_t>(uint64_t(LayerWidth(layer)) * rows, room));
    if (compression == 1) {
        if (!data.Skip(uint64_t(2) * rows)) return 0;
        return DecodePackBits(data.Here(), uint32_t(data.Left()), buffer + offset, plane);
    }
    if (compression == 0) {
        const uint32_t n = uint32_t(std::min<uint64_t>(data.Left(), room));
        data.Bytes(buffer + offset, n);
        return n;
    }
    return 0;
}

// The layer's planes interleaved into pixels of one byte per channel (filled with 0xFF),
// the transparency scaled by the layer's opacity. With canvas output the layer is placed on
// the whole canvas and every channel is 0 outside it.
uint8_t* AssemblePixels(const CPSDReader* r, const tag_PSD_LAYER_INFO* layer, const uint8_t* planes,
                        const uint32_t* planeOffsets, uint32_t* outSize) {
    const uint32_t w = LayerWidth(layer), h = LayerHeight(layer);
    const uint32_t n = layer->channelCount;
    const bool canvas = r->layerSizedOutput == 0;
    const uint32_t outW = canvas ? r->header.width : w, outH = canvas ? r->header.height : h;
    const uint64_t bytes = uint64_t(outW) * outH * n;
    if (bytes > PsdMaxPictureBytes()) return nullptr;
    auto* out = static_cast<uint8_t*>(AllocAligned(size_t(bytes), 16));
    if (!out) return nullptr;
    memset(out, 0xFF, size_t(bytes));
    for (uint32_t ch = 0; ch < n; ch++) {
        const tag_PSD_CHANNEL_LENGTH_INFO& info = layer->channels->items[ch];
        uint32_t byte;
        // A channel whose byte lies past the layer's own pixel size has no place in it.
        if (!SlotOf(info.id, &byte) || byte >= n) continue;
        const float factor = info.id == -1 ? float(layer->opacity) / 255.0f : 1.0f;
        const uint8_t* plane = planes + planeOffsets[ch];
        const uint64_t planeBytes = layer->pixelSize - std::min(planeOffsets[ch], layer->pixelSize);
        for (uint32_t y = 0; y < outH; y++)
            for (uint32_t x = 0; x < outW; x++) {
                int64_t lx = x, ly = y;
                if (canvas) {
                    lx = int64_t(x) - layer->left;
                    ly = int64_t(y) - layer->top;
                }
                uint8_t value = 0;
                if (lx >= 0 && ly >= 0 && lx < w && ly < h) {
                    const uint64_t at = uint64_t(ly) * w + uint64_t(lx);
                    value = at < planeBytes ? plane[at] : 0;
                    value = uint8_t(float(value) * factor);
                }
                out[(uint64_t(y) * outW + x) * n + byte] = value;
            }
    }
    *outSize = uint32_t(bytes);
    return out;
}

bool ReadLayerPixels(PsdLoad* load, CPsdCursor& c, tag_PSD_LAYER_INFO* layer, uint64_t* consumed) {
    CPSDReader* r = load->reader;
    if (load->pictureBytes + layer->pixelSize > PsdMaxPictureBytes()) return false;
    uint8_t* planes = static_cast<uint8_t*>(AllocAligned(layer->pixelSize, 16));
    uint32_t* offsets = static_cast<uint32_t*>(AllocAligned(sizeof(uint32_t) * layer->channelCount, 16));
    if (!planes || !offsets) {
        FreeAligned(planes);
        FreeAligned(offsets);
        return false;
    }
    uint32_t offset = 0;
    for (uint32_t ch = 0; ch < layer->channelCount; ch++) {
        const tag_PSD_CHANNEL_LENGTH_INFO& info = layer->channels->items[ch];
        offsets[ch] = offset;
        offset += ReadChannelData(c, layer, info, planes, offset);
        *consumed += info.length;
    }
    uint32_t size = 0;
    uint8_t* pixels = AssemblePixels(r, layer, planes, offsets, &size);
    FreeAligned(planes);
    FreeAligned(offsets);
    if (!pixels) return false;
    const bool canvas = r->layerSizedOutput == 0;
    const uint32_t w = canvas ? r->header.width : LayerWidth(layer);
    const uint32_t h = canvas ? r->header.height : LayerHeight(layer);
    if (r->exportBmp) r->ExportBmp(layer->name.Text(), pixels, w, h, layer->channelCount);
    if (r->exportDds) r->ExportDds(layer->name.Text(), pixels, w, h, layer->channelCount);
    FreeAligned(layer->pixels);
    layer->pixels = pixels;
    layer->pixelSize = size;
    load->pictureBytes += size;
    return true;
}
} // namespace

bool ReadLayerSection(PsdLoad* load, CPsdCursor& c) {
    CPSDReader* r = load->reader;
    uint32_t total;
    if (!c.U32(&total) || total == 0 || !c.Has(total)) return false;
    CPsdCursor section = c.Take(total);
    uint32_t infoLength;
    uint16_t rawCount;
    if (!section.U32(&infoLength) || !section.U16(&rawCount)) return false;
    const uint32_t count = uint32_t(std::abs(int32_t(int16_t(rawCount))));
    uint64_t consumed = 6;
    for (uint32_t i = 0; i < count; i++) {
        tag_PSD_LAYER_INFO* layer = NewPsdLayer();
        if (!layer) return false;
        if (!r->layers.SetAt(layer, r->layers.count)) {
            FreePsdLayer(layer);
            return false;
        }
        if (!ReadLayerRecord(load, section, layer, &consumed)) return false;
    }
    for (uint32_t i = 0; i < count; i++)
        if (!ReadLayerPixels(load, section, r->layers.items[i], &consumed)) return false;
    if (uint64_t(infoLength) + 4 > consumed) section.Skip(uint64_t(infoLength) + 4 - consumed);
    uint32_t maskLength;
    if (!section.U32(&maskLength) || !section.Skip(maskLength)) return false;
    // One additional-information block may follow; the section ends where its length says.
    if (!section.AtEnd()) {
        uint32_t signature, key, length;
        if (!section.U32(&signature) ||
            (signature != kPsdBlockSignature && signature != kPsdLargeBlockSignature) || !section.U32(&key) ||
            !section.U32(&length))
            return false;
    }
    return true;
}
