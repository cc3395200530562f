// Drawing the text field: the text before the caret, the blinking caret, the composition
// with its target clause boxed (and the candidate list under it), the text after the caret.
#include "platform/window/ime.h"
#include "ui/font_texture.h"
#include "ui/ime_input.h"
#include "ui/ime_lock.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr uint8_t kFieldAnchor = ANCHOR_LEFT | ANCHOR_TOP;
constexpr uint32_t kClauseBox = 0x800000FF;
constexpr uint32_t kLabelColumn = 0xFFC0C0C0, kCandidateColumn = 0xFFFFFFFF;
constexpr uint32_t kHighlightBox = 0xFF8080FF, kListOutline = 0xFF000000;
constexpr char kCaret[] = "|";

// The factor from texture cells to the screen: the asked size over the font's height, times the
// layout scale. Size 12 with a font height of 24 and a layout scale of 2 gives 1.0. A height of 0
// gives 0 instead of a division by zero.
float ScaleOf(const CFontTexture* font, uint32_t size, float layoutScale) {
    return font->fontHeight ? float(size) / float(font->fontHeight) * layoutScale : 0.0f;
}
} // namespace

void CImeInput::DrawCaretAt(float penX, float penY, uint32_t size, float layoutScale, uint32_t colour,
                            float* afterX) {
    // Blinking is counted in draws, not in time: with a period of 30 the caret switches on every
    // 30th call.
    if (++blinkCounter >= blinkPeriod) {
        blinkCounter = 0;
        caretVisible = !caretVisible;
    }
    const tag_KLDFONTCHAR* cell = font->CellOf(kCaret);
    const float s = ScaleOf(font, size, layoutScale);
    const float width = cell ? float(cell->width) * s : 0.0f;
    // The caret is centred on the pen. A cell 8 wide at scale 0.5 is 4 wide, so with the pen at
    // 100 it covers 98 to 102, and the following text starts at 102.
    const float x = penX - width / 2.0f;
    // The hidden phase draws with colour 0 and still reports the same width, so the text after the
    // caret does not jump as it blinks.
    font->DrawTextWrapped(x, penY, x, lineHeight, bytesPerLine, 0.0f, caretVisible ? colour : 0, size, layoutScale,
                          kCaret, kFieldAnchor, nullptr, nullptr);
    // The input method's own windows follow the caret.
    ImeSetCaretRect(int(x), int(penY), int(width) + 1, int(lineHeight * layoutScale));
    if (afterX) *afterX = x + width;
}

// Lays the pieces end to end by passing the pen from one to the next. The lock is held throughout,
// and DrawCandidateList takes it again inside, so it has to be re-entrant on one thread.
void CImeInput::DrawText(float x, float y, uint32_t size, float layoutScale, float rightEdge, uint32_t colour,
                         bool clauseAtPen) {
    CImeFieldLock held(lock);
    if (!font || !active || !text) return;
    // Lines after a piece's first start at margin, which the callers below set to the field's left
    // edge, not to where the piece began.
    auto piece = [&](float px, float py, float margin, const char* s, float* ox, float* oy) {
        font->DrawTextWrapped(px, py, margin, lineHeight, bytesPerLine, rightEdge, colour, size, layoutScale, s,
                              kFieldAnchor, ox, oy);
    };
    float px = x, py = y;
    piece(x, y, x, before, &px, &py);
    DrawCaretAt(px, py, size, layoutScale, colour, &px);

    // Attributes run parallel to the composition, one byte each. strlen gives 0 when the first
    // byte is 0, and the composition is then drawn as plain text.
    const size_t k = strlen(attributes);
    if (k == 0) {
        piece(px, py, x, composition, &px, &py);
    } else {
        // The target clause: the bytes marked as being converted.
        const size_t n = strlen(composition);
        // A start equal to n means that no marked byte has been found yet.
        size_t start = n, length = 0;
        // With bytes 2 and 3 of a 6-byte composition marked, start is 2 and length 2: the head is
        // bytes 0-1, the clause 2-3 and the tail 4-5. The marked bytes are counted, so the clause
        // is taken to be one unbroken run.
        for (size_t i = 0; i < n && i < capacity; i++)
            if (uint8_t(attributes[i]) == IME_ATTR_TARGET_CONVERTED) {
                if (start == n) start = i;
                length++;
            }
        // With nothing marked, head and clause are empty and the whole composition becomes the
        // tail.
        if (start == n) start = 0;
        length = std::min(length, n - start);
        const std::string head(composition, start), clause(composition + start, length),
            tail(composition + start + length);
        piece(px, py, x, head.c_str(), &px, &py);
        CRect bounds;
        // Measuring leaves the pen alone and gives the clause's bottom edge, even when it wraps,
        // so the list hangs below its last line.
        if (font->MeasureTextBounds(px, py, x, lineHeight, bytesPerLine, rightEdge, size, layoutScale,
                                    clause.c_str(), kFieldAnchor, &bounds))
            DrawCandidateList(px, bounds.bottom, size, layoutScale, colour, clause.c_str(), font);
        // This choice sets where a wrapped clause continues: under its own start for Draw, at the
        // field's left edge for DrawInWidth.
        font->DrawTextWrappedBoxed(px, py, clauseAtPen ? px : x, lineHeight, bytesPerLine, rightEdge, colour, size,
                                   layoutScale, clause.c_str(), kFieldAnchor, kClauseBox, FONT_BOX_OVER, &px, &py);
        piece(px, py, x, tail.c_str(), &px, &py);
    }
    piece(px, py, x, after, &px, &py);
}

void CImeInput::Draw(float x, float y, uint32_t size, float layoutScale, uint32_t colour) {
    DrawText(x, y, size, layoutScale, 0.0f, colour, true);
}

void CImeInput::DrawInWidth(float x, float y, uint32_t size, float layoutScale, float rightEdge, uint32_t colour) {
    DrawText(x, y, size, layoutScale, rightEdge, colour, false);
}

void CImeInput::DrawCaretInWidth(float x, float y, uint32_t size, float layoutScale, float rightEdge,
                                 uint32_t colour) {
    CImeFieldLock held(lock);
    if (!font || !active || !text) return;
    float px = x, py = y;
    // The text before the caret is only measured, to find the pen; none of it is drawn.
    font->MeasureTextWrapped(x, y, x, lineHeight, bytesPerLine, rightEdge, size, layoutScale, before, kFieldAnchor,
                             &px, &py);
    DrawCaretAt(px, py, size, layoutScale, colour, nullptr);
}

void CImeInput::DrawCaret(float x, float y, uint32_t size, float layoutScale, uint32_t colour) {
    DrawCaretInWidth(x, y, size, layoutScale, 0.0f, colour);
}

namespace {
// The candidate at index i of a block of `size` bytes, or null when its offset or its
// terminator lies outside the block.
const char* CandidateAt(const uint8_t* block, uint32_t size, uint32_t i) {
    // Computed in 64 bits: an index of 0x40000000 times 4 would wrap to 0 in 32 bits and pass the
    // bound check.
    const uint64_t slot = sizeof(CImeCandidateListHeader) + uint64_t(i) * 4;
    if (slot + 4 > size) return nullptr;
    uint32_t offset;
    memcpy(&offset, block + slot, 4);
    // The terminator must lie inside the block too, since the caller measures, compares and draws
    // the result as a C string.
    if (offset >= size || !memchr(block + offset, 0, size - offset)) return nullptr;
    return reinterpret_cast<const char*>(block + offset);
}
} // namespace

// Works in two passes: the rows are measured first, because the backgrounds need their full extent
// and must be painted before the text.
void CImeInput::DrawCandidateList(float x, float y, uint32_t size, float layoutScale, uint32_t colour,
                                  const char* highlighted, CFontTexture* with) {
    CImeFieldLock held(lock);
    if (!active || !candidates || !candidateDisplay || !with) return;
    CImeCandidateListHeader h;
    memcpy(&h, candidates, sizeof h);
    // A page size of 0 would divide by zero in the next step.
    if (h.pageSize == 0 || h.size < sizeof h) return;
    // Integer division rounds the selection down to the start of its page. With 5 per page and
    // selection 13, first is 10; with 14 candidates end is 14, not 15.
    const uint32_t first = h.selection / h.pageSize * h.pageSize;
    const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(first) + h.pageSize, h.count));
    auto measure = [&](float at, float top, const char* s, CRect* r) {
        return with->MeasureTextBounds(at, top, at, -1.0f, int32_t(capacity), -1.0f, size, layoutScale, s,
                                       kFieldAnchor, r) != 0;
    };
    float labelRight = x;
    // The label column fits the widest digit from 1 to 9 whatever the number of rows, so its width
    // stays the same from page to page.
    for (int n = 1; n <= 9; n++) {
        const std::string label = std::to_string(n);
        CRect r;
        if (measure(x, y, label.c_str(), &r)) labelRight = std::max(labelRight, r.right);
    }
    struct Row {
        const char* text;
        float top;
    };
    // Rows point into the candidate block, which the lock held here keeps from being replaced or
    // freed before they are drawn.
    std::vector<Row> rows;
    float rowY = y, candidateRight = labelRight;
    for (uint32_t i = first; i < end; i++) {
        const char* candidate = CandidateAt(candidates, h.size, i);
        // A candidate that cannot be read ends the page; the rows before it are still shown.
        if (!candidate) break;
        CRect r;
        if (!measure(labelRight, rowY, candidate, &r)) break;
        rows.push_back(Row{candidate, rowY});
        candidateRight = std::max(candidateRight, r.right);
        rowY = r.bottom;
    }
    const CRect labels = CRect::Make(x, y, labelRight, rowY), list = CRect::Make(labelRight, y, candidateRight, rowY);
    FillRect(&labels, kLabelColumn);
    FillRect(&list, kCandidateColumn);
    for (size_t i = 0; i < rows.size(); i++) {
        const std::string label = std::to_string(i + 1);
        with->DrawTextWrapped(x, rows[i].top, x, -1.0f, int32_t(capacity), -1.0f, colour, size, layoutScale,
                              label.c_str(), kFieldAnchor, nullptr, nullptr);
        // The lit row is found by its text, not by the list's selection index, so it is the one
        // that equals the clause being converted.
        const bool lit = highlighted && strcmp(rows[i].text, highlighted) == 0;
        // For the other rows ~0u is passed, which is neither of the two box modes.
        with->DrawTextWrappedBoxed(labelRight, rows[i].top, labelRight, -1.0f, int32_t(capacity), -1.0f, colour,
                                   size, layoutScale, rows[i].text, kFieldAnchor, kHighlightBox,
                                   lit ? FONT_BOX_BEHIND : ~0u, nullptr, nullptr);
    }
    // Outlines come last so that the fills do not cover them.
    DrawRectOutline(&labels, kListOutline);
    DrawRectOutline(&list, kListOutline);
}
