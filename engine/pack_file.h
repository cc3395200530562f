// The reader of one .gdp pack: a count, a directory of named entries, the entries' bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum { PACK_NAME_SIZE = 260, PACK_ENTRY_BYTES = 268, PACK_PATH_SIZE = 260 };

// One directory record: the entry name (backslashes, exact case), its length and its
// absolute offset in the pack file.
struct tag_KLDPACKENTRY {
    char name[PACK_NAME_SIZE];
    uint32_t size;
    uint32_t offset;
};

struct CPackFile {
    char path[PACK_PATH_SIZE]; // empty when closed
    uint32_t entryCount;
    tag_KLDPACKENTRY* entries;    // owned; null when closed or empty
    uint32_t* byName;             // owned: the entries' indices in name order, for FindEntry
    mutable std::string resolved; // the file path was last found at, so reads skip the search
    mutable int heldFile;         // the open the main thread's reads share during a run; -1
    mutable int64_t heldLength;   // its length when opened
    mutable uint32_t readRuns;    // runs begun and not yet ended

    CPackFile();
    ~CPackFile();
    CPackFile(const CPackFile&) = delete;
    CPackFile& operator=(const CPackFile&) = delete;

    // Reads the directory of the pack at path (a game path). False, with the record left as it
    // was, when the file does not open or its directory is damaged.
    bool Open(const char* path);
    // The first entry whose name equals name byte for byte; null when none.
    tag_KLDPACKENTRY* FindEntry(const char* name) const;
    // A new zero-filled buffer of the entry's size holding its bytes (free() it); null when the
    // entry is absent or empty, the pack does not reopen, or the entry cannot be held.
    uint8_t* ReadEntry(const char* name) const { return ReadEntry(FindEntry(name)); }
    // The same for an entry FindEntry gave.
    uint8_t* ReadEntry(const tag_KLDPACKENTRY* entry) const;
    // From BeginReads to the matching EndReads (runs nest) the main thread's reads share one
    // open of the pack file, made at the first of them and closed at the end of the run, so a
    // run of loads opens each pack once. Other threads' reads open the pack each time.
    void BeginReads() const;
    void EndReads() const;
    // Creates the folder named by the text up to each backslash of path (relative folders).
    static void CreateFolders(const char* path);
    // Writes the entry to a loose file of its own name below the current folder. Names that
    // would leave that folder are refused; the file appears whole or not at all.
    bool ExtractEntry(const char* name) const;
    void Close();
};

// A run of reads over packs for the life of the record (a load's scope).
struct PackReadRun {
    const CPackFile* packs;
    size_t count;
    PackReadRun(const CPackFile* packs, size_t count);
    ~PackReadRun();
    PackReadRun(const PackReadRun&) = delete;
    PackReadRun& operator=(const PackReadRun&) = delete;
};
