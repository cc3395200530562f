// System services: clock, sleep, threads, locks, events, folders and files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Millisecond clock (wraps at 2^32, subtract as unsigned).
uint32_t SysGetMilliseconds();
// Replaces the clock, for tests; null restores the real one.
void SysSetClockSource(uint32_t (*source)());
void SysSleep(uint32_t ms);
// A hook run by SysSleep on the main thread, so waits there keep pumping window events.
void SysSetMainThreadPump(void (*pump)());
bool SysIsMainThread();

// The C library's random generator as the game expects it: RAND_MAX 32767.
constexpr int SYS_RAND_MAX = 32767;
void SysSrand(uint32_t seed);
int SysRand();

// Threads: a started thread runs fn(arg) (null when no thread can be had); a handle can be
// joined once or detached.
struct SysThread;
SysThread* SysStartThread(void (*fn)(void*), void* arg);
void SysJoinThread(SysThread* thread);
void SysDetachThread(SysThread* thread);

// Recursive critical section: the owner may enter again.
struct SysCriticalSection;
SysCriticalSection* SysCreateCriticalSection();
void SysDeleteCriticalSection(SysCriticalSection* cs);
void SysEnterCriticalSection(SysCriticalSection* cs);
void SysLeaveCriticalSection(SysCriticalSection* cs);

// Events: auto-reset wakes one waiter and clears itself; manual-reset stays set.
constexpr int SYS_WAIT_TIMEOUT = -1;
constexpr uint32_t SYS_INFINITE = 0xFFFFFFFFu;
struct SysEvent;
SysEvent* SysCreateEvent(bool manualReset, bool initialState);
void SysDeleteEvent(SysEvent* ev);
void SysSetEvent(SysEvent* ev);
void SysResetEvent(SysEvent* ev);
// 0 when signalled, SYS_WAIT_TIMEOUT otherwise.
int SysWaitEvent(SysEvent* ev, uint32_t timeoutMs);
// Index of the first signalled event, or SYS_WAIT_TIMEOUT.
int SysWaitAnyEvent(SysEvent* const* events, int count, uint32_t timeoutMs);

// Folders. Results end with '/'. Empty string when it cannot be found.
std::string SysGetProgramFolder();
// The per-user folder: the parent of $TEMP when set, else $XDG_DATA_HOME, else ~/.local/share.
std::string SysGetUserFolder();
// Creates a folder and its parents; an existing folder is no error. 1 or 0.
int SysMakeFolders(const std::string& path);
int SysSetCurrentFolder(const std::string& path);

// A path as the game writes it (backslashes, any case) made a Linux path:
// '\' becomes '/', and each part of a relative path is matched case-insensitively
// against what exists. Path parts that do not exist keep their spelling.
std::string SysResolvePath(const char* gamePath);
// fopen through SysResolvePath.
FILE* SysOpenFile(const char* gamePath, const char* mode);
bool SysFileExists(const char* gamePath);
// Reading by position: the file at a Linux path opened for reading (a handle, or -1), its
// length (-1 when unknown), a read of up to size bytes at offset (the count read; short at the
// end of the file) and the close.
int SysOpenRead(const std::string& path);
int64_t SysFileLength(int handle);
size_t SysReadAt(int handle, uint64_t offset, void* buffer, size_t size);
void SysCloseRead(int handle);

// SIGINT and SIGTERM post the quit message through this callback (signal-safe flag).
void SysInstallQuitSignals();
bool SysQuitSignalled();
