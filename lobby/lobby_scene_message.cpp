/*
 * Runs and draws the one message that the context's box selects by number. Update looks up the
 * message's type and hands its record to one of five handlers, which advance the timer or choice,
 * recolour layers and set the record's done flag; IsOpen reads that flag to tell whether the box
 * still wants the frame. Yes/no questions and choice menus pass their result to the return scene
 * through OnNotify, while the password entry sends its own frame and moves the box on to another
 * message. Init must load the scene file before layers are bound.
 */
#include "lobby/lobby_scene_message.h"

#include "engine/input/input.h"
#include "platform/sys/sys.h"
#include "ui/font_texture.h"
#include "ui/ime_input.h"
#include "ui/ime_lock.h"
#include "ui/lobby_frame_timer.h"

#include <cstdio>
#include <cstring>

// Indexed by message number, so the order of the rows is fixed. Names left out at the end of a row
// are null and bind to null layers; two messages may name the same layers, as rows 3 and 4 do.
const CLobbyMessageLayout kLobbyMessageLayouts[LOBBY_MSG_COUNT] = {
    {{"Server", "Base1", "ten4", "ten5", "ten6"}},
    {{"Login", "Base1", "ten7", "ten8", "ten9"}},
    {{"RoomCreate", "Base1", "ten10", "ten11", "ten12"}},
    {{"RoomInformation", "Base1", "ten13", "ten14", "ten15"}},
    {{"RoomInformation", "Base1", "ten13", "ten14", "ten15"}},
    {{"RoomPass", "Base1", "ten", "ten2", "ten3"}},
    {{"RoomConnect", "Base1", "ten16", "ten17", "ten18"}},
    {{"Mkaisen", "Base1"}},
    {{"Aserv", "Base3"}},
    {{"Anet", "Base4"}},
    {{"RoomConnectError", "Base1"}},
    {{"Akaisen", "Base2"}},
    {{"Aver", "Base3"}},
    {{"Aninsyo", "Base3"}},
    {{"Mroommei", "Base1"}},
    {{"RoomInformationError", "Base1"}},
    {{"Aninzu", "Base1"}},
    {{"Apass", "Base1"}},
    {{nullptr, "Base4"}},
    {{"RoomPassword", "Base2"}},
    {{"UserKick", "Base2", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "yes", "no"}},
    {{"NetworkEnd", "Base2", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "yes2", "no2"}},
    {{"RoomQuit", "Base2", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "yes3", "no3"}},
    {{"RoomClose", "Base2", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "yes5", "no5"}},
    {{"BattleStart", "Base2", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "yes4", "no4"}},
    {{"SelectLobby", "Base3", nullptr, nullptr, nullptr, "Pnewroom", "Pnetoff", nullptr}},
    {{"SelectRoom", "Base4", nullptr, nullptr, nullptr, "Ptaisen", "Proomchange", "Proomoff"}},
    {{"SelectIpRoom", "Base3", nullptr, nullptr, nullptr, "Piptaisen", "Proomipoff", nullptr}},
};

namespace {
// Confirming one of these alerts ends the lobby: they stay up until the network scene ends.
bool EndsTheLobby(uint32_t n) {
    return n == 8 || n == 9 || n == 11 || n == 12;
}

// Player 0's button 1 confirms, button 2 cancels.
constexpr uint32_t kButtonConfirm = BUTTON_0;
constexpr uint32_t kButtonCancel = BUTTON_0 << 1;

constexpr uint8_t kKeyReturn = 0x1C;
constexpr uint8_t kKeyPadEnter = 0x9C;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFF808080;

void SetLayerArgb(CSceneObject* layer, uint32_t argb) {
    if (!layer) return;
    auto channel = [argb](int shift) { return float((argb >> shift) & 0xFF) / 255.0f; };
    layer->block.base.colour = CkldVector4::Make(channel(16), channel(8), channel(0), channel(24));
}

// The line-test rows: their labels (CP936) and the y they are drawn at.
struct LineTestRow {
    const char* label;
    float y;
};
constexpr LineTestRow kLineTestRows[4] = {
    {"TCP\xbb\xd8\xcf\xdf", 348}, // TCP line
    {"UDP\xbb\xd8\xcf\xdf", 372}, // UDP line
    {"UDP\xb7\xa2\xcb\xcd", 396}, // UDP sent
    {"UDP\xbd\xd3\xca\xd5", 420}, // UDP received
};
constexpr char kLineTestTitle[] = "\xbb\xd8\xcf\xdf\xc7\xe9\xb1\xa8"; // line information
constexpr char kBarGlyph[] = "\x81\x9a";

// Bars of a round-trip time: one per 50 ms under 800 ms, at most ten; none for no answer.
uint32_t TimeBars(uint32_t ms) {
    // At 620 ms the result is 180 / 50 = 3 bars; at 100 ms it is 14, cut to 10. From 751 ms on the
    // division already gives 0.
    if (ms < 1 || ms > 799) return 0;
    const uint32_t bars = (800 - ms) / 50;
    return bars < 10 ? bars : 10;
}

// Confirm answers the return scene with the choice; cancel closes without an answer.
void Answer(CLobbyMessageBox& box, tag_KLDMESSAGERECORD& record, uint32_t pressed) {
    if (pressed & kButtonConfirm) {
        // Set before the return scene is called, so that if OnNotify resets this record to show
        // the message again, the new state is not overwritten here. Confirm wins when both buttons
        // are pressed in one frame.
        record.done = 1;
        if (box.returnScene) box.returnScene->OnNotify(box.number, &record.choice);
        CLobbySceneBase::PlayMenuSound(1);
    } else if (pressed & kButtonCancel) {
        record.done = 1;
        CLobbySceneBase::PlayMenuSound(2);
    }
}
} // namespace

uint32_t LineTestBars(const uint32_t results[5], uint32_t row) {
    switch (row) {
    case 0:
        // The slower of the two TCP times decides the bars.
        return TimeBars(results[0] > results[1] ? results[0] : results[1]);
    case 1:
        return TimeBars(results[2]);
    case 2:
        // One bar for ten datagrams, rounded down: 37 give 3.
        return results[4] / 10; // datagrams the test server received
    case 3:
        return results[3] / 10; // datagrams received from the test server
    default:
        return 0;
    }
}

CLobbyMessageBox* CLobbySceneMessage::Box() const {
    return context ? &context->messageBox : nullptr;
}

void CLobbySceneMessage::BindLayers() {
    for (uint32_t n = 0; n < LOBBY_MSG_COUNT; n++)
        for (uint32_t k = 0; k < LOBBY_LAYER_COUNT; k++)
            layers[n][k] = BindLayer(kLobbyMessageLayouts[n].names[k]);
}

uint32_t CLobbySceneMessage::Init(uintptr_t argument) {
    if (!LoadLobbyScene(kLobbySceneFiles[5])) return 0;
    BindLayers();
    return CSceneResource::Init(argument);
}

uint32_t CLobbySceneMessage::IsOpen() const {
    const CLobbyMessageBox* box = Box();
    // A number outside the table means that no message is selected, and it must be ruled out
    // before it indexes the records.
    return box && box->number < LOBBY_MSG_COUNT && !box->records[box->number].done;
}

void CLobbySceneMessage::UpdateWait(uint32_t n, tag_KLDMESSAGERECORD& record) {
    record.timer += LobbyFrameTimer.frameSeconds;
    // The lit dot moves every half second and the cycle repeats after 1.5 seconds: a timer of 1.2
    // gives 2, the third dot.
    const uint32_t phase = uint32_t(record.timer * 2.0f) % 3;
    for (uint32_t k = 0; k < 3; k++)
        SetLayerLit(layers[n][LOBBY_LAYER_DOT + k], k == phase);
}

void CLobbySceneMessage::UpdateAlert(uint32_t n, tag_KLDMESSAGERECORD& record, uint32_t pressed) {
    record.timer += LobbyFrameTimer.frameSeconds;
    // A press within the guard time is dropped, not kept for later, so a button hit just as the
    // alert appears does not dismiss it.
    if (record.timer < kLobbyAlertGuardSeconds || !pressed) return;
    if (EndsTheLobby(n)) {
        // The record stays undone, so IsOpen keeps reporting the alert while the client acts on
        // the leave flag.
        if (client) client->leave = 1;
    } else {
        record.done = 1;
    }
    PlayMenuSound(1);
}

void CLobbySceneMessage::UpdatePassword(CLobbyMessageBox& box, tag_KLDMESSAGERECORD& record) {
    // The context is not null here: Update calls this only after Box() has found a box in it.
    CImeInput* field = context->textField;
    if (!field) return;
    if (!field->active) field->SetActive(1);
    {
        // The braces limit the lock to these settings; it is released before the field's other
        // methods are called below.
        CImeFieldLock held(field->lock);
        field->maxLines = 1;
        field->multiLine = 0;
        // The field keeps its text one byte below its line width.
        if (field->capacity > kLobbyRoomPasswordBytes) field->bytesPerLine = kLobbyRoomPasswordBytes + 1;
    }
    if (!IsKeyPressed(kKeyReturn) && !IsKeyPressed(kKeyPadEnter)) {
        // The composing flag is cleared only once both Enter keys are up. Until then the check
        // further down refuses to submit, so the Enter that finishes a composition does not also
        // send the password.
        if (!IsKeyDown(kKeyReturn) && !IsKeyDown(kKeyPadEnter) && field->IsComposing()) {
            CImeFieldLock held(field->lock);
            field->composing = 0;
        }
        return;
    }
    // An empty password is never sent, and neither is one with a composition still in progress.
    if (field->GetTotalLength() == 0 || field->GetCompositionLength() != 0 || field->IsComposing()) return;
    record.done = 1;
    // The frame is 13 bytes: the room id in 4, then the password with its terminator in 9. It
    // starts zeroed and is sent at full size whatever the password's length.
    uint8_t request[4 + kLobbyRoomPasswordBytes + 1] = {};
    // For this message the record's choice holds the room id, not a menu position.
    const uint32_t roomId = uint32_t(record.choice);
    memcpy(request, &roomId, 4);
    field->TakeText(reinterpret_cast<char*>(request + 4), kLobbyRoomPasswordBytes + 1);
    if (client) client->SendFrame(kLobbyKindRoomPassword, request, sizeof request);
    // The box goes straight on to message 5. Its record is cleared because a done flag or timer
    // left from an earlier showing would close it at once or start it midway.
    box.number = 5;
    box.records[5] = {};
    box.shownAt = SysGetMilliseconds();
}

void CLobbySceneMessage::UpdateYesNo(CLobbyMessageBox& box, tag_KLDMESSAGERECORD& record, uint32_t pressed) {
    if (pressed & (BUTTON_LEFT | BUTTON_RIGHT)) {
        // Left and right do the same, as there are two answers: 1 is yes and 0 is no. The choice
        // must be 0 or 1 for this to toggle.
        record.choice = 1 - record.choice;
        PlayMenuSound(0);
    }
    Answer(box, record, pressed);
    SetLayerArgb(layers[box.number][LOBBY_LAYER_YES], record.choice == 1 ? kWhite : kGrey);
    SetLayerArgb(layers[box.number][LOBBY_LAYER_NO], record.choice == 1 ? kGrey : kWhite);
}

void CLobbySceneMessage::UpdateChoice(CLobbyMessageBox& box, tag_KLDMESSAGERECORD& record, uint32_t pressed) {
    CSceneObject* const* choices = &layers[box.number][LOBBY_LAYER_CHOICE];
    // Guards the search below, which would never end in a message without choice layers.
    const bool any = choices[0] || choices[1] || choices[2];
    const int32_t step = (pressed & BUTTON_UP) ? -1 : (pressed & BUTTON_DOWN) ? 1 : 0;
    if (step) {
        if (any) {
            int32_t c = record.choice;
            // Adding 3 keeps the remainder from going negative, and null layers are stepped over.
            // In a menu with only choices 0 and 1, up from 0 tries 2, finds no layer and settles
            // on 1.
            do
                c = (c + step + 3) % 3;
            while (!choices[c]);
            record.choice = c;
        }
        PlayMenuSound(0);
    }
    Answer(box, record, pressed);
    for (int32_t k = 0; k < 3; k++)
        SetLayerLit(choices[k], k == record.choice);
}

uint32_t CLobbySceneMessage::Update(uintptr_t argument) {
    CLobbyMessageBox* box = Box();
    // The done flag is not looked at here or in Draw; IsOpen is the place that tests it.
    if (box && box->number < LOBBY_MSG_COUNT) {
        const uint32_t n = box->number;
        const uint32_t type = kLobbyMessageTypes[n];
        // Messages of other types switch the shared text field off on each update, so it does not
        // stay active behind them; the password handler switches it on again.
        if (type != LOBBY_MSG_PASSWORD && context->textField) context->textField->SetActive(0);
        const CPlayerInput* input = GetPlayerInput(0);
        const uint32_t pressed = input ? input->pressed : 0;
        tag_KLDMESSAGERECORD& record = box->records[n];
        switch (type) {
        case LOBBY_MSG_WAIT:
            UpdateWait(n, record);
            break;
        case LOBBY_MSG_ALERT:
            UpdateAlert(n, record, pressed);
            break;
        case LOBBY_MSG_PASSWORD:
            UpdatePassword(*box, record);
            break;
        case LOBBY_MSG_YES_NO:
            UpdateYesNo(*box, record, pressed);
            break;
        default:
            UpdateChoice(*box, record, pressed);
            break;
        }
    }
    // The scene's own update runs even when no message is selected.
    return CSceneResource::Update(argument);
}

void CLobbySceneMessage::DrawLineTest() {
    CFontTexture* font = context->font;
    if (!font || !client) return;
    const float s = DrawScale();
    const uint32_t colour = SceneColour(), outline = OutlineColour();
    auto text = [&](float x, float y, const char* t) {
        font->DrawTextOutlined(x * s, y * s, colour, outline, 18, s, 1.0f, t, 17, nullptr, nullptr);
    };
    text(360, 324, kLineTestTitle);
    for (uint32_t row = 0; row < 4; row++) {
        text(360, kLineTestRows[row].y, kLineTestRows[row].label);
        const uint32_t bars = LineTestBars(client->lineTestResults, row);
        // Bars stand 24 units apart from x 460, so the third is drawn at 508.
        for (uint32_t k = 0; k < bars; k++)
            text(460.0f + 24.0f * float(k), kLineTestRows[row].y, kBarGlyph);
    }
}

uint32_t CLobbySceneMessage::Draw(const CSpriteState* offset) {
    CLobbyMessageBox* box = Box();
    if (!box || box->number >= LOBBY_MSG_COUNT) return 1;
    const uint32_t n = box->number;
    // The base goes first so that the message is drawn over it, the reverse of their order in the
    // layer table. A message without a name has just its base drawn.
    for (uint32_t k : {LOBBY_LAYER_BASE, LOBBY_LAYER_MESSAGE})
        if (layers[n][k]) layers[n][k]->Draw(offset);
    const float s = DrawScale();
    if (kLobbyMessageTypes[n] == LOBBY_MSG_PASSWORD && context->textField)
        context->textField->Draw(400 * s, 384 * s, 18, s, SceneColour());
    if (n == LOBBY_MSG_LINE_TEST_RESULT) DrawLineTest();
    return 1;
}
