// The one-line text editor of the network scene (chat line and player-name field): CP936
// bytes with a cursor, fed by the window procedure, each edit under the line's own lock.
#pragma once

#include <cstddef>
#include <cstdint>

struct SysCriticalSection;

enum { TEXT_ENTRY_LINE_SIZE = 260, TEXT_ENTRY_CAPACITY = 76 };

struct CTextEntryLine;
// The game's one line, constructed before the game starts.
extern CTextEntryLine TextEntryLine;

struct CTextEntryLine {
    int32_t cursor;    // bytes before the cursor
    uint32_t capacity; // size of each of the three buffers
    char* text;        // left followed by right
    char* left;
    char* right;
    char composition[TEXT_ENTRY_LINE_SIZE];
    char compositionAttributes[TEXT_ENTRY_LINE_SIZE];
    void* spare;
    SysCriticalSection* lock;
    // A lead byte typed as its own character message, waiting for its second byte.
    uint8_t pendingLead;

    // Empty: no buffers, no lock.
    CTextEntryLine();
    // Three zero-filled buffers of the capacity and the lock; 1, or 0 when they cannot be had.
    int Init(uint32_t capacity);
    // Empties the line (a line without buffers gets three of 260 bytes).
    void Clear();
    void Destroy();

    // A typed character: printable ASCII goes in as it is; a two-byte character arrives as its
    // lead byte and then its second byte and goes in whole. Anything else is ignored.
    void InsertChar(uint8_t c);
    // A composition message of the input method: with the result string among the flags the
    // finished text is inserted whole or not at all (at most capacity - 2 bytes of it, cut to
    // whole characters); otherwise the composition in progress and its attributes are read.
    // Flags of 0 end the composition.
    void InsertImeResult(uint32_t flags);
    // The character before / at the cursor (one or two bytes).
    void DeleteBack();
    void DeleteForward();
    // One character per step; a move that would reach the start or the end jumps there.
    void MoveCursor(int32_t delta);
    // Copies the text into out (cut to whole characters that fit with the NUL) and empties the
    // line.
    void TakeText(char* out, size_t outSize);
    // Bytes of the text and of the composition in progress; of the composition alone.
    uint32_t GetLength();
    uint32_t GetCompositionLength();
};

// Draws the line at x, y (window pixels) in the text texture's strings: the text before the
// cursor, the cursor mark, the composition in progress with a translucent blue box under its
// segment being converted, and the text after the cursor.
void DrawTextEntryLine(float x, float y, float scale, uint32_t colour, CTextEntryLine* line = &TextEntryLine);
