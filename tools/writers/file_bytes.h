// Whole files written and read as bytes, for the writers, the tests and the content builders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes bytes to a file, creating its folders; false when it cannot.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool ReadFileBytes(const std::string& path, std::string* bytes);
