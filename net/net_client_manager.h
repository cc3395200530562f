// The lobby's network object: the application's identification texts, an owning list of
// network clients (none is ever created here, so it stays empty), and the random generator
// from which new rooms take their identifiers.
#pragma once

#include "ui/list.h"
#include "ui/random.h"

#include <cstdint>

struct SysCriticalSection;

// A network client of the list; this game creates none.
class CNetClient : public CResourceBase {
  public:
    LIBRARY_CLASS_SLOTS(CNetClient, "CNetClient", 16)
};

// The owning list: removing an element, releasing or destroying the list destroys the client.
class CNetClientList : public CResourceList<CNetClient*> {
  public:
    LIBRARY_CLASS_SLOTS(CNetClientList, "CNetClientList", 28)
};

struct NetClientInfo {
    uint32_t unused;
    char* appName;
    char* text2;
    char* text3;
    uint32_t running; // the shut-down sets 0
    uint32_t one;
    uint32_t timeoutMs;
    uint32_t unused2;
};

struct NetClientListBlock {
    SysCriticalSection* lock;
    CNetClientList* list;
};

enum : uint32_t { NET_ROOM_ID_SIZE = 45 };

struct CNetClientManager {
    NetClientInfo* info = nullptr;
    // The server and connection parts with their own threads: never created by this game.
    void* server = nullptr;
    NetClientListBlock* clients = nullptr;
    void* connection = nullptr;
    CRandom random;

    // Seeds the generator from the millisecond clock.
    CNetClientManager();
    ~CNetClientManager();
    CNetClientManager(const CNetClientManager&) = delete;
    CNetClientManager& operator=(const CNetClientManager&) = delete;

    // Copies the three texts and makes the empty client list: 1, or 0 when memory runs out.
    uint32_t Init(const char* text1, const char* text2, const char* text3);
    // Five groups of eight letters joined by '-' (44 characters and a NUL) into out. 1.
    uint32_t MakeRandomId(char out[NET_ROOM_ID_SIZE]);
    // Releases every client of the list; the running word becomes 0.
    void Shutdown();
    // Frees the texts and the record, shuts down, then destroys the list and its lock.
    void Release();
};
