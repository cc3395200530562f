// Folders, game paths and files.
#include "platform/sys/sys.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

std::string SysGetProgramFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    // readlink adds no terminator, which is why the call above holds back one byte of the buffer
    // for it.
    if (n <= 0) return std::string();
    buf[n] = 0;
    std::string path(buf);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

namespace {
std::string WithSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
}

// The parent of a folder path, with its trailing slash; empty when there is none.
std::string ParentFolder(std::string path) {
    // Trailing slashes go first, or /tmp/ would come out as its own parent. /home/a/Temp/ becomes
    // /home/a/Temp and then /home/a/. The size test keeps a lone / from being emptied.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

std::string SysGetUserFolder() {
    const char* temp = getenv("TEMP");
    if (temp && *temp) {
        std::string parent = ParentFolder(temp);
        if (!parent.empty()) return parent;
    }
    const char* xdg = getenv("XDG_DATA_HOME");
    // A relative value is passed over and HOME is tried next.
    if (xdg && xdg[0] == '/') return WithSlash(xdg);
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return WithSlash(home) + ".local/share/";
    return std::string();
}

int SysMakeFolders(const std::string& path) {
    if (path.empty()) return 0;
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        // Each slash, and the end of the path, closes a prefix: a/b/c tests a, a/b and a/b/c in
        // turn, so a parent exists before its child is made.
        if (i == path.size() || path[i] == '/') {
            if (!part.empty() && part != "/" && !IsFolder(part)) {
                // Another process may make the folder between the test and mkdir, so EEXIST is let
                // through; the second IsFolder then turns down a plain file of that name.
                if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return 0;
                if (!IsFolder(part)) return 0;
            }
        }
        if (i < path.size()) part.push_back(path[i]);
    }
    return 1;
}

int SysSetCurrentFolder(const std::string& path) {
    return chdir(path.c_str()) == 0 ? 1 : 0;
}

std::string SysResolvePath(const char* gamePath) {
    std::string path(gamePath ? gamePath : "");
    for (char& c : path)
        if (c == '\\') c = '/';
    // Walk the parts; where a part does not exist as spelled, take the one entry
    // of its folder that matches without regard to case.
    std::string out;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        out.assign(1, '/');
        pos = 1;
    }
    // out holds the parts resolved so far, so each lookup searches the real folder found for the
    // parts before it. With Data/Maps on disk, data\maps first gives Data/ and then Data/Maps.
    // Doubled slashes give an empty part and are dropped.
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(pos, end - pos);
        if (!part.empty()) {
            std::string candidate = out + part;
            // The exact spelling is tried first, so it wins over entries that differ only in case,
            // and the folder is scanned only when needed.
            if (part != "." && part != ".." && access(candidate.c_str(), F_OK) != 0) {
                DIR* dir = opendir(out.empty() ? "." : out.c_str());
                if (dir) {
                    while (dirent* e = readdir(dir)) {
                        if (strcasecmp(e->d_name, part.c_str()) == 0) {
                            candidate = out + e->d_name;
                            break;
                        }
                    }
                    closedir(dir);
                }
            }
            // Without a match candidate still has the given spelling, so a file about to be
            // created gets the name asked for.
            out = candidate;
            if (end < path.size()) out.push_back('/');
        }
        pos = end + 1;
    }
    return out;
}

FILE* SysOpenFile(const char* gamePath, const char* mode) {
    std::string path = SysResolvePath(gamePath);
    if (path.empty()) return nullptr;
    return fopen(path.c_str(), mode);
}

bool SysFileExists(const char* gamePath) {
    struct stat st;
    // Only a regular file counts; a folder gives false.
    return stat(SysResolvePath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int SysOpenRead(const std::string& path) {
    if (path.empty()) return -1;
    return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int64_t SysFileLength(int handle) {
    struct stat st;
    if (handle < 0 || fstat(handle, &st) != 0) return -1;
    return int64_t(st.st_size);
}

// pread leaves the handle's file position alone, so reads at different offsets do not disturb each
// other. A short read is continued at offset + done. End of file and an error both end the loop,
// and the caller sees just the bytes read so far.
size_t SysReadAt(int handle, uint64_t offset, void* buffer, size_t size) {
    size_t done = 0;
    while (handle >= 0 && done < size) {
        ssize_t n = pread(handle, static_cast<char*>(buffer) + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

void SysCloseRead(int handle) {
    if (handle >= 0) close(handle);
}
