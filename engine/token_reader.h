// The text tokeniser of the model, story, mission and battle-setup files: one text in memory,
// a read position, caller-chosen separator characters, "//" comments, quoted strings, blocks.
#pragma once

#include <cstdint>

struct CkldVector3;
struct CkldVector4;
struct CkldMatrix;

// Longest tokens the number readers accept (characters, without the NUL).
enum {
    TOKEN_BYTE_MAX = 11,
    TOKEN_WORD_MAX = 31,
    TOKEN_NUMBER_MAX = 59,
    QUOTED_STRING_MAX = 512,
    SEPARATOR_MAX = 15
};

struct CTokenReader {
    char* text;          // owned, NUL-terminated
    char separators[16]; // at most 15, NUL-terminated
    int32_t separatorCount;
    uint32_t size; // scan limit: the text's length + 1 (its NUL lies inside)
    uint32_t position;

    CTokenReader();
    ~CTokenReader();
    CTokenReader(const CTokenReader&) = delete;
    CTokenReader& operator=(const CTokenReader&) = delete;

    // Whole file (loose file, game path); false when it does not open. Replaces any text held.
    bool LoadFile(const char* path);
    // Copies size bytes, the last of which becomes the end of the text; false for null data or
    // size 0. Replaces any text held.
    bool LoadMemory(const void* data, uint32_t size);
    void SetSeparators(const char* characters);
    // Frees the text; size, position and the separator set return to empty.
    void Free();

    // 0 with the next token in buffer, or -1 with an empty buffer at the end of the text.
    // A token longer than capacity - 1 is consumed whole and kept cut to the buffer.
    int NextToken(char* buffer, uint32_t capacity);
    int PeekToken(char* buffer, uint32_t capacity);
    // Past the next "{" and its matching "}"; 0, or -1 at the end of the text.
    int SkipBlock();
    // To the next character that is one of characters; 0, or -1 when none is left.
    int FindAny(const char* characters);
    // FindAny, then one character further.
    int SkipPast(const char* characters);
    // SkipBlock and SkipPast that pass over texts between double quotes whole, so a brace or
    // bracket written inside a text is never taken for one of the file's own. A text that
    // never closes runs to the end of the text.
    int SkipBlockOutsideTexts();
    int SkipPastOutsideTexts(const char* characters);
    // The next text between double quotes as a new string (free() it), or null.
    // At most 512 characters are kept; CR LF becomes LF.
    char* ReadQuotedString();

    int ReadByte();
    int ReadWord();
    int ReadInt();
    float ReadFloat();
    void ReadVector3(CkldVector3* v);
    void ReadVector4(CkldVector4* v);
    void ReadMatrix(CkldMatrix* m);

  private:
    bool IsSeparator(char c) const;
    void SkipComment();
    bool SkipText();
    int FindAnyIn(const char* characters, bool outsideTexts);
    int SkipBlockIn(bool outsideTexts);
    void TakeText(char* newText, uint32_t length);
    int ReadIntToken(uint32_t maxChars);
};
