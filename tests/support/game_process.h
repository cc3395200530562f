// The real game program run as a player runs it: copied into a game folder of its own with
// the sample content beside it, started as a child process, watched through its stderr and
// its exit code.
#pragma once

#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Copies the built QZV into the folder and writes the sample content there; false with the
// reason.
bool MakeGameFolder(const TempFolder& folder, std::string* reason);
// Rewrites the pack file with its entries as the edit leaves them (drop, add or replace);
// false when the pack cannot be read or written.
bool EditPack(const std::string& path, const std::function<void(std::vector<TestPackEntry>*)>& edit);

class GameProcess {
  public:
    GameProcess() = default;
    // Kills the game if it still runs.
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Starts folder/QZV with TEMP=folder/tmp (so the settings live in the folder) and the extra
    // environment entries ("NAME=value"); false when it cannot be started.
    bool Start(const TempFolder& folder, const std::vector<std::string>& env);
    pid_t Pid() const { return pid_; }
    bool Running();
    // True once the game catches SIGINT and SIGTERM (its quit handlers are in place).
    bool WaitForQuitHandlers(int timeoutMs);
    // Everything the game wrote on stderr so far.
    const std::string& Errors();
    // True once stderr holds the text.
    bool WaitForError(const std::string& text, int timeoutMs);
    void Signal(int signal);
    // The exit code; 1000 + the signal when a signal ended it; -1000 when it had not ended
    // within the time and was killed.
    int WaitExit(int timeoutMs);

  private:
    void ReadErrors();
    pid_t pid_ = -1;
    int errFd_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string errors_;
};
