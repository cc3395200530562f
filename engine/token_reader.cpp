// The text tokeniser.
#include "engine/token_reader.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// atoi without its undefined overflow: out-of-range values saturate.
int ToInt(const char* s) {
    long v = strtol(s, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

// atof narrowed to f32, out-of-range values becoming infinities.
float ToFloat(const char* s) {
    double d = strtod(s, nullptr);
    if (d > double(FLT_MAX)) return HUGE_VALF;
    if (d < -double(FLT_MAX)) return -HUGE_VALF;
    return float(d);
}

// Longest text a reader holds: its size must stay below the u32 range with its NUL.
constexpr uint64_t kTextMax = 0xFFFFFFF0u;
} // namespace

CTokenReader::CTokenReader() : text(nullptr), separators{}, separatorCount(0), size(0), position(0) {}

CTokenReader::~CTokenReader() {
    free(text);
}

// Takes a buffer of at least length + 2 bytes holding the text's length characters.
void CTokenReader::TakeText(char* newText, uint32_t length) {
    Free();
    // Two NULs: one inside the scan limit, one more so a look at position + 1 stays inside.
    text = newText;
    text[length] = 0;
    text[length + 1] = 0;
    size = length + 1;
    position = 0;
}

bool CTokenReader::LoadFile(const char* path) {
    // Only regular files: a device or pipe would never end.
    if (!path || !SysFileExists(path)) return false;
    FILE* f = SysOpenFile(path, "r");
    if (!f) return false;
    size_t capacity = 4096, length = 0;
    char* buf = static_cast<char*>(malloc(capacity));
    while (buf) {
        if (capacity - length <= 2) {
            if (capacity >= kTextMax) {
                free(buf);
                buf = nullptr;
                break;
            }
            size_t grown = capacity * 2 > kTextMax ? size_t(kTextMax) : capacity * 2;
            char* more = static_cast<char*>(realloc(buf, grown));
            if (!more) {
                free(buf);
                buf = nullptr;
                break;
            }
            buf = more;
            capacity = grown;
        }
        size_t n = fread(buf + length, 1, capacity - length - 2, f);
        length += n;
        if (n == 0) break;
    }
    bool failed = !buf || ferror(f);
    fclose(f);
    if (failed) {
        free(buf);
        return false;
    }
    TakeText(buf, uint32_t(length));
    return true;
}

// The end of the text takes the place of the last byte: the game's files end with a line
// break that is dropped here, and their readers expect exactly that token stream.
bool CTokenReader::LoadMemory(const void* data, uint32_t length) {
    if (!data || length == 0 || length > kTextMax) return false;
    char* buf = static_cast<char*>(malloc(size_t(length) + 1));
    if (!buf) return false;
    memcpy(buf, data, length);
    TakeText(buf, length - 1);
    return true;
}

void CTokenReader::SetSeparators(const char* characters) {
    memset(separators, 0, sizeof(separators));
    separatorCount = 0;
    if (!characters) return;
    while (separatorCount < SEPARATOR_MAX && characters[separatorCount]) {
        separators[separatorCount] = characters[separatorCount];
        ++separatorCount;
    }
}

void CTokenReader::Free() {
    free(text);
    text = nullptr;
    size = 0;
    position = 0;
    memset(separators, 0, sizeof(separators));
    separatorCount = 0;
}

bool CTokenReader::IsSeparator(char c) const {
    for (int32_t i = 0; i < separatorCount; ++i)
        if (separators[i] == c) return true;
    return false;
}

// A "//" at the position runs to the next line feed, which is left for the scan. The
// character right after the slashes is passed over unseen, as the game's files expect.
void CTokenReader::SkipComment() {
    if (position >= size || text[position] != '/' || text[position + 1] != '/') return;
    position += 2;
    while (position < size) {
        ++position;
        if (position < size && text[position] == '\n') break;
    }
}

int CTokenReader::NextToken(char* buffer, uint32_t capacity) {
    if (!buffer || capacity == 0) return -1;
    buffer[0] = 0;
    if (!text || position >= size) return -1;
    while (position < size) {
        SkipComment();
        if (position >= size || !IsSeparator(text[position])) break;
        ++position;
    }
    if (position >= size) return -1;
    uint32_t n = 0;
    while (position < size && !IsSeparator(text[position])) {
        if (n + 1 < capacity) buffer[n++] = text[position];
        ++position;
    }
    buffer[n] = 0;
    return 0;
}

int CTokenReader::PeekToken(char* buffer, uint32_t capacity) {
    uint32_t saved = position;
    int r = NextToken(buffer, capacity);
    position = saved;
    return r;
}

// A double quote at the position: moves past its closing quote (or to the end) and true.
bool CTokenReader::SkipText() {
    if (position >= size || text[position] != '"') return false;
    ++position;
    while (position < size && text[position] != '"')
        ++position;
    if (position < size) ++position;
    return true;
}

int CTokenReader::SkipBlockIn(bool outsideTexts) {
    if (!text || position >= size) return -1;
    while (position < size) {
        SkipComment();
        if (position >= size) break;
        if (outsideTexts && SkipText()) continue;
        if (text[position] == '{') {
            ++position;
            break;
        }
        ++position;
    }
    if (position >= size) return -1;
    int depth = 1;
    while (depth > 0 && position < size) {
        SkipComment();
        if (position >= size) break;
        if (outsideTexts && SkipText()) continue;
        if (text[position] == '{') ++depth;
        if (text[position] == '}') --depth;
        ++position;
    }
    return 0;
}

int CTokenReader::SkipBlock() {
    return SkipBlockIn(false);
}

int CTokenReader::SkipBlockOutsideTexts() {
    return SkipBlockIn(true);
}

int CTokenReader::FindAnyIn(const char* characters, bool outsideTexts) {
    if (!text || !characters || position >= size) return -1;
    while (position < size) {
        SkipComment();
        if (position >= size) break;
        char c = text[position];
        for (const char* p = characters; *p; ++p)
            if (*p == c) return 0;
        if (outsideTexts && SkipText()) continue;
        ++position;
    }
    return -1;
}

int CTokenReader::FindAny(const char* characters) {
    return FindAnyIn(characters, false);
}

int CTokenReader::SkipPast(const char* characters) {
    if (FindAny(characters) != 0) return -1;
    ++position;
    return 0;
}

int CTokenReader::SkipPastOutsideTexts(const char* characters) {
    if (FindAnyIn(characters, true) != 0) return -1;
    ++position;
    return 0;
}

char* CTokenReader::ReadQuotedString() {
    if (FindAny("\"") != 0) return nullptr;
    ++position;
    if (position >= size) return nullptr;
    uint32_t start = position, collected = 0;
    while (position < size - 1 && text[position] != '"') {
        ++collected;
        ++position;
    }
    // Past the closing quote, or past the end of the text when there is none.
    position = position < size - 1 ? position + 1 : size;
    uint32_t kept = collected < QUOTED_STRING_MAX ? collected : uint32_t(QUOTED_STRING_MAX);
    bool cut = collected > kept;
    // A cut text must not end inside a two-byte character.
    if (cut) {
        uint32_t whole = 0;
        for (uint32_t i = 0; i < kept;) {
            uint32_t len = (TextIsLeadByte(uint8_t(text[start + i])) && i + 1 < kept) ? 2 : 1;
            if (len == 1 && TextIsLeadByte(uint8_t(text[start + i]))) break;
            i += len;
            whole = i;
        }
        kept = whole;
    }
    if (kept == 0) return nullptr;
    char* out = static_cast<char*>(calloc(kept + 1, 1));
    if (!out) return nullptr;
    uint32_t n = 0;
    for (uint32_t i = 0; i < kept; ++i) {
        char c = text[start + i];
        if (c == '\r' && i + 1 < kept && text[start + i + 1] == '\n') continue;
        out[n++] = c;
    }
    return out;
}

int CTokenReader::ReadIntToken(uint32_t maxChars) {
    char token[TOKEN_NUMBER_MAX + 1];
    NextToken(token, maxChars + 1);
    return ToInt(token);
}

int CTokenReader::ReadByte() {
    return ReadIntToken(TOKEN_BYTE_MAX);
}
int CTokenReader::ReadWord() {
    return ReadIntToken(TOKEN_WORD_MAX);
}
int CTokenReader::ReadInt() {
    return ReadIntToken(TOKEN_NUMBER_MAX);
}

float CTokenReader::ReadFloat() {
    char token[TOKEN_NUMBER_MAX + 1];
    NextToken(token, sizeof(token));
    return ToFloat(token);
}

void CTokenReader::ReadVector3(CkldVector3* v) {
    if (!v) return;
    v->x = ReadFloat();
    v->y = ReadFloat();
    v->z = ReadFloat();
}

void CTokenReader::ReadVector4(CkldVector4* v) {
    if (!v) return;
    v->x = ReadFloat();
    v->y = ReadFloat();
    v->z = ReadFloat();
    v->w = ReadFloat();
}

void CTokenReader::ReadMatrix(CkldMatrix* m) {
    if (!m) return;
    for (float& e : m->m)
        e = ReadFloat();
}
