// A player answering the game's message box: its window found by its title, its text and
// button checked in a screenshot, its button clicked.
#pragma once

#include "tests/support/game_process.h"
#include "tests/support/x_display.h"

#include <string>

enum MessageBoxAnswer {
    MESSAGE_BOX_NONE,     // the game ended without showing one (a display without fonts)
    MESSAGE_BOX_ANSWERED, // shown with its text and button, clicked, closed
    MESSAGE_BOX_FAILED,   // shown but not as a box should be, or it would not close
};

// Watches until the game ends or a window with the title shows. A box is answered: it must
// show a line of text above one button, which is clicked; the box must then close. What went
// wrong goes to the log.
MessageBoxAnswer AnswerMessageBox(XDisplay* display, GameProcess* game, const std::string& title, int timeoutMs,
                                  std::string* log);
