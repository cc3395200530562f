/*
 * Keeps the strings of one composition message, hands them out by kind, and passes the caret
 * rectangle to SDL. ImeSetCurrent must run before a message's strings are read, since a read sees
 * whatever was set last. One mutex covers both, so a reader cannot meet a half-replaced string.
 */
#include "platform/window/ime.h"

#include "platform/window/window_internal.h"

#include <SDL.h>
#include <cstring>
#include <mutex>

namespace {
std::mutex imeMutex;
ImeStrings current;
} // namespace

void ImeSetCurrent(const ImeStrings& strings) {
    std::lock_guard<std::mutex> lock(imeMutex);
    current = strings;
}

uint32_t ImeGetCompositionString(uint32_t which, void* buffer, uint32_t size) {
    std::lock_guard<std::mutex> lock(imeMutex);
    const std::string* s = which == IME_GCS_RESULTSTR  ? &current.result
                           : which == IME_GCS_COMPATTR ? &current.attributes
                           : which == IME_GCS_COMPSTR  ? &current.composition
                                                       : nullptr;
    if (!s) return 0;
    if (!buffer) return uint32_t(s->size());
    // The cut is by bytes, so it can fall inside a two-byte character.
    const uint32_t n = s->size() < size ? uint32_t(s->size()) : size;
    memcpy(buffer, s->data(), n);
    return n;
}

uint32_t ImeGetCandidateList(uint32_t, void*, uint32_t) {
    return 0;
}

void ImeSetCaretRect(int x, int y, int width, int height) {
    if (!WindowGetSdlWindow()) return;
    SDL_Rect r{x, y, width, height};
    SDL_SetTextInputRect(&r);
}
