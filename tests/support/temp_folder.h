// A fresh folder for one test, removed with everything in it at the end; optionally the
// current folder while it lives.
#pragma once

#include <string>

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

// Writes bytes to a file, creating its folders; false when it cannot.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool ReadFileBytes(const std::string& path, std::string* bytes);
