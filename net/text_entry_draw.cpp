// The text entry line on the screen: its two halves around the cursor mark and the input
// method's composition between them.
#include "engine/graphics/primitives.h"
#include "engine/graphics/quad_geometry.h"
#include "engine/graphics/text_texture.h"
#include "net/net_lock.h"
#include "net/text_entry_line.h"
#include "platform/window/ime.h"

#include <cstring>
#include <string>

namespace {
const uint32_t kConvertingBox = 0x800000FF;

// The drawn width and height of a string (rendered into the texture when it is not there).
bool Measure(CTextTexture* t, const std::string& s, float scale, float* width, float* height) {
    *width = *height = 0;
    if (s.empty()) return true;
    if (!t->RenderString(s.c_str())) return false;
    const CTextStringEntry* e = t->FindString(s.c_str());
    if (!e) return false;
    *width = float(e->width) * scale;
    *height = float(e->height) * scale;
    return true;
}

// Draws s and answers its width.
float Draw(CTextTexture* t, float x, float y, float scale, uint32_t colour, const std::string& s) {
    float w, h;
    if (s.empty() || !Measure(t, s, scale, &w, &h)) return 0;
    t->DrawString(x, y, colour, scale, 0, s.c_str());
    return w;
}
} // namespace

void DrawTextEntryLine(float x, float y, float scale, uint32_t colour, CTextEntryLine* line) {
    CTextTexture* t = GetTextTexture();
    if (!t || !line || !line->lock) return;
    NetLockHeld held(line->lock);
    if (!line->text) return;
    x += Draw(t, x, y, scale, colour, line->left);
    t->DrawString(x, y, colour, scale, 0, "|");
    const std::string composition(line->composition, strnlen(line->composition, sizeof line->composition));
    const float after = x + Draw(t, x, y, scale, colour, composition);
    // The segment being converted: from the first byte marked so, as many bytes as are marked.
    size_t first = composition.size(), count = 0;
    for (size_t i = 0; i < composition.size(); ++i)
        if (uint8_t(line->compositionAttributes[i]) == IME_ATTR_TARGET_CONVERTED) {
            if (first == composition.size()) first = i;
            ++count;
        }
    if (count) {
        float before, segment, unused, height;
        if (Measure(t, composition.substr(0, first), scale, &before, &unused) &&
            Measure(t, composition.substr(first, count), scale, &segment, &height)) {
            const TexelRect box{int32_t(x + before), int32_t(y), int32_t(x + before + segment),
                                int32_t(y + height)};
            FillScreenRect(&box, kConvertingBox);
        }
    }
    Draw(t, after, y, scale, colour, line->right);
}
