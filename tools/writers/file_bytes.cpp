/*
 * Moves whole files between disk and memory in binary mode, so no newline translation alters the
 * bytes.
 */
#include "tools/writers/file_bytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::path p(path);
    // Passing ec keeps create_directories from throwing; a folder that could not be made shows up
    // as a failed open.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

bool ReadFileBytes(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    // Returning here leaves the caller's string as it was.
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
