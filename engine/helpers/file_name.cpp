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
    return AfterLast(path, '\\');
}
const char* GetFileExtension(const char* name) {
    return AfterLast(name, '.');
}
