/*
 * Exercises the system layer on the real host: case-blind path lookup and folder creation, the
 * user folder, the random generator, events and critical sections. File tests run inside a
 * temporary folder made current by the fixture, so relative game paths resolve there. Folder,
 * environment and generator seed are process-wide; the fixture and the user folder test put back
 * what they change, and the generator test seeds before it draws. The thread tests join their
 * thread before deleting what it uses.
 */
#include "platform/sys/sys.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {
// A scratch folder for file tests, removed afterwards.
class ScratchFolder : public ::testing::Test {
  protected:
    std::string root;
    std::string oldCwd;
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qzv_sys_XXXXXX";
        root = mkdtemp(tmpl);
        char buf[4096];
        oldCwd = getcwd(buf, sizeof(buf));
        ASSERT_EQ(SysSetCurrentFolder(root), 1);
    }
    void TearDown() override {
        // Leaves the folder before it is deleted; otherwise the process would be left in a folder
        // that no longer exists.
        SysSetCurrentFolder(oldCwd);
        std::string cmd = "rm -rf '" + root + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // The parent folder must exist already, because opening the stream does not create it and a
    // failure goes unreported.
    void Touch(const std::string& rel) { std::ofstream(root + "/" + rel) << "x"; }
};

TEST_F(ScratchFolder, GamePathsFindLooseFilesWhateverTheirCase) {
    ASSERT_EQ(SysMakeFolders(root + "/Data/Stage"), 1);
    Touch("Data/Stage/Forest01.stg");
    Touch("Data/CharaUnity.dat");
    struct Row {
        const char* gamePath;
        const char* resolved;
    };
    // Backslashes become slashes, and each part that exists takes its spelling from the disk:
    // DATA, stage and FOREST01.STG turn into Data, Stage and Forest01.stg.
    const Row rows[] = {
        {"Data\\Stage\\Forest01.stg", "Data/Stage/Forest01.stg"},
        {"DATA\\stage\\FOREST01.STG", "Data/Stage/Forest01.stg"},
        {"data/charaunity.dat", "Data/CharaUnity.dat"},
        {"Data\\Missing\\File.dat", "Data/Missing/File.dat"}, // parts that do not exist keep their spelling
        {".\\Data\\CharaUnity.dat", "./Data/CharaUnity.dat"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SysResolvePath(r.gamePath), r.resolved) << r.gamePath;
    FILE* f = SysOpenFile("DATA\\CHARAUNITY.DAT", "rb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(SysFileExists("data\\stage\\forest01.stg"));
    // A folder is not a file, even though the path exists.
    EXPECT_FALSE(SysFileExists("data\\stage"));
}

TEST_F(ScratchFolder, MakeFoldersAcceptsExistingFoldersAndRefusesFiles) {
    EXPECT_EQ(SysMakeFolders(root + "/a/b/c"), 1);
    EXPECT_EQ(SysMakeFolders(root + "/a/b/c/"), 1);
    Touch("file");
    // A plain file in the middle of the path cannot hold a folder, so the call reports 0.
    EXPECT_EQ(SysMakeFolders(root + "/file/sub"), 0);
    EXPECT_EQ(SysMakeFolders(""), 0);
}

TEST(SysUserFolderTest, FollowsTempThenXdgThenHome) {
    struct Row {
        const char *temp, *xdg, *home, *expected;
    };
    // TEMP wins and loses its last part, with or without a trailing slash: /home/p/tmp gives
    // /home/p/. If it is unset, empty or has no folder part, XDG_DATA_HOME is next, but only as an
    // absolute path; then HOME with .local/share/ added. With none of them the result is empty.
    const Row rows[] = {
        {"/home/p/tmp", "/x/data", "/home/p", "/home/p/"},
        {"/home/p/tmp/", nullptr, "/home/p", "/home/p/"},
        {nullptr, "/x/data", "/home/p", "/x/data/"},
        {"", "relative", "/home/p", "/home/p/.local/share/"},
        {"notmp", nullptr, "/home/q", "/home/q/.local/share/"}, // a TEMP without a folder part
        {nullptr, nullptr, nullptr, ""},
    };
    // Null removes the variable, while an empty string sets it to empty; the rows need both cases.
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    const char* saved[3] = {getenv("TEMP"), getenv("XDG_DATA_HOME"), getenv("HOME")};
    // setenv may invalidate pointers returned by getenv, so the values are copied first. Later the
    // saved pointers only tell whether a variable was set.
    std::string keep[3];
    for (int i = 0; i < 3; ++i)
        keep[i] = saved[i] ? saved[i] : "";
    for (const Row& r : rows) {
        set("TEMP", r.temp);
        set("XDG_DATA_HOME", r.xdg);
        set("HOME", r.home);
        EXPECT_EQ(SysGetUserFolder(), r.expected) << (r.temp ? r.temp : "(no TEMP)");
    }
    set("TEMP", saved[0] ? keep[0].c_str() : nullptr);
    set("XDG_DATA_HOME", saved[1] ? keep[1].c_str() : nullptr);
    set("HOME", saved[2] ? keep[2].c_str() : nullptr);
}

TEST(SysRandTest, SeededSequenceRepeatsAndStaysInRange) {
    SysSrand(12345);
    int first[8];
    for (int& v : first)
        v = SysRand();
    SysSrand(12345);
    for (int v : first)
        EXPECT_EQ(SysRand(), v);
    // The repeat check above would pass with any deterministic generator; a fixed first value ties
    // the sequence to one algorithm.
    SysSrand(1);
    EXPECT_EQ(SysRand(), 41); // the first value of the classic generator for seed 1
    for (int i = 0; i < 10000; ++i) {
        int v = SysRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, SYS_RAND_MAX);
    }
}

TEST(SysEventTest, AutoResetWakesOnceManualResetStaysSet) {
    SysEvent* autoEv = SysCreateEvent(false, false);
    SysEvent* manualEv = SysCreateEvent(true, false);
    // A timeout of 0 polls without blocking. The first successful wait on the auto-reset event
    // consumes its signal, so the second times out, whereas the manual one stays set until
    // SysResetEvent.
    EXPECT_EQ(SysWaitEvent(autoEv, 0), SYS_WAIT_TIMEOUT);
    SysSetEvent(autoEv);
    EXPECT_EQ(SysWaitEvent(autoEv, 0), 0);
    EXPECT_EQ(SysWaitEvent(autoEv, 0), SYS_WAIT_TIMEOUT);
    SysSetEvent(manualEv);
    EXPECT_EQ(SysWaitEvent(manualEv, 0), 0);
    EXPECT_EQ(SysWaitEvent(manualEv, 0), 0);
    SysResetEvent(manualEv);
    EXPECT_EQ(SysWaitEvent(manualEv, 5), SYS_WAIT_TIMEOUT);

    // A thread sets the second of two events; the waiter learns which one.
    SysEvent* events[2] = {autoEv, manualEv};
    // The delay gives the waiter time to block first, but either order passes because the manual
    // event stays set.
    SysThread* t =
        SysStartThread([](void* ev) { SysSleep(20), SysSetEvent(static_cast<SysEvent*>(ev)); }, manualEv);
    EXPECT_EQ(SysWaitAnyEvent(events, 2, SYS_INFINITE), 1);
    SysJoinThread(t);
    SysDeleteEvent(autoEv);
    SysDeleteEvent(manualEv);
}

TEST(SysCriticalSectionTest, OwnerReentersOthersWait) {
    SysCriticalSection* cs = SysCreateCriticalSection();
    // Static, so the thread's lambda can reach them without a capture and remain usable as a plain
    // function. They keep their values between runs, hence the reset below.
    static std::atomic<int> trying{0}, entered{0};
    trying = entered = 0;
    SysEnterCriticalSection(cs);
    SysEnterCriticalSection(cs);
    SysThread* t = SysStartThread(
        [](void* p) {
            auto* lock = static_cast<SysCriticalSection*>(p);
            trying = 1;
            SysEnterCriticalSection(lock);
            entered = 1;
            SysLeaveCriticalSection(lock);
        },
        cs);
    // The other thread waits while the owner holds it, and still once the owner has left once.
    auto stillWaiting = [](uint32_t ms) {
        // Unsigned subtraction gives the right elapsed time even if the millisecond counter wraps.
        for (uint32_t start = SysGetMilliseconds(); SysGetMilliseconds() - start <= ms; SysSleep(1))
            if (entered.load()) return false;
        return true;
    };
    // Waits until the thread is about to enter. Without this, a slow start would make the checks
    // below pass before the lock was even tried. The 30 second bound keeps a thread that never
    // starts from hanging the loop.
    for (uint32_t start = SysGetMilliseconds(); !trying.load() && SysGetMilliseconds() - start < 30000;)
        SysSleep(1);
    EXPECT_TRUE(stillWaiting(30));
    SysLeaveCriticalSection(cs);
    EXPECT_TRUE(stillWaiting(10)); // still held once
    // The second leave matches the second enter and releases the section; without it the join
    // below would never return.
    SysLeaveCriticalSection(cs);
    SysJoinThread(t);
    EXPECT_EQ(entered.load(), 1);
    SysDeleteCriticalSection(cs);
}
} // namespace
