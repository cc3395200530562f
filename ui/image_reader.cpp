/*
 * Builds, duplicates and frees image records held in memory, each owning its name and bytes. The
 * reader frees the records in its list on release and on destruction.
 */
#include "ui/image_reader.h"

#include <cstring>
#include <new>

tag_KLDIMAGEDATA* NewImageData(const char* name, const uint8_t* data, uint32_t size) {
    void* memory = AllocAligned(sizeof(tag_KLDIMAGEDATA), 16);
    if (!memory) return nullptr;
    // Zeroed at once, so FreeImageData can take the half-built record when a later step fails.
    auto* image = new (memory) tag_KLDIMAGEDATA{};
    image->data = static_cast<uint8_t*>(AllocAligned(size, 16));
    if (!image->data || !image->name.Set(name)) {
        FreeImageData(image);
        return nullptr;
    }
    if (size) memcpy(image->data, data, size);
    image->size = size;
    return image;
}

void FreeImageData(tag_KLDIMAGEDATA* image) {
    if (!image) return;
    FreeAligned(image->data);
    // The record was built by placement new, so its destructor is run by hand before its memory
    // goes back.
    image->~tag_KLDIMAGEDATA();
    FreeAligned(image);
}

CImageReader::CImageReader(const CImageReader& source) : CResourceBase(source), images(source.images) {
    // The copied list still holds the source's pointers. Each is replaced by a duplicate, or both
    // readers would free the same record.
    for (uint32_t i = 0; i < images.count; i++) {
        const tag_KLDIMAGEDATA* from = images.items[i];
        images.items[i] = from ? NewImageData(from->name.text, from->data, from->size) : nullptr;
    }
}

void CImageReader::FreeImages() {
    for (uint32_t i = 0; i < images.count; i++) {
        FreeImageData(images.items[i]);
        images.items[i] = nullptr;
    }
    images.Release();
}

uint32_t CImageReader::Release() {
    FreeImages();
    return CResourceBase::Release();
}

uint32_t CImageReader::LoadFile(const char*) {
    return 1;
}
