// The pack reader: the directory is kept in memory, each read reopens the pack (by the path it
// was found at, searched again only when that no longer opens) and reads at the entry's offset.
#include "engine/pack_file.h"
#include "engine/helpers/file_name.h"
#include "platform/formats/byte_order.h"
#include "platform/sys/sys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Length of an open file, or -1.
long FileLength(FILE* f) {
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    long n = ftell(f);
    if (fseek(f, 0, SEEK_SET) != 0) return -1;
    return n;
}

// Writes the bytes to a new temporary file beside target and renames it over target.
bool WriteWholeFile(const std::string& target, const uint8_t* data, uint32_t size) {
    static unsigned serial = 0;
    std::string temp;
    FILE* f = nullptr;
    for (int attempt = 0; attempt < 100 && !f; ++attempt) {
        temp = target + ".part" + std::to_string(++serial);
        f = fopen(temp.c_str(), "wbx");
    }
    if (!f) return false;
    bool ok = true;
    for (uint32_t done = 0; ok && done < size;) {
        uint32_t piece = size - done < 1024 ? size - done : 1024;
        ok = fwrite(data + done, 1, piece, f) == piece;
        done += piece;
    }
    ok = fclose(f) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) remove(temp.c_str());
    return ok;
}
} // namespace

CPackFile::CPackFile()
    : path{}, entryCount(0), entries(nullptr), byName(nullptr), heldFile(-1), heldLength(-1), readRuns(0) {}

CPackFile::~CPackFile() {
    Close();
}

bool CPackFile::Open(const char* packPath) {
    if (!packPath || strlen(packPath) >= sizeof(path)) return false;
    const std::string where = SysResolvePath(packPath);
    FILE* f = where.empty() ? nullptr : fopen(where.c_str(), "rb");
    if (!f) return false;
    long length = FileLength(f);
    uint8_t head[4];
    bool ok = length >= 4 && fread(head, 1, 4, f) == 4;
    uint32_t count = ok ? GetLe32(head) : 0;
    // The directory must lie inside the file.
    ok = ok && uint64_t(count) * PACK_ENTRY_BYTES <= uint64_t(length - 4);
    uint8_t* raw = nullptr;
    tag_KLDPACKENTRY* table = nullptr;
    if (ok && count > 0) {
        size_t bytes = size_t(count) * PACK_ENTRY_BYTES;
        raw = static_cast<uint8_t*>(malloc(bytes));
        table = static_cast<tag_KLDPACKENTRY*>(calloc(count, sizeof(tag_KLDPACKENTRY)));
        ok = raw && table && fread(raw, 1, bytes, f) == bytes;
        for (uint32_t i = 0; ok && i < count; ++i) {
            const uint8_t* r = raw + size_t(i) * PACK_ENTRY_BYTES;
            // Every name must end within its field.
            ok = memchr(r, 0, PACK_NAME_SIZE) != nullptr;
            memcpy(table[i].name, r, PACK_NAME_SIZE);
            table[i].size = GetLe32(r + 260);
            table[i].offset = GetLe32(r + 264);
        }
    }
    fclose(f);
    free(raw);
    if (!ok) {
        free(table);
        return false;
    }
    // The entries in name order (equal names in directory order), for lookups by halving.
    uint32_t* order = count ? static_cast<uint32_t*>(malloc(size_t(count) * sizeof(uint32_t))) : nullptr;
    if (count && !order) {
        free(table);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order, order + count,
                     [table](uint32_t a, uint32_t b) { return strcmp(table[a].name, table[b].name) < 0; });
    Close();
    snprintf(path, sizeof(path), "%s", packPath);
    resolved = where;
    entryCount = count;
    entries = table;
    byName = order;
    return true;
}

tag_KLDPACKENTRY* CPackFile::FindEntry(const char* name) const {
    if (!name || !entries || !byName) return nullptr;
    const uint32_t* first =
        std::lower_bound(byName, byName + entryCount, name,
                         [this](uint32_t i, const char* n) { return strcmp(entries[i].name, n) < 0; });
    if (first == byName + entryCount || strcmp(entries[*first].name, name) != 0) return nullptr;
    return &entries[*first];
}

uint8_t* CPackFile::ReadEntry(const tag_KLDPACKENTRY* e) const {
    if (!e || e->size == 0 || !path[0]) return nullptr;
    const bool run = readRuns > 0 && SysIsMainThread();
    int file = run ? heldFile : -1;
    if (file < 0) file = SysOpenRead(resolved);
    if (file < 0) {
        // The folders changed since the pack was found: search its path again.
        std::string again = SysResolvePath(path);
        file = SysOpenRead(again);
        if (file < 0) return nullptr;
        resolved = again;
    }
    // Bytes past the end of the pack read as zeros, but an entry that starts past the end or
    // is longer than the whole pack is damage, not a short tail.
    const int64_t length = run && file == heldFile ? heldLength : SysFileLength(file);
    uint8_t* buffer = nullptr;
    if (length >= 0 && e->offset <= uint64_t(length) && e->size <= uint64_t(length)) {
        buffer = static_cast<uint8_t*>(malloc(e->size));
        if (buffer) {
            const size_t got = SysReadAt(file, e->offset, buffer, e->size);
            memset(buffer + got, 0, e->size - got);
        }
    }
    if (run) {
        heldFile = file;
        heldLength = length;
    } else
        SysCloseRead(file);
    return buffer;
}

void CPackFile::BeginReads() const {
    if (SysIsMainThread()) ++readRuns;
}

void CPackFile::EndReads() const {
    if (!SysIsMainThread() || readRuns == 0 || --readRuns > 0) return;
    SysCloseRead(heldFile);
    heldFile = -1;
}

void CPackFile::CreateFolders(const char* folderPath) {
    if (!folderPath) return;
    std::string prefix;
    for (size_t i = 0; folderPath[i]; ++i) {
        prefix.push_back(folderPath[i]);
        if (folderPath[i] != '\\') continue;
        SysMakeFolders(SysResolvePath(prefix.c_str()));
        // The character after a backslash is taken as it is, never as a separator.
        if (!folderPath[i + 1]) break;
        prefix.push_back(folderPath[++i]);
    }
}

bool CPackFile::ExtractEntry(const char* name) const {
    if (!IsContainedName(name)) return false;
    const tag_KLDPACKENTRY* e = FindEntry(name);
    if (!e) return false;
    uint32_t size = e->size;
    uint8_t* data = ReadEntry(e);
    if (!data) return false;
    CreateFolders(name);
    bool ok = WriteWholeFile(SysResolvePath(name), data, size);
    free(data);
    return ok;
}

void CPackFile::Close() {
    path[0] = 0;
    resolved.clear();
    SysCloseRead(heldFile);
    heldFile = -1;
    entryCount = 0;
    free(entries);
    entries = nullptr;
    free(byName);
    byName = nullptr;
}

PackReadRun::PackReadRun(const CPackFile* runPacks, size_t runCount) : packs(runPacks), count(runCount) {
    for (size_t i = 0; i < count; ++i)
        packs[i].BeginReads();
}

PackReadRun::~PackReadRun() {
    for (size_t i = 0; i < count; ++i)
        packs[i].EndReads();
}
