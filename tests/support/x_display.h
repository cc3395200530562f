// A virtual X display for tests that run the real game in a window: Xvfb on a free display
// number, keys pressed and clicks made through XTEST (xdotool), windows found by xwininfo,
// screenshots through xwd, parsed here.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// The pixels of a screenshot as ARGB words, top row first.
struct XScreenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

// Reads an xwd dump of a true-colour image (24 or 32 bits per pixel, either byte order);
// false with the reason when the bytes are not one or are cut short.
bool ParseXwd(const std::string& bytes, XScreenshot* out, std::string* reason);

// True when Xvfb, xdotool, xwd and xwininfo are installed (scripts/setup.sh installs them).
bool XDisplayToolsInstalled();

class XDisplay {
  public:
    XDisplay() = default;
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Starts Xvfb with one screen of the size on a display number it finds free; false with
    // the reason when it does not come up.
    bool Start(int width, int height, std::string* reason);
    void Stop();
    // ":N", and the environment entry "DISPLAY=:N" for the game.
    const std::string& Name() const { return name_; }
    std::string DisplayVariable() const { return "DISPLAY=" + name_; }

    // The first mapped window with exactly this title; 0 when none appeared in the time.
    unsigned long WaitForWindow(const std::string& title, int timeoutMs);
    // Gives the window the keyboard focus (there is no window manager to do it).
    bool Focus(unsigned long window);
    // A key (an X key name such as "z" or "Return") down or up, as the keyboard sends it.
    bool KeyDown(const std::string& key);
    bool KeyUp(const std::string& key);
    // The window's pixels (window 0: the whole screen).
    bool Screenshot(unsigned long window, XScreenshot* out, std::string* reason);
    // Clicks the left mouse button at a point of the window, as a user would.
    bool Click(unsigned long window, int x, int y);
    // Whether the window still exists and is mapped.
    bool WindowShown(unsigned long window);

  private:
    // Runs an X client on this display; its exit code (-1 when it could not run), its output.
    int RunClient(const std::vector<std::string>& argv, std::string* output);
    pid_t pid_ = -1;
    std::string name_;
};
