/*
 * Runs the login form, whose rows are the name, the password and the button. In a frame, Update
 * first lets the buttons change the row or send the login, then lets the context's text field edit
 * the current row. Taken text lands directly in the own user's login record, which is also the
 * payload sent. The server's answer is handled by the client, which then switches the scene.
 */
#include "lobby/lobby_login_scene.h"

#include "lobby/lobby_client.h"
#include "lobby/lobby_input.h"
#include "lobby/lobby_text_field.h"
#include "ui/font_texture.h"
#include "ui/ime_input.h"

#include <string>

namespace {
// The name keeps at most 31 bytes, the password 15 (the field stays a byte below its width).
constexpr tag_KLDFIELDSETTINGS kNameField = {24.0f, 1, 0, 32};
constexpr tag_KLDFIELDSETTINGS kPasswordField = {24.0f, 1, 0, 16};

// One mask character per character of the text (a two-byte character counts once).
std::string Masked(const char* text) {
    std::string mask;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; p++) {
        // A byte from 0x81 up is taken as the first of two, and its second is skipped. The test of
        // p[1] keeps a lone last byte from carrying the loop past the terminator.
        if (*p >= 0x81 && p[1]) p++;
        mask += '*';
    }
    return mask;
}
} // namespace

void CLobbyLoginScene::BindLayers() {
    background = BindLayer("bg02");
    base = BindLayer("Base");
    band = BindLayer("kira");
    button = BindLayer("login2");
}

uint32_t CLobbyLoginScene::Init(uintptr_t argument) {
    if (!LoadLobbyScene(kLobbySceneFiles[2])) return 0;
    BindLayers();
    return CSceneResource::Init(argument);
}

// Returns the buffer inside the own user's login record together with its width. The caller must
// have checked context and ownUser, as Update does.
char* CLobbyLoginScene::RowText(int32_t forRow, uint32_t* size) {
    tag_KLDLOGINRECORD& login = context->ownUser->login;
    *size = forRow == LOGIN_ROW_NAME ? kNameField.bytesPerLine : kPasswordField.bytesPerLine;
    return forRow == LOGIN_ROW_NAME ? login.name : login.password;
}

void CLobbyLoginScene::SetFieldForRow() {
    CImeInput* field = context->textField;
    if (row == LOGIN_ROW_NAME)
        OpenLobbyField(field, kNameField, nullptr);
    else if (row == LOGIN_ROW_PASSWORD)
        OpenLobbyField(field, kPasswordField, nullptr);
    else
        CloseLobbyField(field);
}

void CLobbyLoginScene::HandleInput(uint32_t pressed) {
    CImeInput* field = context->textField;
    // While a text row's field holds text the buttons are ignored, so the row can't change and
    // cancel can't leave until the field is empty.
    if (row != LOGIN_ROW_BUTTON && field && field->GetTotalLength() != 0) return;
    if (pressed & (LOBBY_UP | LOBBY_DOWN)) {
        // Adding the count first keeps the remainder from going negative: up from row 0 gives (0 +
        // 3 - 1) % 3 = 2, the button.
        row = (pressed & LOBBY_UP) ? (row + LOGIN_ROW_COUNT - 1) % LOGIN_ROW_COUNT
                                   : (row + 1) % LOGIN_ROW_COUNT;
        SetFieldForRow();
        PlayMenuSound(0);
    } else if (pressed & LOBBY_CONFIRM) {
        if (row == LOGIN_ROW_BUTTON) {
            client->ShowMessage(LOBBY_MSG_LOGIN, this);
            client->SendFrame(kLobbyKindLogin, &context->ownUser->login, sizeof(tag_KLDLOGINRECORD));
            PlayMenuSound(1);
        }
    } else if (pressed & LOBBY_CANCEL) {
        // The connection closes once the client lock is let go (its receive thread takes it).
        client->disconnectRequested = 1;
        client->leave = 1;
        PlayMenuSound(2);
    }
}

void CLobbyLoginScene::EditRowText(int32_t forRow) {
    if (row != forRow) return;
    CImeInput* field = context->textField;
    if (!field) return;
    const CLobbyInput in = ReadLobbyInput();
    // This covers the name row the scene starts on, for which no row change has called
    // SetFieldForRow.
    if (!field->active) SetFieldForRow();
    uint32_t size;
    char* text = RowText(forRow, &size);
    // Typed text reaches the login record only through this Return. As the row is held while the
    // field has text, the button can't send a half-entered row.
    if (in.enterPressed) {
        if (field->GetTotalLength() == 0)
            field->SetText(text);
        else if (LobbyFieldCommits(field, in, false))
            field->TakeText(text, size);
    }
    SettleLobbyFieldComposing(field, in);
}

uint32_t CLobbyLoginScene::Update(uintptr_t argument) {
    if (client && context && context->ownUser) {
        HandleInput(ReadLobbyInput().pressed);
        // EditRowText returns at once for a row that isn't current, so at most one of these calls
        // acts, on the row HandleInput has just settled.
        EditRowText(LOGIN_ROW_NAME);
        EditRowText(LOGIN_ROW_PASSWORD);
    }
    return CSceneResource::Update(argument);
}

uint32_t CLobbyLoginScene::Draw(const CSpriteState* offset) {
    for (CSceneObject* layer : {background, base})
        if (layer) layer->Draw(offset);
    DrawScrolled(band);
    if (row == LOGIN_ROW_BUTTON && button) button->Draw(offset);
    if (!context || !context->ownUser) return 1;
    CImeInput* field = context->textField;
    const bool typing = field && field->GetTotalLength() != 0;
    const tag_KLDLOGINRECORD& login = context->ownUser->login;
    const float s = DrawScale();
    if (!(row == LOGIN_ROW_NAME && typing)) DrawOutlined(482, 270, 24, login.name);
    if (row == LOGIN_ROW_NAME && field) field->Draw(470 * s, 270 * s, 24, s, SceneColour());
    // Unlike the name row, the field itself isn't drawn here, as it would show the password in
    // clear.
    if (!(row == LOGIN_ROW_PASSWORD && typing)) DrawOutlined(482, 370, 24, Masked(login.password).c_str());
    // The typed password shows masked too, one mark per byte typed or composed.
    if (row == LOGIN_ROW_PASSWORD && typing)
        DrawOutlined(470, 370, 24, std::string(field->GetTotalLength(), '*').c_str());
    return 1;
}
