// The network test peer (tests/peer) run as a child process: commands written to its stdin,
// its report lines read from its stdout, and killed when the test wants it gone.
#pragma once

#include <string>
#include <sys/types.h>

class NetPeerProcess {
  public:
    NetPeerProcess() = default;
    // Kills the peer if it still runs.
    ~NetPeerProcess();
    NetPeerProcess(const NetPeerProcess&) = delete;
    NetPeerProcess& operator=(const NetPeerProcess&) = delete;

    bool Start();
    bool Command(const std::string& line);
    // True once the peer has reported a line that starts with prefix (later lines stay
    // unread); the whole line in *line.
    bool WaitForLine(const std::string& prefix, int timeoutMs = 5000, std::string* line = nullptr);
    // Ends the peer at once (SIGKILL), as a crash or a pulled cable would.
    void Kill();
    // Asks the peer to leave and waits for its exit code (-1 when it had to be killed).
    int Quit(int timeoutMs = 5000);

  private:
    void ReadOutput();
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string output_;
    size_t read_ = 0; // lines before this offset were taken by WaitForLine
};
