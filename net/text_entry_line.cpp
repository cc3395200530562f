// The text entry line: left and right of the cursor kept beside the whole text.
#include "net/text_entry_line.h"
#include "net/net_lock.h"
#include "platform/window/ime.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"

#include <cstdlib>
#include <cstring>

CTextEntryLine TextEntryLine;

namespace {
using LineLock = NetLockHeld;

// Bytes of the character that starts at s: 2 for a lead byte with a second byte, 0 at the end.
int32_t CharWidth(const char* s) {
    if (!s[0]) return 0;
    return TextIsLeadByte(uint8_t(s[0])) && s[1] ? 2 : 1;
}

// The longest prefix of s, at most limit bytes, that ends on a whole character.
size_t WholeCharsWithin(const char* s, size_t limit) {
    size_t n = 0;
    while (s[n]) {
        size_t w = size_t(CharWidth(s + n));
        if (n + w > limit) break;
        n += w;
    }
    return n;
}

// left and right again from the text and the cursor.
void Split(CTextEntryLine* l) {
    size_t len = strlen(l->text);
    size_t at = l->cursor < 0 ? 0 : size_t(l->cursor) > len ? len : size_t(l->cursor);
    l->cursor = int32_t(at);
    memcpy(l->left, l->text, at);
    l->left[at] = 0;
    memcpy(l->right, l->text + at, len - at + 1);
}

// Inserts at the cursor when the whole string fits below the capacity.
void Insert(CTextEntryLine* l, const char* s) {
    if (!l->text || !s || l->cursor < 0 || uint32_t(l->cursor) >= l->capacity) return;
    size_t len = strlen(l->text), add = strlen(s);
    if (add == 0 || len + add >= l->capacity) return;
    memmove(l->text + l->cursor + add, l->text + l->cursor, len - size_t(l->cursor) + 1);
    memcpy(l->text + l->cursor, s, add);
    l->cursor += int32_t(add);
    Split(l);
}

// Back over the character that ends at or crosses the cursor.
void StepLeft(CTextEntryLine* l) {
    if (l->cursor < 2) {
        l->cursor = 0;
        return;
    }
    int32_t i = 0;
    while (i < l->cursor) {
        int32_t w = CharWidth(l->text + i);
        if (w == 0 || i + w >= l->cursor) break;
        i += w;
    }
    l->cursor = i;
}

void StepRight(CTextEntryLine* l) {
    l->cursor += CharWidth(l->text + l->cursor);
}

void RemoveAtCursor(CTextEntryLine* l) {
    int32_t w = CharWidth(l->text + l->cursor);
    if (w == 0) return;
    char* at = l->text + l->cursor;
    memmove(at, at + w, strlen(at + w) + 1);
}

void ClearLines(CTextEntryLine* l) {
    memset(l->composition, 0, sizeof(l->composition));
    memset(l->compositionAttributes, 0, sizeof(l->compositionAttributes));
}

void FreeBuffers(CTextEntryLine* l) {
    free(l->text);
    free(l->left);
    free(l->right);
    l->text = l->left = l->right = nullptr;
}

bool AllocateBuffers(CTextEntryLine* l, uint32_t capacity) {
    l->text = static_cast<char*>(calloc(capacity, 1));
    l->left = static_cast<char*>(calloc(capacity, 1));
    l->right = static_cast<char*>(calloc(capacity, 1));
    if (l->text && l->left && l->right) {
        l->capacity = capacity;
        return true;
    }
    FreeBuffers(l);
    l->capacity = 0;
    return false;
}
} // namespace

CTextEntryLine::CTextEntryLine()
    : cursor(0), capacity(0), text(nullptr), left(nullptr), right(nullptr), composition(),
      compositionAttributes(), spare(nullptr), lock(nullptr), pendingLead(0) {}

int CTextEntryLine::Init(uint32_t size) {
    Destroy();
    cursor = 0;
    pendingLead = 0;
    ClearLines(this);
    lock = SysCreateCriticalSection();
    // A line needs room for one character and its NUL.
    return size >= 2 && AllocateBuffers(this, size) && lock ? 1 : 0;
}

void CTextEntryLine::Clear() {
    LineLock held(lock);
    if (text)
        for (char* b : {text, left, right})
            memset(b, 0, capacity);
    else
        AllocateBuffers(this, TEXT_ENTRY_LINE_SIZE);
    cursor = 0;
    pendingLead = 0;
    ClearLines(this);
    free(spare);
    spare = nullptr;
}

void CTextEntryLine::Destroy() {
    FreeBuffers(this);
    capacity = 0;
    cursor = 0;
    free(spare);
    spare = nullptr;
    if (lock) SysDeleteCriticalSection(lock);
    lock = nullptr;
}

void CTextEntryLine::InsertChar(uint8_t c) {
    LineLock held(lock);
    if (pendingLead) {
        char pair[3] = {char(pendingLead), char(c), 0};
        pendingLead = 0;
        if (c >= 0x40 && c != 0x7F && c != 0xFF) {
            Insert(this, pair);
            return;
        }
    }
    if (TextIsLeadByte(c)) {
        pendingLead = c;
        return;
    }
    if (c < 32 || c > 126) return;
    const char one[2] = {char(c), 0};
    Insert(this, one);
}

void CTextEntryLine::InsertImeResult(uint32_t flags) {
    LineLock held(lock);
    if (!text || capacity < 2) return;
    const uint32_t limit = capacity - 2 < TEXT_ENTRY_LINE_SIZE - 2 ? capacity - 2 : TEXT_ENTRY_LINE_SIZE - 2;
    // Reads one part into a cleared line: at most limit bytes, a string cut to whole characters
    // (read one byte further, so that a character the limit splits is seen whole and dropped).
    auto read = [limit](uint32_t which, char* into) {
        char bytes[TEXT_ENTRY_LINE_SIZE] = {};
        const uint32_t n = ImeGetCompositionString(which, bytes, limit + 1);
        memset(into, 0, TEXT_ENTRY_LINE_SIZE);
        const size_t keep =
            which == IME_GCS_COMPATTR ? (n < limit ? n : limit) : WholeCharsWithin(bytes, limit);
        memcpy(into, bytes, keep);
    };
    if (flags & IME_GCS_RESULTSTR) {
        read(IME_GCS_RESULTSTR, composition);
        Insert(this, composition);
        ClearLines(this);
    } else if (flags & IME_GCS_COMPSTR) {
        read(IME_GCS_COMPSTR, composition);
    }
    if (flags & IME_GCS_COMPATTR) read(IME_GCS_COMPATTR, compositionAttributes);
    if (flags == 0) ClearLines(this);
}

void CTextEntryLine::DeleteBack() {
    LineLock held(lock);
    // Backspace at the start of the line removes nothing.
    if (!text || cursor <= 0) return;
    StepLeft(this);
    RemoveAtCursor(this);
    Split(this);
}

void CTextEntryLine::DeleteForward() {
    LineLock held(lock);
    if (!text) return;
    RemoveAtCursor(this);
    Split(this);
}

void CTextEntryLine::MoveCursor(int32_t delta) {
    LineLock held(lock);
    if (!text || delta == 0) return;
    int32_t length = int32_t(strlen(text));
    int32_t steps = delta < 0 ? -delta : delta;
    int32_t to = cursor + delta;
    if (uint32_t(steps) < capacity && to >= 1 && to <= length - 1) {
        for (int32_t i = 0; i < steps; ++i)
            delta < 0 ? StepLeft(this) : StepRight(this);
    } else {
        cursor = delta < 0 ? 0 : length;
    }
    Split(this);
}

void CTextEntryLine::TakeText(char* out, size_t outSize) {
    LineLock held(lock);
    if (!out || outSize == 0) return;
    out[0] = 0;
    if (!text) return;
    size_t n = WholeCharsWithin(text, outSize - 1);
    memcpy(out, text, n);
    out[n] = 0;
    for (char* b : {text, left, right})
        memset(b, 0, capacity);
    cursor = 0;
}

uint32_t CTextEntryLine::GetLength() {
    LineLock held(lock);
    return uint32_t((text ? strlen(text) : 0) + strnlen(composition, sizeof composition));
}

uint32_t CTextEntryLine::GetCompositionLength() {
    LineLock held(lock);
    return uint32_t(strnlen(composition, sizeof composition));
}
