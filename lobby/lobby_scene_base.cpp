/*
 * Sets up and draws what the lobby's screens and popups share. LoadLobbyScene fixes the scene's
 * scale from the window height; the text helpers then multiply 768-high layout coordinates by the
 * smaller scale axis and take fill and outline from the scene colour. Missing layers, fonts or
 * contexts make the drawing helpers return without effect, so screens can call them unchecked.
 */
#include "lobby/lobby_scene_base.h"

#include "lobby/lobby_client.h"
#include "ui/font_texture.h"
#include "ui/lobby_frame_timer.h"
#include "ui/lobby_system.h"
#include "ui/text_lines.h"

#include <algorithm>
#include <cstdio>

uint32_t LobbyWindowHeight() {
    const CSystem* system = LobbyFrameTimer.context;
    // A zero height also falls back to 768, which keeps the scale from becoming 0; a height of
    // 1080 gives 1.40625.
    return system && system->clientHeight ? system->clientHeight : 768;
}

uint32_t CLobbySceneBase::LoadLobbyScene(const char* file) {
    if (!LoadSceneFile(file)) return 0;
    if (context) SetTexture(context->texture);
    const float scale = float(LobbyWindowHeight()) / 768.0f;
    state.scale = CkldVector2::Make(scale, scale);
    return 1;
}

float CLobbySceneBase::DrawScale() const {
    return std::min(state.scale.x, state.scale.y);
}

uint32_t CLobbySceneBase::SceneColour() const {
    return SceneColourToArgb(state.colour);
}

uint32_t CLobbySceneBase::OutlineColour() const {
    return SceneColourToArgb(CkldVector4::Make(0.0f, 0.0f, 0.0f, std::clamp(state.colour.w, 0.0f, 1.0f)));
}

void SetLayerLit(CSceneObject* layer, bool lit) {
    if (!layer) return;
    const float v = lit ? 1.0f : 128.0f / 255.0f;
    layer->block.base.colour = CkldVector4::Make(v, v, v, 1.0f);
}

void CLobbySceneBase::DrawScrolled(CSceneObject* layer) const {
    if (!layer) return;
    CSpriteState moved{};
    moved.position.x = client ? client->drift.scroll : 0.0f;
    layer->Draw(&moved);
}

void CLobbySceneBase::DrawOutlined(float x, float y, uint32_t size, const char* text, uint8_t anchor) const {
    if (!context || !context->font || !text) return;
    const float s = DrawScale();
    context->font->DrawTextOutlined(x * s, y * s, SceneColour(), OutlineColour(), size, s, 1.0f, text, anchor,
                                    nullptr, nullptr);
}

uint32_t DimLobbyColour(uint32_t argb) {
    // The mask drops the bit that the shift pushes from one channel into the next: 0xFF804020
    // shifts to 0x7FC02010, is masked to 0x402010 and ends as 0xFF402010.
    return ((argb >> 1) & 0x7F7F7Fu) | (argb & 0xFF000000u);
}

void CLobbySceneBase::DrawChatRows(const tag_KLDCHATLOG& log, int32_t view, float x, float y,
                                   int32_t rows) const {
    CFontTexture* font = context ? context->font : nullptr;
    if (!font) return;
    static const char kSpeakerFormat[] = "\xa1\xbe%s\xa1\xbf"; // full-width lenticular brackets
    const float s = DrawScale();
    const uint32_t colour = SceneColour();
    const uint32_t count = std::min(log.count, kLobbyChatLines);
    int32_t row = 0;
    for (uint32_t i = uint32_t(std::max(view, 0)); i < count && row < rows; ++i) {
        const tag_KLDCHATLINE& line = log.lines[i];
        if (!line.text[0]) continue;
        char speaker[sizeof line.name + 8];
        snprintf(speaker, sizeof speaker, kSpeakerFormat, line.name);
        font->DrawText(x * s, (y + 20.0f * float(row)) * s, 0.0f, x * s, colour, 14, s, speaker, 17, nullptr,
                       nullptr);
        // A name that takes the last row is drawn without its text.
        if (++row >= rows) break;
        font->DrawTextWrapped(x * s, (y + 20.0f * float(row)) * s, x * s, 20.0f, 40, 0.0f, colour, 14, s,
                              line.text, 17, nullptr, nullptr);
        row += int32_t(CountWrappedLines(line.text, 40));
    }
}
