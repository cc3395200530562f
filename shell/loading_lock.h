// The lock shared by the loaders and the loading-screen threads, and the loader word.
#pragma once

#include <cstdint>

enum LoaderStateValue : uint32_t { LOADER_DONE = 0, LOADER_LOADING = 1, LOADER_ANSWERED = 2 };

void CreateLoadingLock();
void DeleteLoadingLock();
void EnterLoadingLock();
void LeaveLoadingLock();
// Leaves every level of the lock the calling thread holds.
void LeaveLoadingLockFully();
void SetLoaderState(uint32_t state);
uint32_t GetLoaderState();

// Test seam: called on the thread that takes the free lock (entered 1) and on the thread that
// gives it up (entered 0), each time while the lock is held; null for none.
void SetLoadingLockObserver(void (*observer)(int entered));
