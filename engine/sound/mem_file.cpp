/*
 * Keeps the bytes of a file or memory block in one heap copy and serves them through a read
 * position, much as stdio serves a file. Either open function makes the record with its own byte
 * array. Reads advance the position and seeks set it, both holding it within the size, and the
 * close frees array and record together, so a record must not be used after it.
 */
#include "engine/sound/mem_file.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <cstring>

CMemFile* MemFileOpenFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    FILE* f = SysOpenFile(path, mode);
    if (!f) return nullptr;
    CMemFile* mem = nullptr;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        // ftell gives -1 on failure; that, or a length beyond 32 bits, leaves mem null and falls
        // through to the shared fclose.
        if (size >= 0 && static_cast<unsigned long>(size) <= 0xFFFFFFFFul &&
            std::fseek(f, 0, SEEK_SET) == 0) {
            mem = new CMemFile{};
            mem->size = static_cast<uint32_t>(size);
            mem->data = new uint8_t[mem->size ? mem->size : 1];
            if (std::fread(mem->data, 1, mem->size, f) != mem->size) {
                MemFileClose(mem);
                mem = nullptr;
            }
        }
    }
    std::fclose(f);
    return mem;
}

CMemFile* MemFileOpen(const void* data, uint32_t size) {
    if (!data && size) return nullptr;
    auto* mem = new CMemFile{};
    mem->size = size;
    mem->data = new uint8_t[size ? size : 1];
    if (size) std::memcpy(mem->data, data, size);
    return mem;
}

int64_t MemFileRead(void* buffer, uint32_t elementSize, uint32_t count, CMemFile* file) {
    if (!buffer || !file) return -1;
    if (elementSize == 0) return 0;
    // 64-bit product: a large element size times a large count cannot wrap.
    const uint64_t want = uint64_t(elementSize) * count;
    // Cannot wrap, because reads and seeks keep position at or below size.
    const uint64_t left = file->size - file->position;
    const uint64_t n = want < left ? want : left;
    if (n) std::memcpy(buffer, file->data + file->position, n);
    file->position += static_cast<uint32_t>(n);
    // A part element is consumed but not counted: with 10 bytes left, 3 elements of 4 bytes copy
    // 10 bytes and return 2.
    return static_cast<int64_t>(n / elementSize);
}

int MemFileSeek(CMemFile* file, int64_t offset, int whence) {
    if (!file) return -1;
    int64_t base = 0;
    if (whence == 1)
        base = file->position;
    else if (whence == 2)
        base = file->size;
    int64_t pos = base + offset;
    if (pos < 0) pos = 0;
    if (pos > int64_t(file->size)) pos = file->size;
    file->position = static_cast<uint32_t>(pos);
    return 0;
}

int64_t MemFileTell(CMemFile* file) {
    return file ? int64_t(file->position) : -1;
}

int MemFileClose(CMemFile* file) {
    if (!file) return -1;
    delete[] file->data;
    delete file;
    return 0;
}
