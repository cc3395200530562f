// The Photoshop reader's lifetime, and the document's sections in file order: header,
// colour-mode data, image resources, layer and mask information (psd_layers.cpp) and the
// merged image.
#include "ui/psd_reader.h"

#include "platform/sys/sys.h"
#include "ui/psd_cursor.h"
#include "ui/psd_load.h"
#include "ui/text_lines.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// One limit for the whole process, shared by the layer pictures and the merged image.
uint64_t maxPictureBytes = kPsdMaxPictureBytes;

// Returns a separately owned copy, to be freed with FreeAligned. Null means either no source or a
// failed allocation.
uint8_t* CopyBytes(const uint8_t* from, uint32_t size) {
    if (!from) return nullptr;
    auto* to = static_cast<uint8_t*>(AllocAligned(size, 16));
    if (to && size) memcpy(to, from, size);
    return to;
}

// Documents larger than this are not read.
constexpr long kMaxDocumentBytes = 1L << 30;

// Finds the size by seeking to the end, then reads the whole file in one go. The size is checked
// before the vector grows, so an oversized file costs no memory, and a short read counts as
// failure. Once opened, the file is closed on every return.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out) {
    FILE* f = SysOpenFile(path, "rb");
    if (!f) return false;
    bool ok = fseek(f, 0, SEEK_END) == 0;
    long size = ok ? ftell(f) : -1;
    ok = ok && size >= 0 && size <= kMaxDocumentBytes && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(size_t(size));
        ok = fread(out.data(), 1, out.size(), f) == out.size();
    }
    fclose(f);
    return ok;
}
} // namespace

void PsdSetMaxPictureBytes(uint64_t bytes) {
    maxPictureBytes = bytes ? bytes : kPsdMaxPictureBytes;
}

uint64_t PsdMaxPictureBytes() {
    return maxPictureBytes;
}

// The record is built by placement new in aligned memory, so it must be released through
// FreePsdLayer and not with delete. Both lists exist from the start because the layer parser
// appends to them directly.
tag_PSD_LAYER_INFO* NewPsdLayer() {
    void* memory = AllocAligned(sizeof(tag_PSD_LAYER_INFO), 16);
    if (!memory) return nullptr;
    auto* layer = new (memory) tag_PSD_LAYER_INFO{};
    layer->channels = new CList<tag_PSD_CHANNEL_LENGTH_INFO>;
    layer->ranges = new CList<tag_PSD_CHANNEL_SOURCE_DEST_RANGE>;
    if (!layer->channels || !layer->ranges) {
        FreePsdLayer(layer);
        return nullptr;
    }
    return layer;
}

// The owned lists and pixels go first, while the record's pointers can still be read. The
// destructor is then called by hand, since FreeAligned only gives back the memory.
void FreePsdLayer(tag_PSD_LAYER_INFO* layer) {
    if (!layer) return;
    DestroyObject(layer->channels);
    DestroyObject(layer->ranges);
    FreeAligned(layer->pixels);
    layer->~tag_PSD_LAYER_INFO();
    FreeAligned(layer);
}

namespace {
tag_PSD_LAYER_INFO* CopyLayer(const tag_PSD_LAYER_INFO* from) {
    tag_PSD_LAYER_INFO* to = NewPsdLayer();
    if (!to) return nullptr;
    // NewPsdLayer made empty lists; they are destroyed here because the copies below replace their
    // pointers.
    DestroyObject(to->channels);
    DestroyObject(to->ranges);
    to->left = from->left, to->top = from->top, to->right = from->right, to->bottom = from->bottom;
    to->channelCount = from->channelCount;
    to->channels = new CList<tag_PSD_CHANNEL_LENGTH_INFO>(*from->channels);
    to->ranges = new CList<tag_PSD_CHANNEL_SOURCE_DEST_RANGE>(*from->ranges);
    to->pixels = CopyBytes(from->pixels, from->pixelSize);
    // The size follows the copy: if the pixels could not be copied it becomes 0, so it never
    // describes a buffer that is not there.
    to->pixelSize = to->pixels ? from->pixelSize : 0;
    to->blendKey = from->blendKey;
    to->opacity = from->opacity, to->clipping = from->clipping, to->flags = from->flags;
    to->filler = from->filler;
    memcpy(to->greySource, from->greySource, 4);
    memcpy(to->greyDestination, from->greyDestination, 4);
    to->name.Copy(from->name);
    return to;
}
} // namespace

// The initialisers take over the source's thumbnail pointer and layer pointers as they are. The
// body must replace each of them with a copy of its own, because both readers free what they hold.
CPSDReader::CPSDReader(const CPSDReader& s)
    : CImageReader(s), littleEndian(s.littleEndian), header(s.header), colourModeLength(s.colourModeLength),
      bytesPerSample(s.bytesPerSample), resolution(s.resolution), headerCopy(s.headerCopy),
      displayInfo(s.displayInfo), thumbnail(s.thumbnail), rightsFlag(s.rightsFlag),
      globalAngle(s.globalAngle), indexedColourCount(s.indexedColourCount),
      transparencyIndex(s.transparencyIndex), mergedCompression(s.mergedCompression),
      layerSizedOutput(s.layerSizedOutput), exportDds(s.exportDds), exportBmp(s.exportBmp), layers(s.layers) {
    path.Copy(s.path);
    exportFolder.Copy(s.exportFolder);
    resource.sectionLength = s.resource.sectionLength;
    resource.signature = s.resource.signature;
    resource.id = s.resource.id;
    resource.name.Copy(s.resource.name);
    resource.dataSize = s.resource.dataSize;
    colourModeData = CopyBytes(s.colourModeData, s.colourModeLength);
    thumbnail.data = CopyBytes(s.thumbnail.data, s.thumbnail.dataSize);
    // A layer that cannot be copied becomes null at its index, so the count and the order stay the
    // same and users of Layer() must expect null.
    for (uint32_t i = 0; i < layers.count; i++)
        layers.items[i] = layers.items[i] ? CopyLayer(layers.items[i]) : nullptr;
}

// Shared by Release and the destructor, which may both run on one reader. Pointers and lengths are
// therefore reset after freeing, so that a second call finds nothing left to free.
void CPSDReader::FreeOwn() {
    path.Clear();
    exportFolder.Clear();
    resource.name.Clear();
    FreeAligned(colourModeData);
    colourModeData = nullptr;
    colourModeLength = 0;
    FreeAligned(thumbnail.data);
    thumbnail.data = nullptr;
    thumbnail.dataSize = 0;
    for (uint32_t i = 0; i < layers.count; i++) {
        FreePsdLayer(layers.items[i]);
        layers.items[i] = nullptr;
    }
    layers.Release();
}

uint32_t CPSDReader::Release() {
    FreeOwn();
    return CImageReader::Release();
}

uint32_t CPSDReader::LoadFile(const char* filePath) {
    if (!filePath) return 0;
    // The path is kept even when the load fails. ReadMergedImage takes the name of its exports
    // from it, and LoadBytes called directly leaves it unchanged.
    path.Set(filePath);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(filePath, bytes)) return 0;
    return LoadBytes(bytes.data(), bytes.size());
}

namespace {
bool ReadHeader(CPSDReader* r, CPsdCursor& c) {
    PsdHeader& h = r->header;
    if (!c.U32(&h.signature) || h.signature != kPsdSignature) return false;
    // Only version 1 passes, and the six reserved bytes must all be zero.
    if (!c.U16(&h.version) || h.version != 1 || !c.Bytes(h.reserved, 6)) return false;
    for (uint8_t b : h.reserved)
        if (b != 0) return false;
    if (!c.U16(&h.channels) || !c.U32(&h.height) || !c.U32(&h.width) || !c.U16(&h.depth) ||
        !c.U16(&h.colourMode))
        return false;
    if (h.width > kPsdMaxSide || h.height > kPsdMaxSide) return false;
    // Whole bytes only: depth 16 gives 2, depth 8 gives 1 and depth 1 gives 0, which
    // ReadMergedImage counts as 1.
    r->bytesPerSample = h.depth / 8u;
    return true;
}

bool ReadColourModeData(CPSDReader* r, CPsdCursor& c) {
    uint32_t length;
    // The length is checked against the bytes left before anything is allocated, so a false length
    // cannot ask for more than the document holds.
    if (!c.U32(&length) || !c.Has(length)) return false;
    if (length == 0) return true;
    FreeAligned(r->colourModeData);
    r->colourModeData = static_cast<uint8_t*>(AllocAligned(length, 16));
    if (!r->colourModeData) return false;
    r->colourModeLength = length;
    return c.Bytes(r->colourModeData, length);
}

void ReadThumbnail(CPSDReader* r, CPsdCursor& data, bool reversed) {
    PsdThumbnail& t = r->thumbnail;
    // The fixed part is six 4-byte and two 2-byte fields, 24 + 4 = 28 bytes. Checking it once
    // means none of the reads below can fail; a shorter resource leaves the record untouched.
    if (!data.Has(28)) return;
    data.U32(&t.format), data.U32(&t.width), data.U32(&t.height), data.U32(&t.widthBytes);
    data.U32(&t.totalSize), data.U32(&t.compressedSize), data.U16(&t.bitsPerPixel), data.U16(&t.planes);
    // Everything after the fixed part is the picture, including the pad byte of an odd-sized
    // resource. The sizes stated in the fields are stored but not used here.
    const uint32_t n = uint32_t(data.Left());
    FreeAligned(t.data);
    t.data = static_cast<uint8_t*>(AllocAligned(n, 16));
    t.dataSize = t.data ? n : 0;
    if (!t.data) return;
    data.Bytes(t.data, n);
    if (reversed)
        for (uint32_t i = 0; i + 3 <= n; i += 3)
            std::swap(t.data[i], t.data[i + 2]);
    t.present = 1;
}

// One resource's data, read from its own bytes: a handler never reads past them, and the
// section goes on after the declared (even) size whatever the handler took.
void ReadResourceData(CPSDReader* r, uint16_t id, CPsdCursor data) {
    // A short resource does not fail the load. In the records with a present flag, some fields may
    // have been filled by then, so they count only when present is 1.
    switch (id) {
    case 1000: {
        PsdHeaderCopy& h = r->headerCopy;
        if (data.U16(&h.channels) && data.U16(&h.rows) && data.U16(&h.columns) && data.U16(&h.depth) &&
            data.U16(&h.mode))
            h.present = 1;
        break;
    }
    case 1005: {
        PsdResolution& s = r->resolution;
        if (data.U16(&s.horizontal) && data.U32(&s.horizontalRest) && data.U16(&s.widthUnit) &&
            data.U16(&s.vertical) && data.U32(&s.verticalRest) && data.U16(&s.heightUnit))
            s.present = 1;
        break;
    }
    case 1007: {
        PsdDisplayInfo& d = r->displayInfo;
        // Read through a local byte because the field is 32 bits wide; any nonzero value is stored
        // as 1.
        uint8_t kind = 0;
        if (data.U16(&d.colourSpace) && data.U16(&d.components[0]) && data.U16(&d.components[1]) &&
            data.U16(&d.components[2]) && data.U16(&d.components[3]) && data.U16(&d.opacity) &&
            data.U8(&kind) && data.U8(&d.padding)) {
            d.kind = kind != 0;
            d.present = 1;
        }
        break;
    }
    case 1033:
    case 1036:
        ReadThumbnail(r, data, id == 1033);
        break;
    case 1034: {
        uint8_t b[2];
        // Either byte being nonzero sets the flag; fewer than two bytes leave it as it was.
        if (data.Bytes(b, 2)) r->rightsFlag = (b[0] || b[1]) ? 1 : 0;
        break;
    }
    case 1037:
        data.U32(&r->globalAngle);
        break;
    case 1046:
        data.U16(&r->indexedColourCount);
        break;
    case 1047:
        data.U16(&r->transparencyIndex);
        break;
    default:
        break;
    }
}

bool ReadImageResources(CPSDReader* r, CPsdCursor& c) {
    uint32_t length;
    if (!c.U32(&length) || !c.Has(length)) return false;
    r->resource.sectionLength = length;
    CPsdCursor section = c.Take(length);
    // Each pass takes at least four bytes, so the loop ends. One to three stray bytes at the end
    // fail the signature read and with it the load.
    while (!section.AtEnd()) {
        uint32_t signature;
        if (!section.U32(&signature)) return false;
        r->resource.signature = signature;
        // Anything but a block signature is passed over four bytes at a time.
        if (signature != kPsdBlockSignature) continue;
        uint16_t id;
        uint8_t nameLength;
        if (!section.U16(&id) || !section.U8(&nameLength) || !section.Has(nameLength)) return false;
        r->resource.id = id;
        // The length is one byte, so 255 characters and the terminator just fit.
        char name[256];
        section.Bytes(name, nameLength);
        name[nameLength] = 0;
        r->resource.name.Set(name);
        // The length byte and the name together take an even count.
        if (nameLength % 2 == 0 && !section.Skip(1)) return false;
        uint32_t size;
        if (!section.U32(&size)) return false;
        // Odd sizes are rounded up, so 5 becomes 6. The sum is 64-bit because the largest 32-bit
        // size would otherwise wrap to 0 and pass the check below.
        const uint64_t padded = uint64_t(size) + (size & 1);
        if (!section.Has(padded)) return false;
        r->resource.dataSize = uint32_t(padded);
        CPsdCursor data = section.Take(padded);
        if (padded) ReadResourceData(r, id, data);
    }
    return true;
}
} // namespace

// The section readers share one cursor, each starting where the one before stopped, so their order
// is fixed and the first failure ends the load. The running total of picture bytes starts at 0 for
// each call.
uint32_t CPSDReader::LoadBytes(const uint8_t* data, size_t size) {
    if (!data) return 0;
    CPsdCursor c(data, size);
    PsdLoad load{this, 0};
    if (!ReadHeader(this, c) || !ReadColourModeData(this, c) || !ReadImageResources(this, c) ||
        !ReadLayerSection(&load, c))
        return 0;
    return ReadMergedImage(&load, c) ? 1 : 0;
}

namespace {
// Interleaves a planar merged image into pixels of `channels` samples.
void Interleave(const std::vector<uint8_t>& planar, uint32_t planes, uint32_t channels, uint32_t bps,
                uint64_t pixelCount, const std::vector<uint32_t>& destination, std::vector<uint8_t>& out) {
    // Channels that receive no plane keep 0xFF: with four channels and three planes, the fourth
    // sample of every pixel stays at full value.
    out.assign(size_t(pixelCount) * channels * bps, 0xFF);
    for (uint32_t ch = 0; ch < planes; ch++)
        for (uint64_t i = 0; i < pixelCount; i++)
            for (uint32_t b = 0; b < bps; b++)
                out[size_t(i * channels * bps + destination[ch] + b)] =
                    planar[size_t((ch * pixelCount + i) * bps + b)];
}
} // namespace

bool ReadMergedImage(PsdLoad* load, CPsdCursor& c) {
    CPSDReader* r = load->reader;
    if (!c.U16(&r->mergedCompression)) return false;
    if (r->mergedCompression > 1) return false;
    // The merged image is decoded only to be written out.
    if (!r->exportBmp && !r->exportDds) return true;
    const PsdHeader& h = r->header;
    const uint32_t bps = r->bytesPerSample ? r->bytesPerSample : 1;
    const uint64_t pixelCount = uint64_t(h.width) * h.height;
    const uint64_t planarBytes = pixelCount * h.channels * bps;
    // An empty or too large merged image is left out without failing the load, since the layers
    // have already been read.
    if (pixelCount == 0 || planarBytes > PsdMaxPictureBytes()) return true;
    std::vector<uint8_t> planar(size_t(planarBytes), 0xFF), pixels;
    uint32_t channels = h.channels, planes = h.channels;
    std::vector<uint32_t> destination(planes);
    for (uint32_t ch = 0; ch < planes; ch++)
        destination[ch] = ch * bps;
    if (r->mergedCompression == 1) {
        // Passes over the table of packed row lengths, two bytes for each row of each channel: 3
        // channels of 100 rows take 600 bytes. If the table is cut short the cursor goes to the
        // end and no plane is decoded.
        c.Skip(uint64_t(2) * h.channels * h.height);
        for (uint32_t ch = 0; ch < planes && !c.AtEnd(); ch++) {
            uint32_t used = 0;
            DecodePackBitsCounted(c.Here(), uint32_t(std::min<size_t>(c.Left(), UINT32_MAX)),
                                  planar.data() + ch * pixelCount * bps, uint32_t(pixelCount), &used);
            // The packed planes follow each other without a marker, so the source bytes the
            // decoder used show where the next one starts.
            c.Skip(used);
        }
        if (h.colourMode == 3) {
            // Puts the first four planes in the layers' blue, green, red, transparency order; with
            // one byte per sample, plane 0 goes to byte 2. Later planes keep their file position.
            const uint32_t rgba[4] = {2 * bps, 1 * bps, 0, 3 * bps};
            for (uint32_t ch = 0; ch < planes && ch < 4; ch++)
                destination[ch] = rgba[ch];
        }
    } else {
        switch (h.colourMode) {
        case 1:
        case 2:
        case 8:
            // Samples in file order.
            c.Bytes(planar.data(), std::min<uint64_t>(c.Left(), planarBytes));
            // A filled pixels vector also tells the steps below that neither another read nor
            // interleaving is needed.
            pixels = planar;
            break;
        case 3:
            // Planes after the third are dropped from the output pixel as well. Modes 4 and 9
            // limit only the planes read, so their pixels keep the document's channel count.
            planes = channels = std::min<uint32_t>(planes, 3);
            break;
        case 4:
            planes = std::min<uint32_t>(planes, 4);
            break;
        case 9:
            planes = std::min<uint32_t>(planes, 3);
            break;
        default:
            // Other colour modes are not exported, but the load still succeeds.
            return true;
        }
        if (pixels.empty()) {
            // Bytes copies nothing when asked for more than is left, so the request is cut to the
            // remaining data; the part a short image lacks keeps its 0xFF fill.
            const uint64_t n = std::min<uint64_t>(c.Left(), uint64_t(planes) * pixelCount * bps);
            c.Bytes(planar.data(), n);
        }
    }
    if (pixels.empty()) Interleave(planar, planes, channels, bps, pixelCount, destination, pixels);
    char base[260];
    ExtractFileTitle(r->path.Text(), base, sizeof base);
    if (r->exportBmp) r->ExportBmp(base, pixels.data(), h.width, h.height, channels);
    if (r->exportDds) r->ExportDds(base, pixels.data(), h.width, h.height, channels);
    return true;
}
