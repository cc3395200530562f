/*
 * Keeps one owned text and its byte length. Copy and Set both empty the record and then allocate
 * through Alloc, so a failed allocation leaves null text and length 0.
 */
#include "ui/kld_string.h"

#include "ui/aligned_alloc.h"

#include <cstring>

int tag_KLDSTRING::Copy(const tag_KLDSTRING& source) {
    if (&source == this) return 1;
    Clear();
    // A source without text still passes on its length, so length can be nonzero here while text
    // is null.
    if (!source.text) {
        length = source.length;
        return 1;
    }
    if (!Alloc(source.length)) return 0;
    strncpy(text, source.text, length);
    return 1;
}

int tag_KLDSTRING::Set(const char* source) {
    Clear();
    if (!source) return 1;
    size_t n = strlen(source);
    if (n >= UINT32_MAX || !Alloc(uint32_t(n))) return 0;
    memcpy(text, source, n);
    return 1;
}

char* tag_KLDSTRING::Alloc(uint32_t n) {
    Clear();
    text = static_cast<char*>(AllocAligned(size_t(n) + 1, 16));
    if (text) length = n;
    return text;
}

int tag_KLDSTRING::Clear() {
    FreeAligned(text);
    text = nullptr;
    length = 0;
    return 1;
}
