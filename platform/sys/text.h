// Code-page conversion. Text inside the game is CP936 bytes; UTF-8 only at the edges.
#pragma once

#include <cstdint>
#include <string>

// Converts; invalid input bytes become '?'. 1 when everything converted cleanly.
int TextCp936ToUtf8(const std::string& in, std::string& out);
int TextUtf8ToCp936(const std::string& in, std::string& out);
std::string TextToUtf8(const char* cp936);
// True for a byte that starts a two-byte CP936 character.
bool TextIsLeadByte(uint8_t b);
// Unicode code point of the CP936 character at s (one or two bytes); *length gets its size.
// Returns 0xFFFD for an invalid or cut character.
uint32_t TextDecodeChar(const char* s, size_t available, int* length);
