// Builds, lists and extracts .gdp packs.
//   qzv_pack_tool build OUT.gdp FOLDER        every file below FOLDER, named by its relative path
//   qzv_pack_tool build-list OUT.gdp LIST     entries from "name<TAB>file" lines
//   qzv_pack_tool list PACK                   name, size and offset of each entry
//   qzv_pack_tool extract PACK FOLDER [NAME...]  entries (all when none named) below FOLDER
#include "engine/pack_file.h"
#include "platform/sys/sys.h"
#include "tools/writers/pack_writer.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
int Usage() {
    fprintf(stderr, "usage: qzv_pack_tool build OUT.gdp FOLDER | build-list OUT.gdp LIST | list PACK |"
                    " extract PACK FOLDER [NAME...]\n");
    return 2;
}

int Build(const std::string& out, const std::string& source, bool fromList) {
    std::vector<PackWriterEntry> entries;
    std::string error;
    bool ok = fromList ? CollectListEntries(source, &entries, &error)
                       : CollectFolderEntries(source, &entries, &error);
    if (ok) ok = WritePackFile(out, entries, &error);
    if (!ok) {
        fprintf(stderr, "qzv_pack_tool: %s\n", error.c_str());
        return 1;
    }
    printf("%zu entries written to %s\n", entries.size(), out.c_str());
    return 0;
}

// The pack path as an absolute path, so it still opens after the current folder changes.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string command = argv[1];
    if ((command == "build" || command == "build-list") && argc == 4)
        return Build(argv[2], argv[3], command == "build-list");
    if (command != "list" && command != "extract") return Usage();
    CPackFile pack;
    std::string packPath = Absolute(argv[2]);
    if (!pack.Open(packPath.c_str())) {
        fprintf(stderr, "qzv_pack_tool: cannot read the pack %s\n", argv[2]);
        return 1;
    }
    if (command == "list") {
        for (uint32_t i = 0; i < pack.entryCount; ++i)
            printf("%10u %10u %s\n", pack.entries[i].size, pack.entries[i].offset, pack.entries[i].name);
        return 0;
    }
    if (argc < 4) return Usage();
    if (!SysMakeFolders(argv[3]) || !SysSetCurrentFolder(argv[3])) {
        fprintf(stderr, "qzv_pack_tool: cannot enter %s\n", argv[3]);
        return 1;
    }
    std::vector<std::string> names;
    for (int i = 4; i < argc; ++i)
        names.push_back(argv[i]);
    if (names.empty())
        for (uint32_t i = 0; i < pack.entryCount; ++i)
            names.push_back(pack.entries[i].name);
    int failures = 0;
    for (const std::string& name : names) {
        if (!pack.ExtractEntry(name.c_str())) {
            fprintf(stderr, "qzv_pack_tool: not extracted: %s\n", name.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
