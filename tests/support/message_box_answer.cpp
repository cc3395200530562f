#include "tests/support/message_box_answer.h"

#include <algorithm>
#include <map>
#include <unistd.h>

namespace {
struct Box {
    int left, top, right, bottom; // inclusive
    bool Empty() const { return right < left; }
};

// Where pixels of the colour lie in rows [top, bottom) of the shot.
Box Bounds(const XScreenshot& shot, uint32_t colour, int top, int bottom) {
    Box b{shot.width, shot.height, -1, -1};
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.At(x, y) == colour) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// A box as a player reads it: the background all around, a line of text in the upper half
// and, in the lower half, one button (a filled rectangle of its own colour) with its label.
// The button's centre, or false with what is missing.
bool ReadBox(const XScreenshot& shot, int* x, int* y, std::string* log) {
    if (shot.width < 40 || shot.height < 40) {
        *log += "the box is too small to read\n";
        return false;
    }
    const uint32_t background = shot.At(1, 1);
    const int half = shot.height / 2;
    int text = 0;
    for (int row = 0; row < half; ++row)
        for (int col = 0; col < shot.width; ++col)
            text += shot.At(col, row) != background;
    if (text < 20) {
        *log += "no text in the box\n";
        return false;
    }
    std::map<uint32_t, int> counts;
    for (int row = half; row < shot.height; ++row)
        for (int col = 0; col < shot.width; ++col)
            if (shot.At(col, row) != background) ++counts[shot.At(col, row)];
    uint32_t face = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) face = colour, most = n;
    const Box button = Bounds(shot, face, half, shot.height);
    if (button.Empty() || button.right - button.left < 20 || button.bottom - button.top < 10) {
        *log += "no button in the box\n";
        return false;
    }
    int label = 0;
    for (int row = button.top; row <= button.bottom; ++row)
        for (int col = button.left; col <= button.right; ++col)
            label += shot.At(col, row) != face && shot.At(col, row) != background;
    if (label < 10) {
        *log += "the button has no label\n";
        return false;
    }
    *x = (button.left + button.right) / 2;
    *y = (button.top + button.bottom) / 2;
    return true;
}
} // namespace

MessageBoxAnswer AnswerMessageBox(XDisplay* display, GameProcess* game, const std::string& title, int timeoutMs,
                                  std::string* log) {
    unsigned long box = 0;
    for (int waited = 0; waited <= timeoutMs && !box; waited += 100) {
        if (!game->Running()) return MESSAGE_BOX_NONE;
        box = display->WaitForWindow(title, 0);
        if (!box) usleep(100000);
    }
    if (!box) {
        *log += "neither a message box nor the end of the game\n";
        return MESSAGE_BOX_FAILED;
    }
    // Read it once it is drawn: a box just mapped may still be blank.
    int x = 0, y = 0;
    std::string why;
    bool read = false;
    for (int tries = 0; tries < 50 && !read; ++tries) {
        usleep(100000);
        XScreenshot shot;
        why.clear();
        read = display->Screenshot(box, &shot, &why) && ReadBox(shot, &x, &y, &why);
    }
    if (!read) {
        *log += why;
        return MESSAGE_BOX_FAILED;
    }
    *log += "message box: clicking its button\n";
    if (!display->Click(box, x, y)) {
        *log += "the click failed\n";
        return MESSAGE_BOX_FAILED;
    }
    for (int waited = 0; waited <= 10000; waited += 100) {
        if (!display->WindowShown(box)) return MESSAGE_BOX_ANSWERED;
        usleep(100000);
    }
    *log += "the box stayed after its button was clicked\n";
    return MESSAGE_BOX_FAILED;
}
