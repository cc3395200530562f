// The real game program, started as a player would, under the offscreen video driver.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
std::string GamePath() {
    const char* dir = getenv("QZV_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/QZV";
}

struct GameRun {
    pid_t pid;
    int errFd;
};

GameRun StartGame(const std::vector<std::string>& env) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        // Leaks of the system's GL driver at exit are not the game's; the exit code is.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::string path = GamePath();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    return GameRun{pid, pipeFds[0]};
}

int WaitExit(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1000;
}

std::string ReadAll(int fd) {
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0)
        out.append(buf, size_t(n));
    close(fd);
    return out;
}

TEST(GameProcessTest, RunsFramesAndShutsDownCleanlyOnTerminate) {
    for (int sig : {SIGTERM, SIGINT}) {
        GameRun run = StartGame({"SDL_VIDEODRIVER=offscreen"});
        usleep(700 * 1000);
        int status = 0;
        ASSERT_EQ(waitpid(run.pid, &status, WNOHANG), 0)
            << "the game ended by itself: " << ReadAll(run.errFd);
        kill(run.pid, sig);
        EXPECT_EQ(WaitExit(run.pid, 10000), 0) << "signal " << sig;
        ReadAll(run.errFd);
    }
}

TEST(GameProcessTest, NoDisplayGivesAClearMessageAndMinusOne) {
    GameRun run = StartGame({"SDL_VIDEODRIVER=x11", "DISPLAY=:987"});
    EXPECT_EQ(WaitExit(run.pid, 10000), 255);
    std::string err = ReadAll(run.errFd);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
}
} // namespace
