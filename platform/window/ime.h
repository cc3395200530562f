// The input method as the window procedure sees it: composition messages whose strings are
// read while the message is handled (CP936 bytes, one attribute byte per composition byte),
// and the caret position the input method's own windows follow.
#pragma once

#include <cstdint>
#include <string>

// Parts of a composition message (its lParam) and of ImeGetCompositionString.
enum ImeComposition : uint32_t {
    IME_GCS_COMPSTR = 0x0008,
    IME_GCS_COMPATTR = 0x0010,
    IME_GCS_RESULTSTR = 0x0800,
};

// Attribute bytes of the composition: the clause being converted is the target.
enum ImeAttribute : uint8_t {
    IME_ATTR_INPUT = 0,
    IME_ATTR_TARGET_CONVERTED = 1,
    IME_ATTR_CONVERTED = 2,
};

// Notifications of the notify message (its wParam).
enum ImeNotification : uint32_t {
    IME_NOTIFY_CHANGECANDIDATE = 3,
    IME_NOTIFY_CLOSECANDIDATE = 4,
    IME_NOTIFY_OPENCANDIDATE = 5,
    IME_NOTIFY_SETCANDIDATEPOS = 9,
};

// Copies at most size bytes (no terminator) of the composition string, its attributes or
// the result string of the composition message being handled, and returns how many; a
// null buffer returns the whole length.
uint32_t ImeGetCompositionString(uint32_t which, void* buffer, uint32_t size);
// The candidate list block. The system's input method draws its own candidate window, so
// there is never one to read here: 0.
uint32_t ImeGetCandidateList(uint32_t index, void* buffer, uint32_t size);
// Window pixels of the caret, where the input method places its candidate window.
void ImeSetCaretRect(int x, int y, int width, int height);

// What one composition message carries; the window layer makes it current as the message
// is taken from the queue.
struct ImeStrings {
    std::string composition, attributes, result;
};
void ImeSetCurrent(const ImeStrings& strings);
