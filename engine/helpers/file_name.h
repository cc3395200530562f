// The file name of a path (after its last backslash) and the extension of a name (after its last dot).
#pragma once

// A pointer into the text just after the last separator; the whole text when there is none, the
// empty text at its end when it ends in the separator; null for null.
const char* GetFileName(const char* path);
const char* GetFileExtension(const char* name);

inline char* GetFileName(char* path) {
    return const_cast<char*>(GetFileName(static_cast<const char*>(path)));
}
inline char* GetFileExtension(char* name) {
    return const_cast<char*>(GetFileExtension(static_cast<const char*>(name)));
}
// A relative name that stays below the folder it is taken from: no drive, no leading, doubled or
// trailing separator, no "." or ".." parts (either separator). False for null or empty.
bool IsContainedName(const char* name);
