/*
 * Runs the screen on which a host sets up a new room or changes the current one. Each Update first
 * applies the keys to the selected row, then lets that row's text be edited through the one text
 * field shared with the other screens; committed text lands in the name, comment and password
 * buffers. Confirming builds a message from these settings and the room template and sends it. The
 * screen stays open until OnNotify receives the answer, which for a new room also starts hosting
 * and switches to the room scene.
 */
#include "lobby/lobby_room_create.h"

#include "lobby/lobby_client.h"
#include "lobby/lobby_input.h"
#include "lobby/lobby_room_scene.h"
#include "lobby/lobby_text_field.h"
#include "ui/font_texture.h"
#include "ui/ime_input.h"

#include <cstring>
#include <string>

namespace {
// Each field keeps a byte below its width: the name 24 bytes, the password 8, the comment
// four lines of 30.
constexpr tag_KLDFIELDSETTINGS kNameField = {18.0f, 1, 0, 25};
constexpr tag_KLDFIELDSETTINGS kPasswordField = {18.0f, 1, 0, 9};
constexpr tag_KLDFIELDSETTINGS kCommentField = {18.0f, 4, 1, 30};

// Any row other than name and password gets the comment's settings, so callers ask only for text
// rows.
const tag_KLDFIELDSETTINGS& RowField(int32_t row) {
    return row == CREATE_ROW_NAME ? kNameField : row == CREATE_ROW_PASSWORD ? kPasswordField : kCommentField;
}

bool IsTextRow(int32_t row) {
    return row == CREATE_ROW_NAME || row == CREATE_ROW_PASSWORD || row == CREATE_ROW_COMMENT;
}

std::string FieldText(CImeInput* field) {
    char text[300] = {};
    if (field) field->GetText(text, sizeof text);
    return text;
}
} // namespace

// The settings are copied, but the layer pointers are looked up again by name for this object.
CLobbyRoomCreate::CLobbyRoomCreate(const CLobbyRoomCreate& source)
    : CLobbySceneBase(source), row(source.row), mode(source.mode), open(source.open),
      condition(source.condition), restriction(source.restriction) {
    memcpy(name, source.name, sizeof name);
    memcpy(comment, source.comment, sizeof comment);
    memcpy(password, source.password, sizeof password);
    BindLayers();
}

void CLobbyRoomCreate::BindLayers() {
    base = BindLayer("Base");
    // The order matters to Draw: marks 0 and 1 belong to the condition row, 2 and 3 to the
    // restriction row; buttons 0 and 1 are the plain ones for new and change, 2 and 3 the selected
    // ones.
    const char* const markNames[4] = {"sentaku2", "sentaku", "sentaku4", "sentaku3"};
    const char* const buttonNames[4] = {"Broomset1", "Bvsstart1", "Broomset2", "Bvsstart2"};
    for (int i = 0; i < 4; ++i) {
        marks[i] = BindLayer(markNames[i]);
        buttons[i] = BindLayer(buttonNames[i]);
    }
    for (uint32_t c = 0; c < kLobbyConditionCount; ++c)
        conditions[c] = BindLayer(kLobbyConditionLayers[c]);
    for (uint32_t r = 0; r < kLobbyRestrictionCount; ++r)
        restrictions[r] = BindLayer(kLobbyRestrictionLayers[r]);
}

uint32_t CLobbyRoomCreate::Init(uintptr_t argument) {
    // Layers are bound by name, so the scene has to be loaded first; a failed load ends here with
    // nothing bound.
    if (!LoadLobbyScene(kLobbySceneFiles[8])) return 0;
    BindLayers();
    return CSceneResource::Init(argument);
}

void CLobbyRoomCreate::Open(uint32_t newMode, int32_t startRow) {
    mode = newMode == ROOM_CREATE_CHANGE ? ROOM_CREATE_CHANGE : ROOM_CREATE_NEW;
    row = startRow >= 0 && startRow < CREATE_ROW_COUNT ? startRow : CREATE_ROW_CONDITION;
    // An existing room keeps its name, so the name row can't be selected in change mode.
    if (mode == ROOM_CREATE_CHANGE && row == CREATE_ROW_NAME) row = CREATE_ROW_CONDITION;
    open = 1;
    // The screen below may have left its own text in the shared field.
    if (context) CloseLobbyField(context->textField);
}

void CLobbyRoomCreate::Close() {
    open = 0;
    if (context) CloseLobbyField(context->textField);
}

// The rating in the player's own record wins; the context's ownRating serves only while there is
// no record.
int32_t CLobbyRoomCreate::OwnRating() const {
    if (context && context->ownUser) return context->ownUser->detail.summary.rating;
    return context ? context->ownRating : 0;
}

// Returns the row's buffer and its full size, or null and 0 for a row without text, which EnterRow
// uses to tell the two apart.
char* CLobbyRoomCreate::RowText(int32_t r, size_t* size) {
    switch (r) {
    case CREATE_ROW_NAME:
        *size = sizeof name;
        return name;
    case CREATE_ROW_PASSWORD:
        *size = sizeof password;
        return password;
    case CREATE_ROW_COMMENT:
        *size = sizeof comment;
        return comment;
    default:
        *size = 0;
        return nullptr;
    }
}

// True while the selected row's field holds something its buffer does not: an unfinished
// composition or text that differs. HandleInput then ignores the keys, and drawing shows the live
// text. The context must exist.
bool CLobbyRoomCreate::Uncommitted() const {
    CImeInput* field = context->textField;
    if (!field || !IsTextRow(row) || !LobbyFieldActive(field)) return false;
    const char* stored = row == CREATE_ROW_NAME ? name : row == CREATE_ROW_PASSWORD ? password : comment;
    return field->GetCompositionLength() != 0 || FieldText(field) != stored;
}

void CLobbyRoomCreate::EnterRow() {
    // The field is shared by the rows, so it is reloaded with the new row's stored text, or closed
    // when the row has none.
    size_t size;
    if (char* text = RowText(row, &size))
        OpenLobbyField(context->textField, RowField(row), text);
    else
        CloseLobbyField(context->textField);
}

void CLobbyRoomCreate::HandleInput(uint32_t pressed) {
    if (Uncommitted()) return;
    if (pressed & (LOBBY_UP | LOBBY_DOWN)) {
        // Adding the count less one moves back a row without going negative: from row 0, up leads
        // to the last row.
        const int32_t step = (pressed & LOBBY_UP) ? CREATE_ROW_COUNT - 1 : 1;
        row = (row + step) % CREATE_ROW_COUNT;
        // A second step in the same direction passes over the name row, so up and down both get
        // past it.
        if (mode == ROOM_CREATE_CHANGE && row == CREATE_ROW_NAME) row = (row + step) % CREATE_ROW_COUNT;
        EnterRow();
        PlayMenuSound(0);
    }
    if (pressed & (LOBBY_LEFT | LOBBY_RIGHT)) {
        const int step = (pressed & LOBBY_LEFT) ? -1 : 1;
        if (row == CREATE_ROW_CONDITION) {
            condition = int8_t(StepLobbyCondition(uint8_t(condition), OwnRating(), step));
            PlayMenuSound(0);
        } else if (row == CREATE_ROW_RESTRICTION) {
            CLobbyRoom* room = context->roomTemplate;
            // Four choices are assumed when there is no template to ask. The choice wraps: with
            // four, left from 0 gives 3 and right from 3 gives 0.
            const int32_t choices = room && room->options ? int32_t(room->options[0].choices) : 4;
            int32_t r = restriction + step;
            if (r < 0) r = choices - 1;
            if (r >= choices) r = 0;
            restriction = int8_t(r);
            // The restriction goes into the template at once, because Settings does not carry it
            // and the messages are built from the template as well.
            WriteRoomOption(room, 0, restriction);
            PlayMenuSound(0);
        }
    }
    if ((pressed & LOBBY_CONFIRM) && row == CREATE_ROW_CONFIRM) {
        // Neither call closes the screen; that waits for the answer in OnNotify.
        if (mode == ROOM_CREATE_CHANGE)
            SendChange();
        else
            SendCreate();
        PlayMenuSound(1);
    } else if ((pressed & LOBBY_CANCEL) && !IsTextRow(row)) {
        Close();
        PlayMenuSound(2);
    }
}

void CLobbyRoomCreate::EditRow(int32_t editedRow, char* text, size_t size) {
    CImeInput* field = context->textField;
    // Update calls this for each text row, and only the selected one gets past here.
    if (!field || row != editedRow) return;
    // Open leaves the field closed, so a screen that starts on a text row gets its field here,
    // loaded with the stored text.
    if (!LobbyFieldActive(field)) OpenLobbyField(field, RowField(editedRow), text);
    const CLobbyInput in = ReadLobbyInput();
    if (LobbyFieldCommits(field, in, editedRow == CREATE_ROW_COMMENT)) {
        field->GetText(text, size);
        text[size - 1] = 0;
    }
    SettleLobbyFieldComposing(field, in);
}

void CLobbyRoomCreate::EditName() {
    if (mode == ROOM_CREATE_NEW) EditRow(CREATE_ROW_NAME, name, sizeof name);
}
void CLobbyRoomCreate::EditPassword() {
    EditRow(CREATE_ROW_PASSWORD, password, sizeof password);
}
void CLobbyRoomCreate::EditComment() {
    EditRow(CREATE_ROW_COMMENT, comment, sizeof comment);
}

uint32_t CLobbyRoomCreate::Update(uintptr_t argument) {
    if (!client || !context) return CSceneResource::Update(argument);
    // Keys come before editing. A key that commits text in EditRow finds the text still
    // uncommitted here, so it doesn't also move the row or leave the screen.
    HandleInput(ReadLobbyInput().pressed);
    if (open) {
        EditName();
        EditPassword();
        EditComment();
    }
    return CSceneResource::Update(argument);
}

tag_KLDROOMSETTINGS CLobbyRoomCreate::Settings() const {
    return {name, comment, password, uint8_t(condition)};
}

uint32_t CLobbyRoomCreate::SendCreate() {
    // A room without a name is refused locally with a message, and nothing is sent.
    if (!name[0]) {
        client->ShowMessage(CREATE_MSG_NO_NAME, this);
        return 0;
    }
    // Both records are needed for the message: the template for the room, the own summary for the
    // player creating it.
    if (!context->roomTemplate || !context->ownUser) return 0;
    uint8_t message[kLobbyRoomCreateSize];
    BuildRoomCreate(Settings(), *context->roomTemplate, context->ownUser->detail.summary, message);
    client->ShowMessage(CREATE_MSG_WAIT, this);
    client->SendFrame(kLobbyKindCreateRoom, message, sizeof message);
    return 1;
}

uint32_t CLobbyRoomCreate::SendChange() {
    if (!context->roomTemplate) return 1;
    uint8_t message[kLobbyRoomChangeSize];
    BuildRoomChange(Settings(), *context->roomTemplate, message);
    client->SendFrame(kLobbyKindChangeRoom, message, sizeof message);
    return 1;
}

uint32_t CLobbyRoomCreate::OnNotify(uint32_t code, void* value) {
    if (!client || !context) return 1;
    auto* room = static_cast<CLobbyRoomScene*>(client->scenes[LOBBY_SCENE_ROOM]);
    // This one kind answers both requests; the mode tells whether a room was just created or
    // changed.
    if (code == kLobbyKindChangeRoom && open) {
        if (mode == ROOM_CREATE_NEW) {
            // Hosting must be running before the room is entered. If it can't start, the room
            // already announced is closed again with an empty frame and the player stays out of
            // it.
            if (!client->StartRoomHosting()) {
                client->SendEmptyFrame(kLobbyKindCloseRoom);
                client->ShowMessage(CREATE_MSG_FAILED, this);
                Close();
                return 1;
            }
            if (room) {
                // The room scene is set up before sceneIndex makes it the current one.
                room->EnterAsHost(context->ownUser ? context->ownUser->detail.summary.name : "", nullptr);
                room->lobbyRoom = 1;
            }
            client->sceneIndex = LOBBY_SCENE_ROOM;
            client->CloseMessageBox(room);
            Close();
        } else if (context->hosting) {
            Close();
            client->CloseMessageBox(room);
        }
    } else if (code == kLobbyKindRoomRecord) {
        if (context->hosting) {
            // For a host the record opens the change screen; if a screen is already open, its
            // edits are left alone.
            if (!open) {
                Open(ROOM_CREATE_CHANGE, CREATE_ROW_CONDITION);
                client->CloseMessageBox(room);
            }
        } else if (value) {
            // The record begins with the room's id, so value must hold at least four bytes.
            uint32_t roomId;
            memcpy(&roomId, value, 4);
            // An out-of-range scene index falls back to scene 0 so that the lookup stays inside
            // the array.
            client->CloseMessageBox(
                client->scenes[client->sceneIndex < LOBBY_SCENE_COUNT ? client->sceneIndex : 0]);
            if (context->hooks.openRoomInformation) context->hooks.openRoomInformation(client, roomId);
        }
    }
    return 1;
}

void CLobbyRoomCreate::DrawTextRow(int32_t textRow, float x, float y, const char* stored, bool masked) {
    CImeInput* field = context->textField;
    const float s = DrawScale();
    const bool live = row == textRow && field && Uncommitted();
    // The field draws unmasked live text itself. A masked row never takes this path, since that
    // would show the password.
    if (live && !masked) {
        field->Draw(x * s, y * s, 18, s, SceneColour());
        return;
    }
    // The mask has one asterisk per byte and follows the typed text while it is live, the stored
    // text otherwise.
    const std::string text = live ? FieldText(field) : std::string(stored);
    DrawOutlined(x, y, 18, masked ? std::string(text.size(), '*').c_str() : text.c_str());
    // The caret is added only over stored text; the scale is applied here by hand, while
    // DrawOutlined is given unscaled positions.
    if (row == textRow && field && !live) field->DrawCaret(x * s, y * s, 18, s, SceneColour());
}

uint32_t CLobbyRoomCreate::Draw(const CSpriteState* offset) {
    if (base) base->Draw(offset);
    if (!context) return 1;
    const float s = DrawScale();
    if (context->font) DrawTextRow(CREATE_ROW_NAME, 502, 248, name, false);
    // A copy of the caller's state whose position is replaced: both value layers share x 628, and
    // only y changes between them, 294 for the condition and 326 for the restriction.
    CSpriteState moved = offset ? *offset : CSpriteState{};
    moved.position.x = 628;
    moved.position.y = 294;
    // The cast turns a negative value into a large one, so a single comparison rejects both ends:
    // -1 becomes 255 and draws nothing.
    if (uint8_t(condition) < kLobbyConditionCount && conditions[uint8_t(condition)])
        conditions[uint8_t(condition)]->Draw(&moved);
    if (row == CREATE_ROW_CONDITION)
        for (CSceneObject* mark : {marks[0], marks[1]})
            if (mark) mark->Draw(offset);
    moved.position.y = 326;
    if (uint8_t(restriction) < kLobbyRestrictionCount && restrictions[uint8_t(restriction)])
        restrictions[uint8_t(restriction)]->Draw(&moved);
    if (row == CREATE_ROW_RESTRICTION)
        for (CSceneObject* mark : {marks[2], marks[3]})
            if (mark) mark->Draw(offset);
    if (context->font) {
        DrawTextRow(CREATE_ROW_PASSWORD, 502, 348, password, true);
        CImeInput* field = context->textField;
        // The comment wraps over several lines, so it needs the width-limited calls instead of
        // DrawTextRow. The split is the same: live text comes from the field, stored text from the
        // font with the caret added.
        if (row == CREATE_ROW_COMMENT && field && Uncommitted()) {
            field->DrawInWidth(482 * s, 388 * s, 18, s, 786 * s, SceneColour());
        } else {
            context->font->DrawTextWrappedOutlined(482 * s, 388 * s, 482 * s, 18, 30, SceneColour(),
                                                   OutlineColour(), 18, s, 1.0f, comment, 17, nullptr,
                                                   nullptr);
            if (row == CREATE_ROW_COMMENT && field)
                field->DrawCaretInWidth(482 * s, 388 * s, 18, s, 786 * s, SceneColour());
        }
    }
    CSceneObject* button =
        buttons[(mode == ROOM_CREATE_CHANGE ? 1 : 0) + (row == CREATE_ROW_CONFIRM ? 2 : 0)];
    if (button) button->Draw(offset);
    return 1;
}
