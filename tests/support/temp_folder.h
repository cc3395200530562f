// A fresh folder for one test, removed with everything in it at the end; optionally the
// current folder while it lives.
#pragma once

#include "tools/writers/file_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

class TempFolder {
  public:
    explicit TempFolder(bool enter = false);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, with a trailing '/'.
    const std::string& Path() const { return path_; }
    std::string File(const std::string& relative) const { return path_ + relative; }

  private:
    std::string path_;
    std::string previous_;
};

// Writes bytes to a file of that name in a temporary folder of this test process and
// returns its path.
std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes);
