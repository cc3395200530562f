// Entry of every test program: headless drivers and the folders tests need, unless already set.
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QZV_TESTDATA", QZV_TESTDATA_DIR, 0);
    setenv("QZV_BINARY_DIR", QZV_BINARY_DIR_PATH, 0);
    // Keep the software GL driver loaded to the end, so leak reports from inside it
    // name it and its suppression applies.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
