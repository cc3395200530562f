// What the writers of the game's text files (story scripts, event files, mission files)
// share: numbers and quoted texts as the text token reader reads them back.
#pragma once

#include <string>

// An integral value as a plain integer, any other in the shortest form that reads back to
// the same float.
std::string TextNumber(double value);
// The text between double quotes (the text itself holds none).
std::string QuotedText(const std::string& text);
