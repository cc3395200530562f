// The shared text field's settings and commit key.
#include "lobby/lobby_text_field.h"

#include "lobby/lobby_input.h"
#include "ui/ime_input.h"
#include "ui/ime_lock.h"

void OpenLobbyField(CImeInput* field, const tag_KLDFIELDSETTINGS& settings, const char* text) {
    if (!field) return;
    if (text) field->SetText(text);
    if (!field->active) field->SetActive(1);
    // The four settings change under one lock, taken only after the text and the active state are
    // set.
    CImeFieldLock held(field->lock);
    field->lineHeight = settings.lineHeight;
    field->maxLines = settings.maxLines;
    field->multiLine = settings.multiLine;
    // A negative setting turns into a huge unsigned value here, so it is not applied to a field of
    // ordinary capacity.
    if (field->capacity > uint32_t(settings.bytesPerLine)) field->bytesPerLine = settings.bytesPerLine;
}

void CloseLobbyField(CImeInput* field) {
    if (!field) return;
    field->SetText(nullptr);
    field->SetActive(0);
}

bool LobbyFieldActive(CImeInput* field) {
    if (!field) return false;
    CImeFieldLock held(field->lock);
    return field->active != 0;
}

bool LobbyFieldCommits(CImeInput* field, const CLobbyInput& in, bool shiftBlocks) {
    if (!field || !in.enterPressed || (shiftBlocks && in.shiftHeld)) return false;
    // Enter also confirms an input-method composition, so a press made while one is open does not
    // take the text.
    return field->GetCompositionLength() == 0 && !field->IsComposing();
}

void SettleLobbyFieldComposing(CImeInput* field, const CLobbyInput& in) {
    // The flag is left alone until Enter is fully released.
    if (!field || in.enterPressed || in.enterHeld) return;
    CImeFieldLock held(field->lock);
    field->composing = 0;
}
