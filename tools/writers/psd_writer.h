// Photoshop documents for tests and fuzz seeds, written big-endian section by section:
// header, colour-mode data, image resources, layer records with their channel data (raw or
// PackBits), the global mask, one additional-information block and the merged image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PsdChannelSpec {
    int16_t id = 0;
    uint16_t compression = 0;   // 0 raw, 1 PackBits (encoded by the writer), others as given
    std::vector<uint8_t> plane; // the samples (raw), or what PackBits encodes
    int64_t lengthOverride = -1; // a stored length that differs from the data written
};

struct PsdLayerSpec {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<PsdChannelSpec> channels;
    uint8_t opacity = 255, flags = 0;
    std::string name;
    std::vector<uint8_t> ranges;    // blending ranges (8 bytes of grey, then 8 per channel)
    std::vector<uint8_t> tagged;    // tagged blocks after the name
    uint32_t blendSignature = 0x3842494D;
};

struct PsdResourceSpec {
    uint16_t id = 0;
    std::string name;
    std::vector<uint8_t> data;
};

struct PsdDocSpec {
    uint16_t version = 1;
    uint16_t channels = 3;
    uint32_t width = 16, height = 16;
    uint16_t depth = 8, mode = 3;
    std::vector<uint8_t> colourMode;
    std::vector<PsdResourceSpec> resources;
    std::vector<PsdLayerSpec> layers;
    bool negativeLayerCount = false;
    bool additionalInfo = true;
    uint32_t additionalSignature = 0x3842494D;
    uint16_t mergedCompression = 0;
    std::vector<uint8_t> merged; // the merged image's data after its compression
};

// Literal runs of at most 128 bytes and repeat runs of 3 to 128 equal bytes.
std::vector<uint8_t> EncodePackBits(const std::vector<uint8_t>& bytes);
// A layer of the given rectangle whose channels (ids as given) are raw planes of one value each.
PsdLayerSpec FlatPsdLayer(const std::string& name, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          const std::vector<int16_t>& ids, uint8_t value = 0x80);
std::vector<uint8_t> WritePsd(const PsdDocSpec& doc);
// Offset of the layer section's total length field in a document from WritePsd.
size_t PsdLayerSectionOffset(const PsdDocSpec& doc);
