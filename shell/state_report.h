// A line-by-line account of what the game is doing, for the tests that play it in a window:
// off unless the QZV_STATE_REPORT environment setting names a file, which the game then
// rewrites from its start. Each line is one of
//   state <words>   the scene's state changed (words as `DescribeGameState` gives them)
//   input <words>   the first whole frame of that state in which the game read its input
//   keys <codes>    a poll found other keyboard keys down (their codes in hex, none for none)
// The splash, which runs on its own thread, writes its own state and input lines.
#pragma once

#include <string>

// Opens the file when the setting names one and starts watching the input; 1 when the report
// is on.
int StartStateReport();
void StopStateReport();
// The splash's phase ("loading", "prompt", "fading"), once it takes keys with its input line.
void ReportSplashPhase(const char* phase, bool takesInput);
// Around each frame's task updates: a changed state gives its state line, an unchanged one in
// which the input was read its input line (once).
void BeginReportedUpdate();
void EndReportedUpdate();

// The current scene's state as words "name=value" (the scene first, then its state, sub-state,
// cursors and open menus), read from the scenes' records.
std::string DescribeGameState();
