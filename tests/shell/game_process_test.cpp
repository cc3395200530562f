// The real game program, started as a player would, under the offscreen video driver.
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
std::string BinaryDir() {
    const char* dir = getenv("QZV_BINARY_DIR");
    return std::string(dir ? dir : ".");
}

// A game folder as a player has it: the program with its Data folder beside it.
std::string gamePath;
std::string tempVariable;
void MakeGameFolder(const TempFolder& folder) {
    gamePath = folder.File("QZV");
    std::string copy = "cp '" + BinaryDir() + "/QZV' '" + gamePath + "'";
    ASSERT_EQ(system(copy.c_str()), 0);
    // The settings folder is the parent of TEMP: the game folder itself.
    tempVariable = "TEMP=" + folder.File("tmp");
    std::string content =
        "'" + BinaryDir() + "/tools/sample_content/qzv_sample_content' '" + folder.Path() + "'";
    ASSERT_EQ(system(content.c_str()), 0);
}
const std::string& GamePath() {
    return gamePath;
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
        putenv(const_cast<char*>(tempVariable.c_str()));
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::string path = GamePath();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    return GameRun{pid, pipeFds[0]};
}

// True once the process catches SIGINT and SIGTERM (its quit handlers are in place).
bool WaitForQuitHandlers(pid_t pid, int timeoutMs) {
    const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
    std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
    for (int waited = 0; waited < timeoutMs; waited += 10) {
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
    TempFolder folder;
    MakeGameFolder(folder);
    for (int sig : {SIGTERM, SIGINT}) {
        GameRun run = StartGame({"SDL_VIDEODRIVER=offscreen"});
        ASSERT_TRUE(WaitForQuitHandlers(run.pid, 30000));
        usleep(500 * 1000); // let it run frames
        int status = 0;
        ASSERT_EQ(waitpid(run.pid, &status, WNOHANG), 0)
            << "the game ended by itself: " << ReadAll(run.errFd);
        kill(run.pid, sig);
        EXPECT_EQ(WaitExit(run.pid, 30000), 0) << "signal " << sig;
        ReadAll(run.errFd);
    }
    // The first start wrote the default settings file into the per-user folder.
    std::string settings;
    ASSERT_TRUE(ReadFileBytes(folder.File("Korvanel/QZV/GameConfig.dat"), &settings));
    EXPECT_EQ(settings.size(), 566u);
}

TEST(GameProcessTest, MissingDataEndsStartUpWithTheMessageAndMinusOne) {
    struct Row {
        const char* what;
        void (*damage)(const TempFolder& folder);
    };
    const Row rows[] = {
        {"a pack", [](const TempFolder& f) { ASSERT_EQ(unlink(f.File("Data/ExData02.gdp").c_str()), 0); }},
        {"the shader entry",
         [](const TempFolder& f) { ASSERT_TRUE(WriteTestPack(f.File("Data/GameData.gdp"), {})); }},
        {"an index file",
         [](const TempFolder& f) { ASSERT_EQ(unlink(f.File("Data/StageUnity.dat").c_str()), 0); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempFolder folder;
        MakeGameFolder(folder);
        r.damage(folder);
        GameRun run = StartGame({"SDL_VIDEODRIVER=offscreen"});
        EXPECT_EQ(WaitExit(run.pid, 30000), 255);
        std::string err = ReadAll(run.errFd);
        EXPECT_NE(err.find("游戏启动失败"), std::string::npos) << err;
    }
}

TEST(GameProcessTest, NoDisplayGivesAClearMessageAndMinusOne) {
    TempFolder folder;
    MakeGameFolder(folder);
    GameRun run = StartGame({"SDL_VIDEODRIVER=x11", "DISPLAY=:987"});
    EXPECT_EQ(WaitExit(run.pid, 30000), 255);
    std::string err = ReadAll(run.errFd);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
}
} // namespace
