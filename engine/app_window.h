// The application record: the window and its mode, the program folder, the frame-pacing
// fields and the description of the system.
#pragma once

#include <cstdint>

struct CAppWindow {
    void* windowHandle;
    void* instanceHandle;
    uint8_t active;
    uint32_t windowed;
    char title[64];
    char programFolder[260];
    uint32_t lastFrameTime;
    uint32_t framePeriod;
    uint32_t unusedWord;
    uint32_t startTime;
    uint32_t frameSkipLimit;
    uint32_t frameSkipCounter;
    uint32_t frameDrawn;
    uint32_t inputPause;
    uint32_t clientWidth;
    uint32_t clientHeight;
    char osDescription[256];
    uint32_t osKind;
    uint64_t totalMemory;
    uint64_t availableMemory;

    CAppWindow();
    int DescribeSystem();
    void PlaceWindow(uint32_t width, uint32_t height);
    void SetWindowStyle(uint32_t windowedFlag);
    int SetWorkingDirToExe();
    void EnableIme(int flag);
    uint32_t IsFrameDue60();
    uint32_t IsFrameDue30();

    uint32_t IsActive() const { return active; }
    uint32_t IsWindowed() const { return windowed; }
    const char* GetTitle() const { return title; }
    uint32_t GetReservedWord() const { return inputPause; }
    uint32_t GetClientWidth() const { return clientWidth; }
    uint32_t GetClientHeight() const { return clientHeight; }
    void* GetInstance() const { return instanceHandle; }
    void* GetWindowHandle() const { return windowHandle; }
    void SetActive(uint8_t flag) { active = flag; }
};

// Outer rectangle of a window whose client area has the given size.
struct WindowPlacement {
    int x, y, width, height;
};
// Frame metrics of the windowed style: fixed frame width and height, caption height.
struct WindowFrameMetrics {
    int frameWidth, frameHeight, captionHeight;
};
WindowPlacement ComputeWindowPlacement(int clientWidth, int clientHeight, bool windowed, int screenWidth,
                                       int screenHeight, const WindowFrameMetrics& metrics);

extern CAppWindow AppWindow;

// Lets the screen saver and display power-off run (1) or holds them off (0) while the game runs.
void SetScreenSaverActive(int flag);
