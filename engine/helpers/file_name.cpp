// Splitting names off paths.
#include "engine/helpers/file_name.h"

#include <cstring>

namespace {
const char* AfterLast(const char* text, char separator) {
    if (!text) return nullptr;
    const char* last = std::strrchr(text, separator);
    return last ? last + 1 : text;
}
} // namespace

const char* GetFileName(const char* path) {
    // A forward slash does not count here: "a/b.txt" comes back whole, while "a\b.txt" gives
    // "b.txt".
    return AfterLast(path, '\\');
}
const char* GetFileExtension(const char* name) {
    // Dots in folder names count too, so pass a bare name: "v1.2\readme" gives "2\readme".
    return AfterLast(name, '.');
}

bool IsContainedName(const char* name) {
    if (!name || !*name) return false;
    if (std::strchr(name, ':')) return false;
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            size_t len = size_t(p - part);
            if (len == 0) return false;
            // The length tests reject just these two parts; names such as "..." or ".cfg" pass.
            if ((len == 1 && part[0] == '.') || (len == 2 && part[0] == '.' && part[1] == '.')) return false;
            if (*p == 0) return true;
            part = p + 1;
        }
    }
}
