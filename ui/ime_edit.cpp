// Editing the field's text: insertion within the field's size, the caret moved by
// characters and by lines, deletion, and the line counts of the wrapped text. Characters
// are those of the code page, so a two-byte character is never split.
#include "ui/ime_input.h"
#include "ui/ime_lock.h"

#include "platform/sys/sys.h"
#include "platform/sys/text.h"

#include <cstring>

namespace {
// Breaks of a wrapped walk: before each character a full line breaks; LF breaks.
struct LineWalk {
    int32_t bytesPerLine;
    int32_t breaks = 0, column = 0;
    void Walk(const char* s, size_t n) {
        for (size_t i = 0; i < n && s[i]; i++) {
            if (column >= bytesPerLine) {
                breaks++;
                column = 0;
            }
            const uint8_t b = uint8_t(s[i]);
            if (TextIsLeadByte(b)) {
                column += 2;
                i++;
            } else if (b == '\n') {
                breaks++;
                column = 0;
            } else {
                column++;
            }
        }
    }
};
} // namespace

int32_t CImeInput::CharSizeAt(int32_t position) const {
    return TextIsLeadByte(uint8_t(text[position])) && text[position + 1] ? 2 : 1;
}

void CImeInput::InsertText(const char* string) {
    if (!string || !text || cursor < 0 || uint32_t(cursor) >= capacity) return;
    const size_t length = strlen(text), added = strlen(string);
    const int64_t limit = int64_t(maxLines) * bytesPerLine;
    // Input that does not fit is dropped whole.
    if (int64_t(length + added) >= limit || length + added > capacity - 1) return;
    memmove(text + cursor + added, text + cursor, length - size_t(cursor) + 1);
    memcpy(text + cursor, string, added);
    cursor += int32_t(added);
    RebuildHalves();
}

void CImeInput::SetCursor(int32_t position, int takeLock) {
    CImeFieldLock held(lock, takeLock != 0);
    if (!text) return;
    const int32_t top = int32_t(capacity) - 1, length = Length();
    cursor = position < 0 ? 0 : position > top ? top : position;
    if (cursor > length) cursor = length;
    RebuildHalves();
}

void CImeInput::CursorRight() {
    if (!text) return;
    const int32_t length = Length();
    if (cursor < length) cursor += CharSizeAt(cursor);
    if (cursor > length) cursor = length;
    RebuildHalves();
}

void CImeInput::CursorLeft() {
    if (!text) return;
    if (cursor < 2) {
        cursor = 0;
    } else {
        int32_t at = 0, last = 1;
        while (at < cursor) {
            last = CharSizeAt(at);
            at += last;
        }
        cursor -= last;
    }
    RebuildHalves();
}

void CImeInput::MoveCursor(int32_t n) {
    CImeFieldLock held(lock);
    if (!text || n == 0) return;
    const int64_t target = int64_t(cursor) + n;
    const int64_t magnitude = n < 0 ? -int64_t(n) : n;
    if (magnitude < capacity && target >= 1 && target <= Length() - 1) {
        for (int64_t i = 0; i < magnitude; i++)
            n > 0 ? CursorRight() : CursorLeft();
    } else {
        SetCursor(n < 0 ? 0 : Length(), 0);
    }
}

void CImeInput::DeleteAtCursor() {
    CImeFieldLock held(lock);
    if (!text) return;
    const int32_t length = Length();
    if (cursor >= length) return;
    const int32_t size = CharSizeAt(cursor);
    memmove(text + cursor, text + cursor + size, size_t(length - cursor - size) + 1);
    RebuildHalves();
}

void CImeInput::Backspace() {
    CImeFieldLock held(lock);
    if (!text || cursor <= 0) return;
    CursorLeft();
    DeleteAtCursor();
}

int32_t CImeInput::CountLines(int takeLock) {
    CImeFieldLock held(lock, takeLock != 0);
    if (!text) return 0;
    LineWalk w{bytesPerLine};
    w.Walk(text, capacity);
    w.Walk(composition, capacity);
    return w.breaks;
}

int32_t CImeInput::CountCaretLine(int takeLock) {
    CImeFieldLock held(lock, takeLock != 0);
    if (!text) return 0;
    LineWalk w{bytesPerLine};
    w.Walk(text, size_t(cursor));
    w.Walk(composition, capacity);
    return w.breaks;
}

void CImeInput::LineColumnAt(int32_t position, int32_t* line, int32_t* column) const {
    LineWalk w{bytesPerLine};
    w.Walk(text, size_t(position));
    // Before a character that starts a new line the caret is on that line.
    if (w.column >= bytesPerLine && text[position]) {
        w.breaks++;
        w.column = 0;
    }
    *line = w.breaks;
    *column = w.column;
}

void CImeInput::MoveCursorLines(int32_t d) {
    CImeFieldLock held(lock);
    if (!text || d == 0) return;
    // Lines and columns in bytes under the field's wrap rule.
    int32_t line, startColumn, lastLine, lastColumn;
    LineColumnAt(cursor, &line, &startColumn);
    LineColumnAt(Length(), &lastLine, &lastColumn);
    const int32_t target = line + d;
    if (target < 0) {
        SetCursor(0, 0);
        return;
    }
    if (target > lastLine) {
        SetCursor(Length(), 0);
        return;
    }
    // The caret walks a character at a time to the target line, at the column it had.
    for (;;) {
        if (d > 0) {
            if (cursor >= Length()) return;
            CursorRight();
        } else {
            if (cursor <= 0) return;
            CursorLeft();
        }
        int32_t column;
        LineColumnAt(cursor, &line, &column);
        if (d > 0 ? line > target : line < target) {
            d > 0 ? CursorLeft() : CursorRight();
            return;
        }
        if (line == target && (d > 0 ? column >= startColumn : column <= startColumn)) return;
    }
}
