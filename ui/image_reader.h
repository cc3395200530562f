// The class library's base for readers of layered image files: it owns the image files it
// wrote, held in memory.
#pragma once

#include "ui/kld_string.h"
#include "ui/list.h"

// One image file held in memory.
struct tag_KLDIMAGEDATA {
    tag_KLDSTRING name; // the file name it was written under
    uint8_t* data;      // the file's bytes, owned
    uint32_t size;
};

// A new image record with a copy of the name and the bytes; null when it cannot be made.
tag_KLDIMAGEDATA* NewImageData(const char* name, const uint8_t* data, uint32_t size);
void FreeImageData(tag_KLDIMAGEDATA* image);

class CImageReader : public CResourceBase {
  public:
    CList<tag_KLDIMAGEDATA*> images; // owns its items

    CImageReader() = default;
    // Duplicates every image (name and bytes).
    CImageReader(const CImageReader& source);
    ~CImageReader() override { FreeImages(); }

    LIBRARY_CLASS_SLOTS(CImageReader, "CImageReader", 40)
    uint32_t Release() override;
    // Reads nothing; 1.
    virtual uint32_t LoadFile(const char* path);

  private:
    void FreeImages();
};
