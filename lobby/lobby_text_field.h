// The lobby's one shared text field as the screens use it: opened with a row's settings,
// closed empty, and the Enter key that commits its text.
#pragma once

#include <cstdint>

class CImeInput;
struct CLobbyInput;

struct tag_KLDFIELDSETTINGS {
    float lineHeight;
    int32_t maxLines;
    uint32_t multiLine;
    int32_t bytesPerLine; // applied only when the field holds more than this
};

// Activates the field with the settings; text (unless null) replaces the field's text first.
void OpenLobbyField(CImeInput* field, const tag_KLDFIELDSETTINGS& settings, const char* text);
// Empties the field and makes it inactive (its input method off).
void CloseLobbyField(CImeInput* field);
bool LobbyFieldActive(CImeInput* field);
// Enter was pressed this frame (unless Shift blocks it), and the field has no composition
// and is not composing: its text may be taken.
bool LobbyFieldCommits(CImeInput* field, const CLobbyInput& in, bool shiftBlocks);
// With neither Enter key pressed nor held, a composing flag left set is cleared.
void SettleLobbyFieldComposing(CImeInput* field, const CLobbyInput& in);
