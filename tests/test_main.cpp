// Entry of every test program: headless drivers and the folders tests need, unless already set.
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The software GL renderer draws on the calling thread: no worker threads that could
    // still be ending while the leak check stops the process at exit.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("QZV_TESTDATA", QZV_TESTDATA_DIR, 0);
    setenv("QZV_BINARY_DIR", QZV_BINARY_DIR_PATH, 0);
    // A game a test starts with its UPnP setting on searches for its gateway on loopback (where
    // none answers), never on the network's multicast group; a test that wants a gateway starts
    // the loopback test gateway and points the search at it.
    setenv("QZV_UPNP_SEARCH", "127.0.0.1:1", 0);
    // Keep the software GL driver loaded to the end, so leak reports from inside it
    // name it and its suppression applies.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
