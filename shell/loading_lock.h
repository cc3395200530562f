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
