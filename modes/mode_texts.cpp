// Mode screen texts.
#include "modes/mode_texts.h"
#include "engine/graphics/text_texture.h"
#include "modes/mode_scene.h"

#include <cstring>
#include <string>

namespace {
// Converts text places from layout units to pixels: callers pass unscaled positions, and each draw
// multiplies position and text size by the same scale, so columns and rows keep their proportions
// at different resolutions.
constexpr float kTextSize = 1.5f;
constexpr float kValueOffset = 230.0f;
constexpr float kLineHeight = 32.0f;
} // namespace

void DrawModeText(float x, float y, float scale, uint32_t colour, const char* text) {
    CTextTexture* t = GetTextTexture();
    if (!t || !text || !*text) return;
    t->DrawString(x * scale, y * scale, colour, kTextSize * scale, 0, text);
}

void DrawLabelValue(float x, float y, float scale, uint8_t alpha, const char* label, const char* value) {
    DrawModeText(x, y, scale, WhiteAt(alpha), label);
    DrawModeText(x + kValueOffset, y, scale, WhiteAt(alpha), value);
}

void DrawCentredMessage(float x, float y, float scale, uint8_t alpha, const char* message) {
    CTextTexture* t = GetTextTexture();
    if (!t || !message) return;
    // Rows are counted in layout units and y is the first line's row: y = 100 gives 100, 132 and
    // 164 for three lines.
    float row = y;
    for (const char* line = message; *line;) {
        const char* end = std::strchr(line, '\n');
        const std::string text(line, end ? size_t(end - line) : std::strlen(line));
        // A blank line draws nothing but still takes its row.
        if (!text.empty())
            t->DrawStringOutlined(x * scale, row * scale, WhiteAt(alpha), uint32_t(alpha) << 24, kTextSize * scale,
                                  1.0f, 1, text.c_str());
        row += kLineHeight;
        if (!end) break;
        line = end + 1;
    }
}
