// Xvfb, xdotool and xwd driven as child processes.
#include "tests/support/x_display.h"
#include "platform/formats/byte_order.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The fixed part of the header is 25 fields of 4 bytes, 100 in all, and each colour map entry
// after the header takes 12 bytes.
enum : size_t { XWD_HEADER_FIELDS = 25, XWD_COLOUR_BYTES = 12 };
enum { XWD_ZPIXMAP = 2, XWD_TRUECOLOR = 4, XWD_DIRECTCOLOR = 5 };

// The 8-bit value of the channel under the mask.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
    // An empty mask has no lowest bit to find: the loop would not end, and there would be no
    // maximum to divide by.
    if (!mask) return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    uint32_t max = mask >> shift;
    // Scales by the channel's own maximum, so a full channel gives 255 whatever its width. A mask
    // of 0xFF00 has shift 8 and maximum 255 and leaves the value as it is.
    return ((pixel & mask) >> shift) * 255 / max;
}

// Tries the folders of PATH in their order and gives the first executable match, or "" when there
// is none. Without a PATH the two usual folders are searched.
std::string FindProgram(const char* name) {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Reads from fd until the child closes it or the time runs out.
void ReadUntilClosed(int fd, std::string* out, int timeoutMs) {
    // Only the 100 ms spells without data count towards the limit, so a long dump that keeps
    // coming is not cut off.
    char buf[65536];
    for (int waited = 0; waited < timeoutMs;) {
        pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, 100);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
            waited += 100;
            continue;
        }
        ssize_t n = read(fd, buf, sizeof(buf));
        if (n <= 0) return;
        // Without a place for it the output is still read and dropped, so that the child does not
        // block on a full pipe.
        if (out) out->append(buf, size_t(n));
    }
}
} // namespace

// *out is touched only once all checks have passed, so a refused dump leaves it as it was; *reason
// is set only on failure.
bool ParseXwd(const std::string& bytes, XScreenshot* out, std::string* reason) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < XWD_HEADER_FIELDS * 4) {
        *reason = "shorter than an xwd header";
        return false;
    }
    uint32_t h[XWD_HEADER_FIELDS];
    // The header is big-endian whatever order the pixels use; theirs is given by field 7.
    for (size_t i = 0; i < XWD_HEADER_FIELDS; ++i)
        h[i] = GetBe32(b + 4 * i);
    const uint32_t headerSize = h[0], version = h[1], format = h[2], width = h[4], height = h[5];
    const uint32_t byteOrder = h[7], bitsPerPixel = h[11], bytesPerLine = h[12], visual = h[13];
    const uint32_t masks[3] = {h[14], h[15], h[16]}, colours = h[19];
    if (version != 7 || format != XWD_ZPIXMAP || (visual != XWD_TRUECOLOR && visual != XWD_DIRECTCOLOR)) {
        *reason = "not a true-colour ZPixmap xwd dump";
        return false;
    }
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        *reason = "unsupported bits per pixel " + std::to_string(bitsPerPixel);
        return false;
    }
    // A row may be longer than its pixels need, but not shorter: 800 pixels of 32 bits need 3200
    // bytes. The products are taken in 64 bits so that large header values cannot wrap past the
    // checks.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
        uint64_t(bytesPerLine) < uint64_t(width) * bitsPerPixel / 8) {
        *reason = "bad image size";
        return false;
    }
    // The pixels follow the header, whose stated size includes the window's name, and the colour
    // map. A header of 104 bytes and 256 colours put them at 104 + 3072 = 3176.
    uint64_t start = uint64_t(headerSize) + uint64_t(colours) * XWD_COLOUR_BYTES;
    if (headerSize < XWD_HEADER_FIELDS * 4 || start + uint64_t(bytesPerLine) * height > bytes.size()) {
        *reason = "cut short";
        return false;
    }
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    out->width = int(width);
    out->height = int(height);
    out->argb.assign(size_t(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = b + start + uint64_t(y) * bytesPerLine;
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + x * bytesPerPixel;
            uint32_t pixel = 0;
            // Order 0 has the lowest byte first: 33 22 11 00 gives 0x00112233. Any other value
            // takes the first byte as the highest.
            for (uint32_t k = 0; k < bytesPerPixel; ++k)
                pixel |= uint32_t(p[k]) << (byteOrder == 0 ? 8 * k : 8 * (bytesPerPixel - 1 - k));
            out->argb[size_t(y) * width + x] = 0xFF000000u | Channel(pixel, masks[0]) << 16 |
                                               Channel(pixel, masks[1]) << 8 | Channel(pixel, masks[2]);
        }
    }
    return true;
}

bool XDisplayToolsInstalled() {
    return !FindProgram("Xvfb").empty() && !FindProgram("xdotool").empty() && !FindProgram("xwd").empty() &&
           !FindProgram("xwininfo").empty();
}

XDisplay::~XDisplay() {
    Stop();
}

bool XDisplay::Start(int width, int height, std::string* reason) {
    // Ends a server from an earlier Start first, as the object holds only one process and one
    // display name.
    Stop();
    std::string server = FindProgram("Xvfb");
    if (server.empty()) {
        *reason = "Xvfb is not installed (scripts/setup.sh installs it)";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        *reason = "no pipe";
        return false;
    }
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string fd = std::to_string(fds[1]);
    pid_t pid = fork();
    if (pid < 0) {
        *reason = "no fork";
        return false;
    }
    if (pid == 0) {
        // The child gives up only the reading end. The writing end must stay open through execl,
        // because the server is told its number.
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        // -displayfd: the server picks a free display number and writes it to the pipe. -r: no
        // autorepeat, so that a key held until a slow game has polled it types it once.
        execl(server.c_str(), server.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
              "-nolisten", "tcp", "-noreset", "-r", static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit leaves the exit handlers and stdio buffers copied
        // from the test process alone.
        _exit(127);
    }
    // With this copy closed, a server that dies ends the pipe, and the loop below stops at once
    // instead of waiting out its 20 seconds.
    close(fds[1]);
    pid_ = pid;
    std::string number;
    // The number may come in pieces, so it is complete only at its newline: "99" and a newline
    // become the name ":99".
    for (int waited = 0; waited < 20000 && number.find('\n') == std::string::npos; waited += 100) {
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof(buf));
            if (n <= 0) break;
            number.append(buf, size_t(n));
        }
    }
    close(fds[0]);
    size_t end = number.find('\n');
    if (end == std::string::npos || end == 0) {
        Stop();
        *reason = "Xvfb did not come up";
        return false;
    }
    name_ = ":" + number.substr(0, end);
    return true;
}

// Asks with SIGTERM, waits up to 5 seconds, then kills. waitpid also collects the ended child, so
// no zombie is left. A second call does nothing, and the cleared name makes RunClient refuse until
// the next Start.
void XDisplay::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        for (int waited = 0; waited < 5000; waited += 10) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            usleep(10000);
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    pid_ = -1;
    name_.clear();
}

// Gives the client's exit code, or -1 when it could not be started, was ended by a signal or took
// too long. Callers compare with 0, so these all count as failure.
int XDisplay::RunClient(const std::vector<std::string>& argv, std::string* output) {
    std::string program = FindProgram(argv[0].c_str());
    if (program.empty() || name_.empty()) return -1;
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        // Set in the child only; the test process keeps its own DISPLAY.
        setenv("DISPLAY", name_.c_str(), 1);
        std::vector<char*> args;
        args.push_back(const_cast<char*>(program.c_str()));
        for (size_t i = 1; i < argv.size(); ++i)
            args.push_back(const_cast<char*>(argv[i].c_str()));
        args.push_back(nullptr);
        execv(program.c_str(), args.data());
        _exit(127);
    }
    // While this copy is open the pipe would not end, and the read below would run to its limit
    // after the client had finished.
    close(fds[1]);
    // The output is emptied before the exit is waited for. A dump of 800 x 600 pixels at 4 bytes
    // is 1920000 bytes, more than a pipe usually holds, so the client could not finish writing
    // otherwise.
    ReadUntilClosed(fds[0], output, 30000);
    close(fds[0]);
    int status = 0;
    for (int waited = 0; waited < 30000; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

unsigned long XDisplay::WaitForWindow(const std::string& title, int timeoutMs) {
    // xwininfo, not xdotool: it also reads titles set as UTF-8 text, such as a message box's.
    const std::string quoted = "\"" + title + "\":";
    for (int waited = 0; waited <= timeoutMs; waited += 100) {
        std::string tree;
        if (RunClient({"xwininfo", "-root", "-children"}, &tree) == 0) {
            for (size_t at = tree.find(quoted); at != std::string::npos; at = tree.find(quoted, at + 1)) {
                // The id stands at the start of the line that holds the title, so the search goes
                // back to the newline before it. strtoul skips the indent and takes the "0x".
                const size_t line = tree.rfind('\n', at);
                const unsigned long id =
                    strtoul(tree.c_str() + (line == std::string::npos ? 0 : line + 1), nullptr, 16);
                // A window that exists but is not yet shown is passed over, and the other lines
                // with the same title are still tried.
                if (id && WindowShown(id)) return id;
            }
        }
        if (waited < timeoutMs) usleep(100000);
    }
    return 0;
}

bool XDisplay::Focus(unsigned long window) {
    return RunClient({"xdotool", "windowfocus", std::to_string(window)}, nullptr) == 0;
}

bool XDisplay::KeyDown(const std::string& key) {
    return RunClient({"xdotool", "keydown", key}, nullptr) == 0;
}

bool XDisplay::KeyUp(const std::string& key) {
    return RunClient({"xdotool", "keyup", key}, nullptr) == 0;
}

bool XDisplay::Screenshot(unsigned long window, XScreenshot* out, std::string* reason) {
    std::string dump;
    std::vector<std::string> args = {"xwd", "-silent"};
    // Window 0, which WaitForWindow gives when it finds none, takes the whole display.
    if (window) {
        args.push_back("-id");
        args.push_back(std::to_string(window));
    } else {
        args.push_back("-root");
    }
    if (RunClient(args, &dump) != 0) {
        *reason = "xwd failed";
        return false;
    }
    return ParseXwd(dump, out, reason);
}

bool XDisplay::Click(unsigned long window, int x, int y) {
    const std::string id = std::to_string(window);
    // The pointer has to be moved first, because the click lands wherever it is. x and y count
    // from the window's own corner.
    if (RunClient({"xdotool", "mousemove", "--window", id, std::to_string(x), std::to_string(y)}, nullptr) !=
        0)
        return false;
    // The box takes the button's press and release as events: nothing is lost between them.
    return RunClient({"xdotool", "click", "1"}, nullptr) == 0;
}

bool XDisplay::WindowShown(unsigned long window) {
    std::string state;
    // A window that has gone makes xwininfo fail, which counts as not shown.
    if (RunClient({"xwininfo", "-id", std::to_string(window)}, &state) != 0) return false;
    return state.find("IsViewable") != std::string::npos;
}
