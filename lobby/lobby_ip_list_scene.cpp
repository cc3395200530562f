/*
 * Shows the context's recent addresses as a numbered list and lets the player pick one. Init loads
 * the scene and binds its layers, Update turns the frame's buttons into a cursor move or a closing
 * answer, and Draw reuses one set of digit layers for every entry. The picked entry stays in
 * cursor for the owner to read.
 */
#include "lobby/lobby_ip_list_scene.h"

#include "lobby/lobby_client.h"
#include "lobby/lobby_input.h"

#include <string>

// The layers "n1" to "n9" serve both arrays, as a digit's glyph and as an address position. This
// works because glyphs are read from animated.rect while digits write world.rect.
void BindAddressDigitLayers(CLobbySceneBase* scene, CSceneObject* glyphs[10], CSceneObject* digits[12]) {
    for (int v = 0; v < 10; v++)
        glyphs[v] = scene->BindLayer(("n" + std::to_string(v)).c_str());
    for (int p = 0; p < kLobbyAddressDigits; p++)
        digits[p] = scene->BindLayer(("n" + std::to_string(p + 1)).c_str());
}

void CLobbyIpListScene::BindLayers() {
    background = BindLayer("bg02");
    top = BindLayer("Top");
    band = BindLayer("kira");
    BindAddressDigitLayers(this, glyphs, digits);
    tens = BindLayer("n0");
    ones = BindLayer("n13");
}

uint32_t CLobbyIpListScene::Init(uintptr_t argument) {
    if (!LoadLobbyScene(kLobbySceneFiles[6])) return 0;
    BindLayers();
    return CSceneResource::Init(argument);
}

void CLobbyIpListScene::HandleInput(uint32_t pressed) {
    // Cursor 0 drops to -1 and becomes 11; cursor 12 drops to 11, which shows it left the right
    // column, and becomes 23.
    if (pressed & LOBBY_UP) {
        // Up and down wrap within a column.
        if (--cursor < 0)
            cursor += 12;
        else if (cursor % 12 == 11)
            cursor += 12;
        PlayMenuSound(0);
    } else if (pressed & LOBBY_DOWN) {
        if (++cursor % 12 == 0) cursor -= 12;
        PlayMenuSound(0);
    }
    if (pressed & LOBBY_LEFT) {
        // Left and right both land on the same row of the other column: 3 - 12 = -9, and -9 + 24 =
        // 15.
        cursor -= 12;
        if (cursor < 0) cursor += kLobbyRecentAddresses;
        PlayMenuSound(0);
    } else if (pressed & LOBBY_RIGHT) {
        cursor += 12;
        if (cursor >= kLobbyRecentAddresses) cursor -= kLobbyRecentAddresses;
        PlayMenuSound(0);
    } else if (pressed & LOBBY_CONFIRM) {
        chosen = 1;
        closed = 1;
        PlayMenuSound(1);
    } else if (pressed & LOBBY_CANCEL) {
        chosen = 0;
        closed = 1;
        PlayMenuSound(2);
    }
}

uint32_t CLobbyIpListScene::Update(uintptr_t argument) {
    HandleInput(ReadLobbyInput().pressed);
    return CSceneResource::Update(argument);
}

void CLobbyIpListScene::SetDigitLayers(const char* address) {
    for (int g = 0; g < 4; g++)
        for (int d = 0; d < 3; d++) {
            // Groups lie four bytes apart, so each end byte is stepped over: group 1, digit 2
            // reads address[6] and sets digits[5]. A character that is no digit shows as 0.
            const char c = address[4 * g + d];
            const int v = c >= '0' && c <= '9' ? c - '0' : 0;
            CSceneObject* digit = digits[3 * g + d];
            if (digit && glyphs[v]) digit->world.rect = glyphs[v]->animated.rect;
        }
}

uint32_t CLobbyIpListScene::Draw(const CSpriteState* offset) {
    for (CSceneObject* layer : {background, top})
        if (layer) layer->Draw(offset);
    DrawScrolled(band);
    if (!context) return 1;
    for (int32_t i = 0; i < kLobbyRecentAddresses; i++) {
        const float v = i == cursor ? 1.0f : 128.0f / 255.0f;
        CSpriteState entry{};
        entry.position = CkldVector3::Make(476.0f * float(i / 12), 48.0f * float(i % 12), 0.0f);
        entry.colour = CkldVector4::Make(v, v, v, 1.0f);
        const int number = i + 1;
        for (auto [layer, glyph] :
             {std::pair{tens, glyphs[number / 10]}, std::pair{ones, glyphs[number % 10]}})
            if (layer && glyph) {
                layer->world.rect = glyph->animated.rect;
                layer->Draw(&entry);
            }
        // The digit layers hold one address at a time, so they are set and drawn before the next
        // entry.
        SetDigitLayers(context->recentAddresses[i]);
        for (CSceneObject* digit : digits)
            if (digit) digit->Draw(&entry);
    }
    return 1;
}
