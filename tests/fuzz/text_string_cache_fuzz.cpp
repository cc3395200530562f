// Packs arbitrary byte strings into a small texture; glyph origins and box come from the
// first bytes. Any write outside the texture breaks the guard bytes and aborts.
#include "engine/graphics/text_string_cache.h"

#include "tests/support/fake_glyph_source.h"
#include "tests/support/texel_buffer.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    FakeGlyphSource fake;
    fake.originX = int8_t(data[0]) / 8;
    fake.originY = int8_t(data[1]) / 8;
    fake.boxX = 1 + data[2] % 24;
    fake.boxY = 1 + data[3] % 24;
    fake.ramp = true;
    CTextGlyphSource source = fake.Source();
    TexelBuffer tex(96, 160);
    CTextStringCache cache;
    TextCacheReset(&cache, 96, 160);
    // Each NUL-separated piece is one string.
    std::string bytes(reinterpret_cast<const char*>(data + 4), size - 4);
    size_t at = 0;
    while (at <= bytes.size()) {
        size_t end = bytes.find('\0', at);
        if (end == std::string::npos) end = bytes.size();
        std::string piece = bytes.substr(at, end - at);
        TextCacheRenderString(&cache, &source, &tex.texels, piece.c_str());
        at = end + 1;
    }
    if (!tex.GuardsIntact()) abort();
    for (const CTextStringEntry& e : cache.entries)
        if (e.x + e.width > 96 || e.y >= 160) abort();
    return 0;
}
