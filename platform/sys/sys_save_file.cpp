// Whole-file reads and crash-safe replacement of save files.
#include "platform/sys/save_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Bytes that may still be written; negative means no limit.
long long writeLimit = -1;

// write() with the test limit: a short count past the limit, then ENOSPC.
ssize_t LimitedWrite(int fd, const uint8_t* data, size_t size) {
    if (writeLimit >= 0) {
        if (writeLimit == 0) {
            errno = ENOSPC;
            return -1;
        }
        // With 100 bytes left, a 300-byte write is cut to 100, and the next call finds 0 left and
        // fails.
        if (static_cast<long long>(size) > writeLimit) size = static_cast<size_t>(writeLimit);
    }
    ssize_t n = write(fd, data, size);
    if (n > 0 && writeLimit >= 0) writeLimit -= n;
    return n;
}

int WriteAll(int fd, const uint8_t* data, size_t size) {
    // write may take fewer bytes than offered, so the rest is offered again. A zero count is a
    // failure, which keeps the loop from spinning.
    while (size > 0) {
        ssize_t n = LimitedWrite(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 1;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}
} // namespace

SysReadResult SysReadWholeFile(const std::string& path, std::vector<uint8_t>* out, size_t maxSize) {
    out->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? SYS_READ_MISSING : SYS_READ_FAILED;
    struct stat st;
    // A folder can be opened for reading too, so the type is checked, on the open handle rather
    // than the path.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return SYS_READ_FAILED;
    }
    uint8_t buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        // The limit is tested on bytes really read, not on st_size, so a file that grows meanwhile
        // is caught. Exactly maxSize bytes still pass.
        if (n < 0 || out->size() + static_cast<size_t>(n) > maxSize) {
            close(fd);
            out->clear();
            return SYS_READ_FAILED;
        }
        if (n == 0) break;
        out->insert(out->end(), buffer, buffer + n);
    }
    close(fd);
    return SYS_READ_OK;
}

int SysReplaceFile(const std::string& path, const void* data, size_t size) {
    // The same folder means the same file system, which rename needs to replace the old file in
    // one step.
    std::string temp = path + ".new";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    // The data must be on disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && fsync(fd) == 0;
    // close can report a late write error, so it is checked before the rename.
    if (close(fd) != 0) ok = false;
    if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        unlink(temp.c_str());
        return 0;
    }
    // Make the rename itself durable.
    int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that cannot be opened or flushed does not
    // change the result.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return 1;
}

int SysRenameFile(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

void SysSetWriteLimit(long long bytes) {
    writeLimit = bytes;
}
