// The state report's file, its lines and the input watch that feeds it.
#include "shell/state_report.h"
#include "engine/input/input.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <cstdlib>

namespace {
struct StateReportRecord {
    FILE* file = nullptr;
    SysCriticalSection* lock = nullptr; // the splash and the main thread both write
    // Main thread only: the state last written, whether its input line is out, and whether
    // this frame's update read the input.
    std::string state;
    bool inputWritten = false;
    bool readThisFrame = false;
};
StateReportRecord Report;

void WriteLine(const std::string& line) {
    SysEnterCriticalSection(Report.lock);
    std::fputs(line.c_str(), Report.file);
    std::fputc('\n', Report.file);
    std::fflush(Report.file);
    SysLeaveCriticalSection(Report.lock);
}

void OnInputRead() {
    if (SysIsMainThread()) Report.readThisFrame = true;
}

void OnKeysChanged(const uint8_t keys[256]) {
    std::string line = "keys";
    char code[4];
    for (int k = 0; k < 256; ++k)
        if (keys[k]) {
            std::snprintf(code, sizeof code, " %02x", k);
            line += code;
        }
    WriteLine(line);
}
} // namespace

int StartStateReport() {
    const char* path = std::getenv("QZV_STATE_REPORT");
    if (Report.file || !path || !*path) return Report.file ? 1 : 0;
    Report.lock = SysCreateCriticalSection();
    Report.file = Report.lock ? std::fopen(path, "w") : nullptr;
    if (!Report.file) {
        if (Report.lock) SysDeleteCriticalSection(Report.lock);
        Report.lock = nullptr;
        return 0;
    }
    InputWatch.read = OnInputRead;
    InputWatch.keysChanged = OnKeysChanged;
    return 1;
}

void StopStateReport() {
    if (!Report.file) return;
    InputWatch = CInputWatch{};
    std::fclose(Report.file);
    SysDeleteCriticalSection(Report.lock);
    Report = StateReportRecord{};
}

void ReportSplashPhase(const char* phase, bool takesInput) {
    if (!Report.file) return;
    const std::string words = std::string("scene=splash phase=") + phase;
    WriteLine("state " + words);
    if (takesInput) WriteLine("input " + words);
}

void BeginReportedUpdate() {
    Report.readThisFrame = false;
}

void EndReportedUpdate() {
    if (!Report.file) return;
    std::string now = DescribeGameState();
    if (now != Report.state) {
        Report.state = std::move(now);
        Report.inputWritten = false;
        WriteLine("state " + Report.state);
    } else if (Report.readThisFrame && !Report.inputWritten) {
        // The state held through the whole frame: its handlers ran in it and read the input.
        Report.inputWritten = true;
        WriteLine("input " + Report.state);
    }
}
