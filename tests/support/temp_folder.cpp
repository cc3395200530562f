/*
 * Creates a uniquely named folder with mkdtemp and deletes it on destruction; when creation fails
 * path_ stays empty, and entering and removal are both skipped.
 */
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
    // Leaves the folder before it is removed; the error-code overloads report failure without
    // throwing out of the destructor.
    if (!previous_.empty()) fs::current_path(previous_, ec);
    if (!path_.empty()) fs::remove_all(path_, ec);
}

std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    static TempFolder folder;
    const std::string path = folder.File(name);
    WriteFileBytes(path, bytes);
    return path;
}
