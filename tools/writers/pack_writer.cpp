// The pack writer.
#include "tools/writers/pack_writer.h"
#include "platform/formats/byte_order.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Returns false in each case, so that callers can report and leave in one statement; a null error
// drops the reason.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}
} // namespace

// Checks the names and adds up the size first, so a refused list leaves the image untouched. Two
// entries of 3 and 5 bytes give a directory ending at 4 + 2 * 268 = 540, data at 540 and 543, and
// 548 bytes in total.
bool BuildPackImage(const std::vector<PackWriterEntry>& entries, std::vector<uint8_t>* image,
                    std::string* error) {
    // Summed in 64 bits so that an oversized pack is noticed instead of wrapping round. Once the
    // check passes, the 32-bit offsets below cannot overflow.
    uint64_t total = 4 + uint64_t(entries.size()) * 268;
    for (const PackWriterEntry& e : entries) {
        if (e.name.size() >= 260) return Fail(error, "entry name too long: " + e.name);
        if (e.name.find('\0') != std::string::npos) return Fail(error, "entry name holds a NUL");
        total += e.data.size();
    }
    if (total > 0xFFFFFFFFu) return Fail(error, "pack larger than 4 GiB");
    // The zero fill also supplies the padding after each name. As names are shorter than 260
    // bytes, at least one NUL precedes the size field.
    image->assign(size_t(total), 0);
    uint8_t* out = image->data();
    PutLe32(out, uint32_t(entries.size()));
    uint32_t offset = uint32_t(4 + entries.size() * 268);
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* rec = out + 4 + i * 268;
        const PackWriterEntry& e = entries[i];
        std::copy(e.name.begin(), e.name.end(), rec);
        PutLe32(rec + 260, uint32_t(e.data.size()));
        PutLe32(rec + 264, offset);
        std::copy(e.data.begin(), e.data.end(), out + offset);
        offset += uint32_t(e.data.size());
    }
    return true;
}

bool WritePackFile(const std::string& path, const std::vector<PackWriterEntry>& entries, std::string* error) {
    std::vector<uint8_t> image;
    // The image is complete before the file is opened, so bad entries do not truncate an existing
    // pack.
    if (!BuildPackImage(entries, &image, error)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(error, "cannot create " + path);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    // Closing writes out what is still buffered, so the state is tested after it, when a late
    // write error shows as well.
    out.close();
    if (!out) return Fail(error, "cannot write " + path);
    return true;
}

// Replaces the old contents of data. An empty file is a success with no bytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Appends to entries without clearing them; after a read failure, the entries gathered so far
// remain.
bool CollectFolderEntries(const std::string& folder, std::vector<PackWriterEntry>* entries,
                          std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return Fail(error, "not a folder: " + folder);
    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) names.push_back(fs::relative(it->path(), folder, ec).generic_string());
    if (ec) return Fail(error, "cannot walk " + folder);
    // Directory order is unspecified, so sorting makes the pack repeatable. It compares the names
    // while they still have forward slashes, which can differ from the order of the backslash
    // names.
    std::sort(names.begin(), names.end());
    for (const std::string& rel : names) {
        PackWriterEntry e;
        e.name = rel;
        // Only the stored name changes; rel keeps its forward slashes for opening the file.
        std::replace(e.name.begin(), e.name.end(), '/', '\\');
        if (!ReadWholeFile((fs::path(folder) / rel).string(), &e.data))
            return Fail(error, "cannot read " + rel);
        entries->push_back(std::move(e));
    }
    return true;
}

bool CollectListEntries(const std::string& listFile, std::vector<PackWriterEntry>* entries,
                        std::string* error) {
    std::ifstream in(listFile, std::ios::binary);
    if (!in) return Fail(error, "cannot open " + listFile);
    fs::path base = fs::path(listFile).parent_path();
    std::string line;
    // Skipped lines are counted too, so the number in an error message matches the list file.
    for (int number = 1; std::getline(in, line); ++number) {
        // The file is opened in binary mode, so a CRLF line still ends in its CR here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The first tab separates the two parts, and any later one belongs to the file path.
        // Neither part may be empty.
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size())
            return Fail(error, listFile + ":" + std::to_string(number) + ": expected name<TAB>file");
        PackWriterEntry e;
        e.name = line.substr(0, tab);
        fs::path file = line.substr(tab + 1);
        if (file.is_relative()) file = base / file;
        if (!ReadWholeFile(file.string(), &e.data)) return Fail(error, "cannot read " + file.string());
        entries->push_back(std::move(e));
    }
    return true;
}
