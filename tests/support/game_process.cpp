// The game as a child process in its own game folder.
#include "tests/support/game_process.h"
#include "engine/pack_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Falls back to the current folder when the variable is unset.
std::string BinaryDir() {
    const char* dir = getenv("QZV_BINARY_DIR");
    return std::string(dir ? dir : ".");
}

// Runs the program with its arguments and waits; true when it exits with 0.
bool RunQuietly(const std::vector<std::string>& argv) {
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // _exit avoids running the parent's exit handlers and flushing its copied buffers in the
        // child. It is reached only if execv fails, and 127 then counts as failure.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait before the child ends, so it is retried.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

bool MakeGameFolder(const TempFolder& folder, std::string* reason) {
    // A hard link where the folders share a file system, else a copy.
    std::string built = BinaryDir() + "/QZV", game;
    // The copy needs chmod because a newly written file is not executable; a link keeps the mode
    // of the built program.
    bool placed = link(built.c_str(), folder.File("QZV").c_str()) == 0 ||
                  (ReadFileBytes(built, &game) && WriteFileBytes(folder.File("QZV"), game) &&
                   chmod(folder.File("QZV").c_str(), 0755) == 0);
    if (!placed) {
        *reason = "cannot copy " + BinaryDir() + "/QZV";
        return false;
    }
    std::string builder = BinaryDir() + "/tools/sample_content/qzv_sample_content";
    if (!RunQuietly({builder, folder.Path()})) {
        *reason = "the sample content builder failed: " + builder;
        return false;
    }
    return true;
}

bool EditPack(const std::string& path, const std::function<void(std::vector<TestPackEntry>*)>& edit) {
    CPackFile pack;
    if (!pack.Open(path.c_str())) return false;
    std::vector<TestPackEntry> entries;
    for (uint32_t i = 0; i < pack.entryCount; ++i) {
        const tag_KLDPACKENTRY& e = pack.entries[i];
        uint8_t* bytes = pack.ReadEntry(&e);
        // A null result is accepted for an entry of size 0, which becomes an empty string; for any
        // other size it is a read failure.
        if (!bytes && e.size) return false;
        entries.push_back({e.name, std::string(reinterpret_cast<char*>(bytes), bytes ? e.size : 0)});
        free(bytes);
    }
    // Closed before the rewrite, which goes to the same path.
    pack.Close();
    edit(&entries);
    return WriteTestPack(path, entries);
}

GameProcess::~GameProcess() {
    // Kills and reaps a game still running, so a test that ends early leaves neither a process nor
    // a zombie.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (errFd_ >= 0) close(errFd_);
}

bool GameProcess::Start(const TempFolder& folder, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string path = folder.File("QZV");
    std::string temp = folder.File("tmp");
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        // Leaks of the system's GL driver at exit are not the game's; the exit code is.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        setenv("TEMP", temp.c_str(), 1);
        // Applied after the defaults, so a test can override them. The split is at the first '=',
        // so "A=B=C" sets A to "B=C"; entries without one are ignored.
        for (const std::string& e : env) {
            size_t eq = e.find('=');
            if (eq != std::string::npos) setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, the pipe can report its end once the game has gone.
    close(fds[1]);
    // Non-blocking, so ReadErrors takes what is there instead of waiting on a running game.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    errFd_ = fds[0];
    exited_ = false;
    errors_.clear();
    return true;
}

bool GameProcess::Running() {
    if (pid_ <= 0 || exited_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // A child can be reaped only once, so its status is kept here for WaitExit.
        status_ = status;
        return false;
    }
    return true;
}

bool GameProcess::WaitForQuitHandlers(int timeoutMs) {
    // Signal n is bit n - 1 of the kernel's mask: SIGINT (2) and SIGTERM (15) give 0x4002. Waiting
    // for both matters because a signal sent before its handler is installed would end the game by
    // default.
    const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
    std::string statusPath = "/proc/" + std::to_string(pid_) + "/status";
    for (int waited = 0; waited < timeoutMs && Running(); waited += 10) {
        std::string status;
        if (ReadFileBytes(statusPath, &status)) {
            size_t at = status.find("SigCgt:");
            if (at != std::string::npos) {
                unsigned long long caught = std::stoull(status.substr(at + 7), nullptr, 16);
                if ((caught & wanted) == wanted) return true;
            }
        }
        usleep(10000);
    }
    return false;
}

void GameProcess::ReadErrors() {
    if (errFd_ < 0) return;
    char buf[1024];
    ssize_t n;
    while ((n = read(errFd_, buf, sizeof(buf))) > 0)
        errors_.append(buf, size_t(n));
}

const std::string& GameProcess::Errors() {
    ReadErrors();
    return errors_;
}

bool GameProcess::WaitForError(const std::string& text, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        if (Errors().find(text) != std::string::npos) return true;
        // Looks once more after the exit, since the text may have arrived between the check above
        // and the game's end.
        if (!Running()) return Errors().find(text) != std::string::npos;
        usleep(10000);
    }
    return false;
}

void GameProcess::Signal(int signal) {
    // Once the child is reaped its pid may be reused, so nothing is sent then.
    if (pid_ > 0 && !exited_) kill(pid_, signal);
}

// Returns the exit code, or 1000 plus the signal number if a signal ended the game (SIGTERM gives
// 1015), or -1000 if it had to be killed at the timeout.
int GameProcess::WaitExit(int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs && Running(); waited += 10)
        usleep(10000);
    if (Running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        exited_ = true;
        ReadErrors();
        return -1000;
    }
    // Collects the last output before returning, as the game may have written it just before
    // ending.
    ReadErrors();
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    return WIFSIGNALED(status_) ? 1000 + WTERMSIG(status_) : 1000;
}
