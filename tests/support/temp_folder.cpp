#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TempFolder::TempFolder(bool enter) {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/qzv_test_XXXXXX";
    if (mkdtemp(tmpl.data())) path_ = tmpl + "/";
    if (enter && !path_.empty()) {
        // An earlier test may have left the process in a folder that is gone by now.
        std::error_code ec;
        fs::path here = fs::current_path(ec);
        previous_ = ec ? std::string("/") : here.string();
        fs::current_path(path_);
    }
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!previous_.empty()) fs::current_path(previous_, ec);
    if (!path_.empty()) fs::remove_all(path_, ec);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

bool ReadFileBytes(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
