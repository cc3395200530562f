// Between the Photoshop reader's source files: one load in progress and its sections.
#pragma once

#include "ui/psd_reader.h"

class CPsdCursor;

struct PsdLoad {
    CPSDReader* reader;
    uint64_t pictureBytes; // layer pictures allocated so far
};

uint64_t PsdMaxPictureBytes();
tag_PSD_LAYER_INFO* NewPsdLayer();
void FreePsdLayer(tag_PSD_LAYER_INFO* layer);
bool ReadLayerSection(PsdLoad* load, CPsdCursor& cursor);
bool ReadMergedImage(PsdLoad* load, CPsdCursor& cursor);
// PackBits that also reports the source bytes it used.
uint32_t DecodePackBitsCounted(const uint8_t* source, uint32_t sourceSize, uint8_t* output,
                               uint32_t outputSize, uint32_t* used);
