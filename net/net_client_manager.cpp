// The lobby's network object: its texts, its (empty) client list and its room identifiers.
#include "net/net_client_manager.h"
#include "platform/sys/sys.h"
#include "ui/aligned_alloc.h"

#include <cstring>

namespace {
// Creates and tears down the lobby's network object and makes random room identifiers. The
// constructor seeds the generator, and Init allocates the text record and the client list.
// Release, which the destructor also runs, calls Shutdown before it frees both and nulls the
// pointers, so a repeated Release finds nothing left to free.
uint32_t Step(uint32_t s) {
    return (s ^ (s >> 30)) * 1812433253u + 1u;
}

char* CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(AllocAligned(n, 16));
    if (copy) memcpy(copy, text, n);
    return copy;
}
} // namespace

CNetClientManager::CNetClientManager() {
    // Each word is stepped from the one before: w, then x, y and z. The + 1 in Step keeps a clock
    // of 0 from giving an all-zero state: Step(0) is 1.
    const uint32_t w = Step(SysGetMilliseconds());
    random.x = Step(w);
    random.y = Step(random.x);
    random.z = Step(random.y);
    random.w = w;
}

CNetClientManager::~CNetClientManager() {
    Release();
}

uint32_t CNetClientManager::Init(const char* text1, const char* text2, const char* text3) {
    // A second call keeps the existing record and ignores the new texts.
    if (!info) {
        info = static_cast<NetClientInfo*>(AllocAligned(sizeof(NetClientInfo), 16));
        if (!info) return 0;
        info->appName = CopyText(text1);
        info->text2 = CopyText(text2);
        info->text3 = CopyText(text3);
        info->one = 1;
        info->timeoutMs = 5000;
    }
    if (!clients) {
        clients = static_cast<NetClientListBlock*>(AllocAligned(sizeof(NetClientListBlock), 16));
        if (!clients) return 0;
        clients->lock = SysCreateCriticalSection();
        clients->list = new CNetClientList();
        if (!clients->lock || !clients->list) return 0;
    }
    return 1;
}

uint32_t CNetClientManager::MakeRandomId(char out[NET_ROOM_ID_SIZE]) {
    for (uint32_t i = 0; i < NET_ROOM_ID_SIZE; ++i) {
        // Dashes fall at indices 8, 17, 26, 35 and 44; the NUL written after the loop replaces the
        // one at 44.
        if (i % 9 == 8) {
            out[i] = '-';
            continue;
        }
        // Each letter takes two draws, one for the letter and one for its case: n = 2 gives 'c' or
        // 'C'.
        const char n = char(random.Next() % 26);
        out[i] = char((random.Next() & 1 ? 'a' : 'A') + n);
    }
    out[NET_ROOM_ID_SIZE - 1] = 0;
    return 1;
}

void CNetClientManager::Shutdown() {
    if (clients && clients->list) {
        if (clients->lock) SysEnterCriticalSection(clients->lock);
        clients->list->Release();
        if (clients->lock) SysLeaveCriticalSection(clients->lock);
    }
    if (info) info->running = 0;
}

void CNetClientManager::Release() {
    // The running word is cleared before the record goes.
    Shutdown();
    if (info) {
        FreeAligned(info->appName);
        FreeAligned(info->text2);
        FreeAligned(info->text3);
        FreeAligned(info);
        info = nullptr;
    }
    if (clients) {
        // Shutdown has already left the lock, so it can be deleted here.
        if (clients->lock) SysDeleteCriticalSection(clients->lock);
        DestroyObject(clients->list);
        FreeAligned(clients);
        clients = nullptr;
    }
}
