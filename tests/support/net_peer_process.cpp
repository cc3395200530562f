/*
 * Runs a helper program as a child process over two pipes: lines go into its stdin and its stdout
 * is gathered in one growing buffer. Start forks and execs it, Command writes a line, and
 * WaitForLine polls the buffer from an offset that moves past what it matched. Kill and Quit both
 * reap the child and close the parent's pipe ends, so calling one after the other is harmless.
 */
#include "tests/support/net_peer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {
std::string PeerPath() {
    const char* dir = getenv("QZV_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/tests/peer/qzv_net_test_peer";
}
} // namespace

NetPeerProcess::~NetPeerProcess() {
    Kill();
}

bool NetPeerProcess::Start() {
    int toPeer[2], fromPeer[2];
    if (pipe(toPeer) != 0) return false;
    if (pipe(fromPeer) != 0) {
        close(toPeer[0]);
        close(toPeer[1]);
        return false;
    }
    const std::string path = PeerPath();
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(toPeer[0], 0);
        dup2(fromPeer[1], 1);
        // If the child kept toPeer[1], its own stdin would not reach end of file when the parent
        // closes in_.
        for (int fd : {toPeer[0], toPeer[1], fromPeer[0], fromPeer[1]})
            close(fd);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        // Reached when execl fails. Start still returns true in the parent, so a missing program
        // shows up later, as exit code 127 from Quit.
        _exit(127);
    }
    close(toPeer[0]);
    close(fromPeer[1]);
    in_ = toPeer[1];
    out_ = fromPeer[0];
    // Non-blocking, so that ReadOutput returns once the pipe is drained and WaitForLine can keep
    // to its timeout.
    fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
    // A peer that has died must not end the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    pid_ = pid;
    return true;
}

bool NetPeerProcess::Command(const std::string& line) {
    const std::string bytes = line + "\n";
    return in_ >= 0 && write(in_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

void NetPeerProcess::ReadOutput() {
    char chunk[1024];
    ssize_t n;
    while (out_ >= 0 && (n = read(out_, chunk, sizeof chunk)) > 0)
        output_.append(chunk, size_t(n));
}

bool NetPeerProcess::WaitForLine(const std::string& prefix, int timeoutMs, std::string* line) {
    for (int waited = 0; waited <= timeoutMs; waited += 5) {
        ReadOutput();
        for (size_t at = read_, end; (end = output_.find('\n', at)) != std::string::npos; at = end + 1) {
            if (output_.compare(at, prefix.size(), prefix) != 0) continue;
            if (line) *line = output_.substr(at, end - at);
            // Lines passed over are dropped too: with "a\nb\nc\n" and prefix "b", read_ becomes 4,
            // so "a" is gone and "c" can still be matched.
            read_ = end + 1;
            return true;
        }
        usleep(5000);
    }
    return false;
}

void NetPeerProcess::Kill() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    in_ = out_ = -1;
}

int NetPeerProcess::Quit(int timeoutMs) {
    if (pid_ <= 0) return -1;
    Command("quit");
    int status = 0;
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is already reaped, so pid_ is cleared first and Kill just closes the pipes
            // instead of signalling a pid that may be reused.
            pid_ = -1;
            Kill();
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(10000);
    }
    Kill();
    return -1;
}
