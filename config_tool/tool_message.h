// The tool's message boxes: owner none, title "Error", an OK button.
#pragma once

// text is UTF-8.
void ShowToolMessage(const char* text);
// Replaces the box (tests record the texts instead); null restores it.
void SetToolMessageHook(void (*hook)(const char* text));
