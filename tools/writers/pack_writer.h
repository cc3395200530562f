// Writes .gdp packs: a u32 count, 268-byte directory records, then the entries' bytes in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackWriterEntry {
    std::string name; // kept exactly: backslashes and case as given
    std::vector<uint8_t> data;
};

// The whole pack image; false (with a reason) for a name of 260 bytes or more, or a pack that
// does not fit 32-bit offsets.
bool BuildPackImage(const std::vector<PackWriterEntry>& entries, std::vector<uint8_t>* image,
                    std::string* error = nullptr);
bool WritePackFile(const std::string& path, const std::vector<PackWriterEntry>& entries,
                   std::string* error = nullptr);

// Every regular file below folder, named by its path relative to folder with backslashes,
// in sorted order.
bool CollectFolderEntries(const std::string& folder, std::vector<PackWriterEntry>* entries,
                          std::string* error = nullptr);
// Entries from a list file: one "entry name<TAB>file path" per line; empty lines and lines
// starting with '#' are skipped; relative file paths are taken from the list's folder.
bool CollectListEntries(const std::string& listFile, std::vector<PackWriterEntry>* entries,
                        std::string* error = nullptr);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data);
