// The text field's lifetime, its text, the window messages it takes and the composition.
#include "ui/ime_input.h"
#include "ui/ime_lock.h"

#include "platform/window/ime.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"
#include "platform/window/window.h"
#include "ui/aligned_alloc.h"

#include <cstring>

namespace {
char* NewBuffer(uint32_t capacity) {
    return static_cast<char*>(AllocAligned(capacity, 16));
}

// Copies the full capacity, not just up to the terminator; a null source gives null.
char* CopyBuffer(const char* from, uint32_t capacity) {
    char* to = from ? NewBuffer(capacity) : nullptr;
    if (to) memcpy(to, from, capacity);
    return to;
}

// The length of the longest run of whole characters of text within limit bytes.
size_t WholeCharacters(const char* text, size_t limit) {
    // For a one-byte character followed by two-byte ones, a limit of 3 gives 3, while a limit of 2
    // gives 1, as half a character is not taken. A lead byte directly before the terminator counts
    // as one byte.
    size_t n = 0;
    while (text[n]) {
        const size_t step = TextIsLeadByte(uint8_t(text[n])) && text[n + 1] ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    return n;
}
} // namespace

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so CreateInstance and Clone can return null.
void* CImeInput::operator new(size_t size) noexcept {
    return AllocAligned(size, 16);
}

void CImeInput::operator delete(void* block) noexcept {
    FreeAligned(block);
}

CImeInput* CImeInput::ConstructInPlace(void* memory) const {
    return memory ? new (memory) CImeInput() : nullptr;
}

CImeInput* CImeInput::CreateInstance() const {
    return new CImeInput();
}

CImeInput* CImeInput::CopyInPlace(void* memory) const {
    return memory ? new (memory) CImeInput(*this) : nullptr;
}

CImeInput* CImeInput::Clone() const {
    return new CImeInput(*this);
}

// The copy has its own buffers, candidate block and lock, but shares the font and window pointers.
CImeInput::CImeInput(const CImeInput& s)
    : cursor(s.cursor), capacity(s.capacity), bytesPerLine(s.bytesPerLine), maxLines(s.maxLines),
      active(s.active), multiLine(s.multiLine), composing(s.composing), lineHeight(s.lineHeight), font(s.font),
      window(s.window), candidateDisplay(s.candidateDisplay), blinkPeriod(s.blinkPeriod) {
    text = CopyBuffer(s.text, capacity);
    before = CopyBuffer(s.before, capacity);
    after = CopyBuffer(s.after, capacity);
    composition = CopyBuffer(s.composition, capacity);
    attributes = CopyBuffer(s.attributes, capacity);
    // The five buffers exist together or not at all, which is why other methods test text alone
    // before using the rest.
    if (!text || !before || !after || !composition || !attributes) FreeBuffers();
    if (s.candidates) {
        uint32_t size;
        // The candidate block begins with its own size in bytes, so no separate length is kept.
        memcpy(&size, s.candidates, 4);
        if ((candidates = static_cast<uint8_t*>(AllocAligned(size, 16)))) memcpy(candidates, s.candidates, size);
    }
    lock = SysCreateCriticalSection();
}

CImeInput::~CImeInput() {
    FreeBuffers();
    FreeCandidateList();
    // Deleted last, because FreeCandidateList still takes the lock.
    if (lock) SysDeleteCriticalSection(lock);
}

void CImeInput::FreeBuffers() {
    for (char** b : {&text, &before, &after, &composition, &attributes}) {
        FreeAligned(*b);
        *b = nullptr;
    }
}

// Zeroes the full capacity of each buffer and puts the caret at 0; callers hold the lock.
void CImeInput::ClearBuffers() {
    if (!text) return;
    for (char* b : {text, before, after, composition, attributes})
        memset(b, 0, capacity);
    cursor = 0;
}

void CImeInput::Init(uint32_t size) {
    // Created before it is first taken, and kept when Init runs again to change the size.
    if (!lock) lock = SysCreateCriticalSection();
    CImeFieldLock held(lock);
    FreeBuffers();
    capacity = size;
    if (size > 0) {
        text = NewBuffer(size), before = NewBuffer(size), after = NewBuffer(size);
        composition = NewBuffer(size), attributes = NewBuffer(size);
        // One failed allocation drops all five, and the capacity then becomes 0.
        if (!text || !before || !after || !composition || !attributes) FreeBuffers();
    }
    if (!text) capacity = 0;
    cursor = 0;
    // The default is a single line as long as the buffer. With a capacity of 32, InsertText's
    // limit is 32 and must not be reached, so 31 bytes fit beside the terminator.
    bytesPerLine = int32_t(capacity);
    maxLines = 1;
}

// Switching the field off discards its text and any composition; switching it on leaves the
// buffers as they are.
void CImeInput::SetActive(uint32_t on) {
    CImeFieldLock held(lock);
    active = on;
    if (!on) {
        ClearBuffers();
        composing = 0;
    }
    WindowEnableTextInput(on != 0);
}

// Counts bytes, not characters: a two-byte character adds 2.
int32_t CImeInput::Length() const {
    return text ? int32_t(strlen(text)) : 0;
}

// Splits the text at the caret for drawing: "abcd" with the caret at 1 gives "a" and "bcd". Needs
// text to be allocated and the caret between 0 and Length(), and must run after each change to
// either. The clearing supplies the terminator of before, as memcpy copies none.
void CImeInput::RebuildHalves() {
    memset(before, 0, capacity);
    memset(after, 0, capacity);
    memcpy(before, text, size_t(cursor));
    strcpy(after, text + cursor);
}

void CImeInput::SetText(const char* string) {
    CImeFieldLock held(lock);
    if (!text) return;
    ClearBuffers();
    if (!string) return;
    // One byte is kept for the terminator, and text that is too long is cut between characters.
    // The caret ends up behind the text, so after stays empty.
    const size_t n = WholeCharacters(string, capacity - 1);
    memcpy(text, string, n);
    memcpy(before, string, n);
    cursor = int32_t(n);
}

void CImeInput::GetText(char* buffer, size_t size) {
    CImeFieldLock held(lock);
    if (!buffer || size == 0) return;
    if (!text) {
        buffer[0] = 0;
        return;
    }
    // A small buffer gets as many whole characters as fit beside the terminator.
    const size_t n = WholeCharacters(text, size - 1);
    memcpy(buffer, text, n);
    buffer[n] = 0;
}

void CImeInput::TakeText(char* buffer, size_t size) {
    // Held across both the copy and the clearing, so no input can arrive in between and be lost;
    // GetText takes it again inside.
    CImeFieldLock held(lock);
    GetText(buffer, size);
    if (!text) return;
    memset(text, 0, capacity);
    memset(before, 0, capacity);
    memset(after, 0, capacity);
    memset(composition, 0, capacity);
    cursor = 0;
}

uint32_t CImeInput::GetTotalLength() {
    CImeFieldLock held(lock);
    return text ? uint32_t(strlen(text) + strlen(composition)) : 0;
}

uint32_t CImeInput::GetCompositionLength() {
    CImeFieldLock held(lock);
    return composition ? uint32_t(strlen(composition)) : 0;
}

uint32_t CImeInput::IsComposing() {
    CImeFieldLock held(lock);
    return composing;
}

// Returns 1 for a message the field has consumed and 0 for one the window procedure should still
// see. An inactive field records the window but takes nothing.
uint32_t CImeInput::HandleWindowMessage(void* forWindow, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    window = forWindow;
    {
        // Held only for this test; the handlers below lock for themselves.
        CImeFieldLock held(lock);
        if (!active) return 0;
    }
    switch (message) {
    case WMSG_KEYDOWN:
        switch (wParam) {
        case VKEY_BACK:
            Backspace();
            break;
        case VKEY_RETURN: {
            CImeFieldLock held(lock);
            // The high bit of the key state means that Shift is down. CountLines counts breaks, so
            // adding 1 gives the lines in use: with a maximum of 3, one break allows another line
            // and two do not. The lock keeps count and insertion on the same text.
            if ((WindowGetKeyState(VKEY_SHIFT) & 0x8000) && multiLine && CountLines(0) + 1 < maxLines)
                InsertText("\n");
            break;
        }
        case VKEY_LEFT:
            MoveCursor(-1);
            break;
        case VKEY_UP:
            MoveCursorLines(-1);
            break;
        case VKEY_RIGHT: {
            CImeFieldLock held(lock);
            if (!text) break;
            // Steps one character while the next byte position is still before the last byte's
            // end, otherwise goes to the end. With 3 bytes, a caret at 1 steps and a caret at 2
            // jumps to 3.
            if (capacity > 1 && cursor + 1 >= 1 && cursor + 1 <= Length() - 1)
                CursorRight();
            else
                SetCursor(Length(), 0);
            break;
        }
        case VKEY_DOWN:
            MoveCursorLines(1);
            break;
        case VKEY_DELETE:
            DeleteAtCursor();
            break;
        default:
            break;
        }
        return 1;
    case WMSG_CHAR:
        OnChar(wParam);
        return 1;
    case WMSG_IME_STARTCOMPOSITION:
        return 1;
    case WMSG_IME_COMPOSITION:
        OnComposition(forWindow, uint32_t(lParam));
        return 1;
    case WMSG_IME_ENDCOMPOSITION: {
        // A composition may end without a last empty composition message: nothing of it
        // stays drawn. The message goes on to the window procedure.
        CImeFieldLock held(lock);
        if (composition) {
            memset(composition, 0, capacity);
            memset(attributes, 0, capacity);
        }
        composing = 0;
        return 0;
    }
    case WMSG_IME_NOTIFY:
        // Opening, changing or moving the list reads it afresh; closing drops it, and drawing then
        // skips it.
        if (wParam == IME_NOTIFY_CHANGECANDIDATE || wParam == IME_NOTIFY_OPENCANDIDATE ||
            wParam == IME_NOTIFY_SETCANDIDATEPOS)
            FetchCandidateList(forWindow);
        else if (wParam == IME_NOTIFY_CLOSECANDIDATE)
            FreeCandidateList();
        return 1;
    default:
        return 0;
    }
}

void CImeInput::OnChar(uintptr_t character) {
    CImeFieldLock held(lock);
    // As a signed byte, 0x80 and above turn negative (0xC4 becomes -60) and fail the range test
    // below. Two-byte characters therefore enter through the result string in OnComposition, not
    // here.
    const int8_t c = int8_t(uint8_t(character));
    if (c >= 0x20 && c <= 0x7E) {
        const char one[2] = {char(c), 0};
        InsertText(one);
    } else if (c == '\n' && multiLine && CountLines(0) + 1 < maxLines) {
        InsertText("\n");
    }
}

void CImeInput::OnComposition(void*, uint32_t flags) {
    CImeFieldLock held(lock);
    // A capacity below 2 would make the subtraction below wrap around.
    if (!composition || capacity < 2) return;
    // At most 258 bytes are read, and at least two bytes of the buffer stay zero: a capacity of 64
    // gives 62, one of 1024 gives 258.
    const uint32_t limit = capacity - 2 < 258 ? capacity - 2 : 258;
    // Finished text passes through the composition buffer on its way to the caret, and the buffer
    // is then cleared so that it is not drawn twice. InsertText drops the result whole when it
    // does not fit.
    if (flags & IME_GCS_RESULTSTR) {
        memset(composition, 0, capacity);
        ImeGetCompositionString(IME_GCS_RESULTSTR, composition, limit);
        composition[WholeCharacters(composition, limit)] = 0;
        composing = 1;
        InsertText(composition);
        memset(composition, 0, capacity);
        memset(attributes, 0, capacity);
    } else if (flags & IME_GCS_COMPSTR) {
        memset(composition, 0, capacity);
        ImeGetCompositionString(IME_GCS_COMPSTR, composition, limit);
        composition[WholeCharacters(composition, limit)] = 0;
        composing = 1;
    }
    // One attribute per composition byte; DrawText uses them to find the clause to box.
    if (flags & IME_GCS_COMPATTR) {
        memset(attributes, 0, capacity);
        ImeGetCompositionString(IME_GCS_COMPATTR, attributes, limit);
        composing = 1;
    }
    // A message with no flags means that the composition is now empty, so it ends here.
    if (flags == 0) {
        memset(composition, 0, capacity);
        memset(attributes, 0, capacity);
        composing = 0;
    }
}

void CImeInput::FetchCandidateList(void*) {
    CImeFieldLock held(lock);
    // The first call only asks for the size, the second fills the block. The old list is freed
    // before the size is checked, so it does not stay on screen when there is no new one.
    const uint32_t size = ImeGetCandidateList(0, nullptr, 0);
    FreeCandidateList();
    // Anything shorter than the header could not be read by DrawCandidateList.
    if (size < sizeof(CImeCandidateListHeader)) return;
    if ((candidates = static_cast<uint8_t*>(AllocAligned(size, 16)))) ImeGetCandidateList(0, candidates, size);
}

void CImeInput::FreeCandidateList() {
    CImeFieldLock held(lock);
    FreeAligned(candidates);
    candidates = nullptr;
}
