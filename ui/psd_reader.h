// The Photoshop document reader (version 1, big-endian): header, colour-mode data, the
// image resources it knows, every layer record with its channels decoded into interleaved
// 8-bit pixels (blue, green, red, transparency), and the merged image. Damaged documents
// (sizes past their section or the file, impossible rectangles, pictures too large) fail the
// load cleanly. Decoded layers and the merged image can be written out as .bmp and .dds files.
#pragma once

#include "ui/image_reader.h"

struct tag_PSD_CHANNEL_LENGTH_INFO {
    int32_t id; // 0 red, 1 green, 2 blue, -1 transparency (masks -2, -3)
    uint32_t length;
};

struct tag_PSD_CHANNEL_SOURCE_DEST_RANGE {
    uint8_t source[4];
    uint8_t destination[4];
};

// Photoshop layer flags the scene builder reads.
enum PsdLayerFlag : uint8_t { PSD_LAYER_HIDDEN = 2, PSD_LAYER_GROUP_MARKER = 16 };
// The name of a layer group's opening marker.
inline constexpr char kPsdGroupOpening[] = "</Layer group>";

struct tag_PSD_LAYER_INFO {
    int32_t left, top, right, bottom; // canvas pixels
    uint16_t channelCount;
    CList<tag_PSD_CHANNEL_LENGTH_INFO>* channels; // owned
    uint8_t* pixels;                              // owned: the decoded layer
    uint32_t pixelSize;
    uint32_t blendKey;
    uint8_t opacity, clipping, flags, filler;
    uint8_t greySource[4], greyDestination[4];
    CList<tag_PSD_CHANNEL_SOURCE_DEST_RANGE>* ranges; // owned
    tag_KLDSTRING name;                               // at most 255 bytes
};

struct PsdHeader {
    uint32_t signature;
    uint16_t version;
    uint8_t reserved[6];
    uint16_t channels;
    uint32_t height, width;
    uint16_t depth, colourMode;
};

struct PsdResourceHeader {
    uint32_t sectionLength, signature;
    uint16_t id;
    tag_KLDSTRING name;
    uint32_t dataSize;
};

struct PsdResolution {
    uint16_t horizontal;
    uint32_t horizontalRest;
    uint16_t widthUnit;
    uint16_t vertical;
    uint32_t verticalRest;
    uint16_t heightUnit;
    uint32_t present;
};

struct PsdHeaderCopy {
    uint16_t channels, rows, columns, depth, mode;
    uint32_t present;
};

struct PsdDisplayInfo {
    uint16_t colourSpace, components[4], opacity;
    uint32_t kind;
    uint8_t padding;
    uint32_t present;
};

struct PsdThumbnail {
    uint32_t format, width, height, widthBytes, totalSize, compressedSize;
    uint16_t bitsPerPixel, planes;
    uint8_t* data; // owned
    uint32_t dataSize;
    uint32_t present;
};

// Layer pictures (and the canvas-sized merged image) larger than this are refused.
constexpr uint64_t kPsdMaxPictureBytes = uint64_t(1) << 30;
// Documents and layers wider or taller than this are refused.
constexpr uint32_t kPsdMaxSide = 30000;
// Lowers the picture limit (fuzzing keeps each run small); 0 restores it.
void PsdSetMaxPictureBytes(uint64_t bytes);

class CPSDReader : public CImageReader {
  public:
    tag_KLDSTRING path;
    uint32_t littleEndian = 0; // never set: documents are big-endian
    PsdHeader header{};
    uint32_t colourModeLength = 0;
    uint8_t* colourModeData = nullptr; // owned
    PsdResourceHeader resource{};
    uint32_t bytesPerSample = 0;
    PsdResolution resolution{};
    PsdHeaderCopy headerCopy{};
    PsdDisplayInfo displayInfo{};
    PsdThumbnail thumbnail{};
    uint32_t rightsFlag = 0;
    uint32_t globalAngle = 0;
    uint16_t indexedColourCount = 0;
    uint16_t transparencyIndex = 0;
    uint16_t mergedCompression = 0;
    uint32_t layerSizedOutput = 1; // 0: each layer expanded to the whole canvas
    uint32_t exportDds = 0, exportBmp = 0;
    // The folder exports are written into (empty: the current folder).
    tag_KLDSTRING exportFolder;
    CList<tag_PSD_LAYER_INFO*> layers; // owns its records; bottom layer first

    CPSDReader() = default;
    // Deep copy of every field, layer and buffer.
    CPSDReader(const CPSDReader& source);
    ~CPSDReader() override { FreeOwn(); }

    LIBRARY_CLASS_SLOTS(CPSDReader, "CPSDReader", 264)
    uint32_t Release() override;

    // Reads the document; 0 when it cannot be opened or is damaged (what was read before
    // the failure stays until Release).
    uint32_t LoadFile(const char* path) override;
    // The same from the document's bytes.
    uint32_t LoadBytes(const uint8_t* data, size_t size);

    // Writes the picture as name.bmp / name.dds into the export folder and keeps the file's
    // bytes as an image; 1 (nothing for an empty picture), 0 when the file cannot be made.
    uint32_t ExportBmp(const char* name, const uint8_t* pixels, uint32_t width, uint32_t height,
                       uint32_t channels);
    uint32_t ExportDds(const char* name, const uint8_t* pixels, uint32_t width, uint32_t height,
                       uint32_t channels);

    uint32_t LayerCount() const { return layers.count; }
    const tag_PSD_LAYER_INFO* Layer(uint32_t index) const {
        return index < layers.count ? layers.items[index] : nullptr;
    }

  private:
    void FreeOwn();
};

// PackBits: header n < 128 copies n + 1 bytes, n > 128 repeats the next byte 257 - n times,
// 128 does nothing. Stops when the source is used up or the output is full (tested before
// each header); never writes past outputSize. Returns the bytes written.
uint32_t DecodePackBits(const uint8_t* source, uint32_t sourceSize, uint8_t* output, uint32_t outputSize);
