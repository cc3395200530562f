// CP936 <-> UTF-8 through iconv.
#include "platform/sys/text.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace {
// One converter per direction, created on first use; iconv handles are not thread-safe.
struct Converter {
    Converter(const char* t, const char* f) : to(t), from(f) {}
    const char* to;
    const char* from;
    // (iconv_t)-1 is what iconv_open returns on failure and here also means not opened yet, so a
    // failed open is tried again on the next call.
    iconv_t cd = (iconv_t)-1;
    std::mutex mutex;
};
Converter toUtf8("UTF-8", "CP936");
Converter toCp936("CP936", "UTF-8");

int Convert(Converter& c, const std::string& in, std::string& out, const char* replacement) {
    std::lock_guard<std::mutex> lock(c.mutex);
    out.clear();
    if (c.cd == (iconv_t)-1) c.cd = iconv_open(c.to, c.from);
    if (c.cd == (iconv_t)-1) {
        // Without a converter the bytes are passed on unchanged, and the 0 tells the caller.
        out = in;
        return 0;
    }
    // The handle is reused between calls, so any state left by the last text is dropped first.
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    int clean = 1;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[512];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof(buf);
        size_t r = iconv(c.cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, size_t(dst - buf));
        if (r == (size_t)-1) {
            // Only buf was full: its bytes are already appended and src has moved on, so the loop
            // continues with an empty buffer.
            if (errno == E2BIG) continue;
            // An invalid or cut sequence: replace one byte and go on.
            clean = 0;
            // The CP936 bytes 41 81 give A? because the lead byte has no partner. A three-byte
            // UTF-8 character the converter rejects gives three marks, as its remaining bytes then
            // fail one by one.
            out.append(replacement);
            ++src;
            --srcLeft;
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buf;
    size_t dstLeft = sizeof(buf);
    iconv(c.cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, size_t(dst - buf));
    return clean;
}
} // namespace

int TextCp936ToUtf8(const std::string& in, std::string& out) {
    return Convert(toUtf8, in, out, "?");
}
int TextUtf8ToCp936(const std::string& in, std::string& out) {
    return Convert(toCp936, in, out, "?");
}

std::string TextToUtf8(const char* cp936) {
    std::string out;
    TextCp936ToUtf8(cp936 ? cp936 : "", out);
    return out;
}

bool TextIsLeadByte(uint8_t b) {
    // 0x80 and 0xFF are neither ASCII nor lead bytes; TextDecodeChar gives 0xFFFD with length 1
    // for them.
    return b >= 0x81 && b <= 0xFE;
}

uint32_t TextDecodeChar(const char* s, size_t available, int* length) {
    if (available == 0) {
        *length = 0;
        return 0xFFFD;
    }
    uint8_t b = uint8_t(s[0]);
    if (b < 0x80) {
        *length = 1;
        return b;
    }
    // The length is still 1, so a caller stepping by it moves on, and the zero test keeps a cut
    // character from swallowing the terminator.
    if (!TextIsLeadByte(b) || available < 2 || s[1] == 0) {
        *length = 1;
        return 0xFFFD;
    }
    *length = 2;
    std::string utf8;
    if (!TextCp936ToUtf8(std::string(s, 2), utf8) || utf8.empty()) return 0xFFFD;
    // Decode the one UTF-8 character.
    const uint8_t* u = reinterpret_cast<const uint8_t*>(utf8.data());
    if (u[0] < 0x80) return u[0];
    if ((u[0] & 0xE0) == 0xC0 && utf8.size() >= 2) return ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
    // CP936 D6 D0 becomes UTF-8 E4 B8 AD: 0x4000 | 0xE00 | 0x2D = 0x4E2D.
    if ((u[0] & 0xF0) == 0xE0 && utf8.size() >= 3)
        return ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
    if ((u[0] & 0xF8) == 0xF0 && utf8.size() >= 4)
        return ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
    return 0xFFFD;
}
