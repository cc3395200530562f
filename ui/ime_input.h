// One text field with its own editing keys and input-method composition, drawn through a
// font texture: the text before the caret, the blinking caret, the composition (its target
// clause boxed, with an optional candidate list below it) and the text after the caret.
// The window procedure hands it every message first; while active it takes the keyboard
// and composition messages. Text is CP936 bytes; the caret and deletions step over whole
// characters of the code page.
#pragma once

#include <cstddef>
#include <cstdint>

class CFontTexture;
struct SysCriticalSection;

// The input method's candidate list block: a header of six words, an offset per candidate
// from the block's start, then the NUL-terminated candidates.
struct CImeCandidateListHeader {
    uint32_t size, style, count, selection, pageStart, pageSize;
};

class CImeInput {
  public:
    int32_t cursor = 0; // byte index of the caret in the text
    uint32_t capacity = 0;
    int32_t bytesPerLine = 0; // wrap width in bytes (a two-byte character counts 2)
    int32_t maxLines = 0;
    char* text = nullptr;       // capacity bytes each
    char* before = nullptr;     // the text's first cursor bytes
    char* after = nullptr;      // the text from the cursor on
    char* composition = nullptr; // the composition being edited
    char* attributes = nullptr;  // one attribute byte per composition byte
    uint32_t active = 0;
    uint32_t multiLine = 0;
    uint32_t composing = 0;
    float lineHeight = 0.0f; // layout pixels; times the layout scale when drawn
    uint8_t* candidates = nullptr; // the last candidate list block read, owned
    SysCriticalSection* lock = nullptr;
    CFontTexture* font = nullptr; // not owned
    void* window = nullptr;
    uint32_t candidateDisplay = 0; // the list is drawn only while this is set
    int32_t blinkPeriod = 30;      // caret draws per phase
    int32_t blinkCounter = 0;
    uint32_t caretVisible = 1;

    CImeInput() = default;
    // Copies the settings and the buffers; a lock of its own, the blink restarted.
    CImeInput(const CImeInput& source);
    CImeInput& operator=(const CImeInput&) = delete;
    virtual ~CImeInput();

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;
    static void* operator new(size_t, void* memory) noexcept { return memory; }
    static void operator delete(void*, void*) noexcept {}

    virtual const char* GetClassName() const { return "CImeInput"; }
    virtual uint32_t GetClassSize() const { return 112; }
    virtual CImeInput* ConstructInPlace(void* memory) const;
    virtual CImeInput* CreateInstance() const;
    virtual CImeInput* CopyInPlace(void* memory) const;
    virtual CImeInput* Clone() const;

    // Five zeroed buffers of capacity bytes; one line as wide as the capacity.
    void Init(uint32_t capacity);
    // On: the window's input method is switched on. Off: every buffer is emptied and the
    // input method switched off.
    void SetActive(uint32_t on);

    void SetText(const char* string);
    // The text into buffer (at most size - 1 bytes, whole characters), NUL-terminated.
    void GetText(char* buffer, size_t size);
    // As GetText, then the text, both halves and the composition are emptied.
    void TakeText(char* buffer, size_t size);
    uint32_t GetTotalLength();
    uint32_t GetCompositionLength();
    uint32_t IsComposing();

    // 1 when the message was taken.
    uint32_t HandleWindowMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    void InsertText(const char* string);
    void SetCursor(int32_t position, int takeLock);
    void CursorRight();
    void CursorLeft();
    void MoveCursor(int32_t characters);
    void MoveCursorLines(int32_t lines);
    void DeleteAtCursor();
    void Backspace();
    void OnChar(uintptr_t character);
    void OnComposition(void* window, uint32_t flags);
    void FetchCandidateList(void* window);
    void FreeCandidateList();
    // Line breaks of the text and the composition (0 for one line); for the caret line,
    // of the text before the caret and the composition.
    int32_t CountLines(int takeLock);
    int32_t CountCaretLine(int takeLock);

    void Draw(float x, float y, uint32_t size, float layoutScale, uint32_t colour);
    void DrawInWidth(float x, float y, uint32_t size, float layoutScale, float rightEdge, uint32_t colour);
    void DrawCaret(float x, float y, uint32_t size, float layoutScale, uint32_t colour);
    void DrawCaretInWidth(float x, float y, uint32_t size, float layoutScale, float rightEdge, uint32_t colour);
    void DrawCandidateList(float x, float y, uint32_t size, float layoutScale, uint32_t colour,
                           const char* highlighted, CFontTexture* withFont);

  private:
    void FreeBuffers();
    void ClearBuffers();
    void RebuildHalves();
    int32_t Length() const;
    int32_t CharSizeAt(int32_t position) const;
    void LineColumnAt(int32_t position, int32_t* line, int32_t* column) const;
    void DrawText(float x, float y, uint32_t size, float layoutScale, float rightEdge, uint32_t colour,
                  bool clauseAtPen);
    void DrawCaretAt(float penX, float penY, uint32_t size, float layoutScale, uint32_t colour, float* afterX);
};
