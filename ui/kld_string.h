// The class library's owned text record: an AllocAligned copy and its length.
#pragma once

#include <cstdint>

struct tag_KLDSTRING {
    char* text = nullptr; // NUL-terminated, owned
    uint32_t length = 0;  // bytes without the NUL

    tag_KLDSTRING() = default;
    tag_KLDSTRING(const tag_KLDSTRING&) = delete;
    tag_KLDSTRING& operator=(const tag_KLDSTRING&) = delete;
    ~tag_KLDSTRING() { Clear(); }

    // The source's length and, when it has text, a copy of it. 0 when the copy cannot be made.
    int Copy(const tag_KLDSTRING& source);
    // A copy of text (null clears); 0 when the copy cannot be made.
    int Set(const char* source);
    // A buffer of length + 1 zero bytes for the caller to fill; null when it cannot be made.
    char* Alloc(uint32_t n);
    // Frees the text; both fields 0; 1.
    int Clear();
    const char* Text() const { return text ? text : ""; }
};
