// The lobby client's life: set-up and shut-down, the per-frame update, the connection with its
// receive thread, the worker threads, and sending frames.
#include "lobby/lobby_client.h"

#include "lobby/lobby_scene_base.h"
#include "lobby/lobby_screens.h"
#include "net/line_tester.h"
#include "net/net_client_manager.h"
#include "net/net_lock.h"
#include "net/net_session.h"
#include "net/upnp_port_mapper.h"
#include "platform/net/net_address.h"
#include "platform/net/net_socket.h"
#include "platform/sys/sys.h"
#include "ui/aligned_alloc.h"
#include "ui/ime_input.h"
#include "ui/lobby_frame_timer.h"
#include "ui/random.h"
#include "ui/scene.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Runs the lobby connection across the main thread, one receive thread and a few workers, which
// share one client object under its lock. Setup builds the locks and records first; a worker then
// runs Connect, whose receive thread feeds bytes through ReadAndDispatch to the frame handlers.
// Update and Draw hold the lock while they work on the message box, popups and scenes. The lock
// must be re-enterable, since ShowMessage takes it again under callers that hold it. Work that
// waits for other threads is only flagged under the lock, and Update carries it out after
// releasing it.
const uint8_t kLobbyMessageTypes[LOBBY_MSG_COUNT] = {
    0, 0, 0, 0, 0, 0, 0, 0,          // waiting notices
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // alerts 8-18
    2,                               // the room password
    3, 3, 3, 3, 3,                   // yes/no 20-24
    4, 4, 4,                         // menus 25-27
};

namespace {
constexpr uint32_t kSendTimeoutMs = 5000;
// Bounds how long the receive thread can overlook `stopping` if no wake reaches it.
constexpr uint32_t kReceiveWaitMs = 1000;
constexpr int kReadFailuresToEnd = 200;

// What a waiting message turns into when its answer never comes.
uint32_t WaitFailure(uint32_t n) {
    switch (n) {
    case 0:
    case 1:
        return LOBBY_MSG_SERVER_ERROR;
    case 2:
    case 3:
    case 4:
    case 5:
        return LOBBY_MSG_DETAILS_ERROR;
    default:
        return LOBBY_MSG_NONE; // the join and the line test end on their own
    }
}

// Deletes the records as well as the list, and takes the pointer by reference so that the caller's
// field ends up null. Lists that hold plain values are deleted directly instead.
template <class T> void DeleteRecords(CList<T*>*& list) {
    if (!list) return;
    for (uint32_t i = 0; i < list->count; ++i)
        delete list->items[i];
    delete list;
    list = nullptr;
}

void WorkerEntry(void* argument);
// Lives on the heap because StartWorker returns before the new thread may have read it.
// WorkerEntry deletes it, or StartWorker does when the thread cannot start.
struct WorkerStart {
    CLobbyClient* client;
    CLobbyWorker* slot;
    int (*routine)(CLobbyClient*);
};
void WorkerEntry(void* argument) {
    auto* start = static_cast<WorkerStart*>(argument);
    start->routine(start->client);
    // Set only after the routine has returned, since StartWorker takes it as leave to join the
    // thread and reuse the slot.
    start->slot->done = true;
    delete start;
}

void ReceiveEntry(void* argument) {
    static_cast<CLobbyClient*>(argument)->ReceiveLoop();
}
} // namespace

void StepLobbyDrift(CLobbyDrift* d, float seconds, uint32_t (*random)()) {
    // Scroll moves 200 units a second and restarts at -20 on reaching 1024, so a full pass of 1044
    // units takes about 5.2 seconds.
    d->scroll += seconds * 200.0f;
    if (d->scroll >= 1024.0f) d->scroll = -20.0f;
    d->timer -= seconds;
    if (d->timer <= 0.0f) {
        // A new speed holds for 0 to 0.999 seconds. The numbers are drawn in the order timer, x,
        // y, and a change of order would change the drift for a given random sequence.
        d->timer = float(random() % 1000) * 0.001f;
        d->speedX = float(random() % 10) * 0.1f;
        d->speedY = float(random() % 10) * 0.1f;
    }
    // The speeds are added per call, not scaled by seconds. With speeds of 0 to 0.9, x moves by
    // -0.15 to 0.75 and y by -0.4 to 0.5 before the clamps below.
    d->x += d->speedX - 0.15f;
    d->y += d->speedY - 0.4f;
    d->x = d->x < -20.0f ? -20.0f : (d->x > 20.0f ? 20.0f : d->x);
    d->y = d->y < 0.0f ? 0.0f : (d->y > 150.0f ? 150.0f : d->y);
}

void AppendChatLine(tag_KLDCHATLOG* log, const tag_KLDCHATLINE& line, int32_t* view) {
    // Works on a copy so that both fields can be terminated without changing the caller's line.
    tag_KLDCHATLINE copy = line;
    TerminateField(copy.name, sizeof copy.name);
    TerminateField(copy.text, sizeof copy.text);
    if (log->count < kLobbyChatLines) {
        if (view && *view == int32_t(log->count) - 8) ++*view;
        log->lines[log->count++] = copy;
        return;
    }
    // A full log shifts down by one line, so the view needs no change: index 52 still shows the
    // newest eight of 60.
    memmove(log->lines, log->lines + 1, sizeof(tag_KLDCHATLINE) * (kLobbyChatLines - 1));
    log->lines[kLobbyChatLines - 1] = copy;
}

namespace {
// Set at the end of Setup and cleared at the start of Shutdown; it does not own the client.
std::atomic<CLobbyClient*> currentClient{nullptr};
} // namespace

CLobbyClient* CurrentLobbyClient() {
    return currentClient;
}

CImeInput* LobbyTextField() {
    CLobbyClient* client = currentClient;
    return client ? client->context.textField : nullptr;
}

void CLobbyClient::Lock() {
    // Before Setup and after Shutdown there is no lock, and the call does nothing.
    if (lock) SysEnterCriticalSection(lock);
}
void CLobbyClient::Unlock() {
    if (lock) SysLeaveCriticalSection(lock);
}

void CLobbyClient::ShowMessage(uint32_t n) {
    // A scene index out of range falls back to the entrance scene, so the array is never read past
    // its end.
    ShowMessage(n, scenes[sceneIndex < LOBBY_SCENE_COUNT ? sceneIndex : 0]);
}

void CLobbyClient::ShowMessage(uint32_t n, CScene* returnScene) {
    NetLockHeld held(lock);
    if (n >= LOBBY_MSG_COUNT) return;
    CLobbyMessageBox& box = context.messageBox;
    box.number = n;
    box.returnScene = returnScene;
    // Clearing the record resets `done`, which opens the message again even if the same number was
    // answered earlier. Together with the new time below, a repeated waiting message gets its full
    // time-out.
    box.records[n] = {};
    box.shownAt = SysGetMilliseconds();
}

void CLobbyClient::CloseMessageBox(CScene* returnScene) {
    NetLockHeld held(lock);
    context.messageBox.number = LOBBY_MSG_NONE;
    context.messageBox.returnScene = returnScene;
}

// Returns 1 even when the line tester cannot listen, which only costs the line tests. The texture
// and font stay the caller's, while the host name is copied and freed in Shutdown.
int CLobbyClient::Setup(const char* applicationName, const char* secondName, CTexture* texture,
                        CFontTexture* font, const char* serverHost, uint16_t lobbyPort, uint16_t gamePort) {
    context.texture = texture;
    context.font = font;
    sessionKey = kLobbyInitialKey;
    socket = kNoSocket;
    if (serverHost) {
        size_t n = strlen(serverHost) + 1;
        context.serverHost = static_cast<char*>(AllocAligned(n, 16));
        if (context.serverHost) memcpy(context.serverHost, serverHost, n);
    }
    context.lobbyPort = lobbyPort;
    context.gamePort = gamePort;
    context.clientManager = new CNetClientManager();
    context.clientManager->Init(applicationName, secondName ? secondName : applicationName, applicationName);
    context.textField = new CImeInput();
    if (context.textField) {
        context.textField->Init(260);
        context.textField->font = font;
    }
    receiveQueue = new CFrameQueue();
    lock = SysCreateCriticalSection();
    sendLock = SysCreateCriticalSection();
    context.users = new CList<CLobbyUser*>();
    context.rooms = new CList<CLobbyRoom*>();
    context.ownUser = new CLobbyUser();
    context.roomTemplate = new CLobbyRoom(kLobbyDefaultMemberLimit, kLobbyRoomOptionCount, kLobbyRoomOptions);
    context.ownRoom = new CLobbyRoom(*context.roomTemplate);
    context.lineTester = new CLineTester();
    if (!context.lineTester->StartServer(lobbyPort))
        fprintf(stderr, "lobby: the line tester cannot listen on port %u; line tests to this host fail\n",
                unsigned(lobbyPort));
    context.addressLists[0] = new CList<tag_KLDNETWORKIP>();
    context.addressLists[1] = new CList<tag_KLDNETWORKIP>();
    CreateLobbyScreens(this);
    context.client = this;
    // Published last, so that a caller of CurrentLobbyClient does not find a client whose locks
    // and records are still being built.
    currentClient = this;
    return 1;
}

// Finished workers are joined here, on the next start, as no other code frees their slots before
// Shutdown. Returns 0 when all four slots are busy, the thread cannot start or the client is
// shutting down.
int CLobbyClient::StartWorker(int (*routine)(CLobbyClient*)) {
    NetLockHeld held(lock);
    if (shuttingDown) return 0;
    CLobbyWorker* free = nullptr;
    for (CLobbyWorker& w : workers) {
        if (w.thread && w.done) { // its routine has returned: the join is immediate
            SysJoinThread(w.thread);
            w.thread = nullptr;
        }
        if (!w.thread && !free) free = &w;
    }
    if (!free) return 0;
    // Reset before the thread starts: a quick routine could otherwise set it to true first, and
    // this store would then hide that the slot is finished.
    free->done = false;
    auto* start = new WorkerStart{this, free, routine};
    free->thread = SysStartThread(WorkerEntry, start);
    if (!free->thread) {
        delete start;
        return 0;
    }
    return 1;
}

// Resolving the name and connecting can block for seconds, so they run on a worker and the caller
// gets back only whether that worker started.
int CLobbyClient::StartConnect() {
    return StartWorker(
        [](CLobbyClient* c) { return c->Connect(c->context.serverHost, c->context.lobbyPort); });
}

// Returns 0 only when a gateway was found and adding a mapping failed. The mapper is kept in the
// context so that the second port reuses the search, and Shutdown closes it.
int CLobbyClient::MapPort(uint16_t port) {
    CUpnpPortMapper*& mapper = context.portMapper;
    if (!mapper) {
        // Without a gateway the mapping is skipped and connecting goes on; the search is not
        // made again for the lobby's other port.
        if (upnpUnavailable) return 1;
        mapper = new CUpnpPortMapper();
        if (upnpSearchAddress) {
            mapper->searchAddress = upnpSearchAddress;
            mapper->searchPort = upnpSearchPort;
            mapper->interfaces = {kAnyAddress};
        }
        if (!mapper->Discover()) {
            delete mapper;
            mapper = nullptr;
            upnpUnavailable = true;
            return 1;
        }
    }
    const NetClientInfo* info = context.clientManager ? context.clientManager->info : nullptr;
    const char* app = info && info->appName ? info->appName : "";
    const char* local = NetLocalAddressText();
    char description[64];
    for (const char* protocol : {"TCP", "UDP"}) {
        if (mapper->HasPortMapping(port, protocol)) continue;
        // For an application named Game and port 5000 this gives Game5000TCP; longer text is cut
        // to fit the 64 bytes.
        snprintf(description, sizeof description, "%s%d%s", app, int(port), protocol);
        if (!mapper->AddPortMapping(port, port, protocol, local, description)) return 0;
    }
    return 1;
}

// Does the slow steps without the client lock, then takes it to publish the socket and start the
// receive thread. Failures up to that point show a message; later ones only close the new socket
// and return 0.
int CLobbyClient::Connect(const char* host, uint16_t port) {
    if (!host) return 0;
    if (context.upnp && (!MapPort(context.gamePort) || !MapPort(context.lobbyPort))) {
        ShowMessage(LOBBY_MSG_NETWORK_ERROR);
        return 0;
    }
    uint32_t address = 0;
    if (!NetResolveIpv4(host, &address)) {
        ShowMessage(LOBBY_MSG_NETWORK_ERROR);
        return 0;
    }
    int s = SocketOpenTcp();
    if (s == kNoSocket) {
        ShowMessage(LOBBY_MSG_NETWORK_ERROR);
        return 0;
    }
    if (!SocketConnect(s, address, port, connectTimeoutMs)) {
        SocketClose(s);
        ShowMessage(LOBBY_MSG_SERVER_ERROR);
        return 0;
    }
    NetLockHeld held(lock);
    // Things may have changed while this thread was connecting, so they are checked under the
    // lock. A connection whose receive loop ended by itself still keeps its socket and thread
    // fields, so Disconnect has to run before a new connect is accepted.
    if (shuttingDown || socket != kNoSocket || receiveThread) {
        SocketClose(s);
        return 0;
    }
    // The address the server sees is this socket's own: the host name may resolve to a
    // loopback address.
    tag_KLDLOGINRECORD& login = context.ownUser->login;
    login.port = context.gamePort;
    memcpy(login.name, context.userName, sizeof login.name);
    TerminateField(login.name, sizeof login.name);
    uint32_t local = 0;
    uint16_t localPort = 0;
    login.address = SocketLocalAddress(s, &local, &localPort) ? local : address;
    // Both must be set before the thread starts: ReceiveLoop reads them at once, and a `stopping`
    // left over from an earlier Disconnect would end it immediately.
    stopping = false;
    socket = s;
    receiveThread = SysStartThread(ReceiveEntry, this);
    if (!receiveThread) {
        socket = kNoSocket;
        SocketClose(s);
        return 0;
    }
    return 1;
}

// The sign of the result steers ReceiveLoop: negative ends the connection as lost, zero ends it
// without a message and positive reads on.
int CLobbyClient::ReadAndDispatch(uint8_t* buffer, int32_t n) {
    NetLockHeld held(lock);
    if (!GatherFrames(receiveQueue, buffer, n)) {
        fprintf(stderr, "lobby: the server sent a frame that cannot be read; the connection ends\n");
        return -1;
    }
    return DispatchQueuedFrames(receiveQueue);
}

int CLobbyClient::ReceiveLoop() {
    std::vector<uint8_t> buffer(4096);
    int failures = 0;
    bool lost = false;
    while (!stopping) {
        int s = socket;
        int ready = SocketWaitReadable(s, kReceiveWaitMs);
        // Checked again after the wait, because Disconnect sets the flag and then wakes the
        // socket.
        if (stopping) break;
        if (ready == 0) continue;
        int n = ready > 0 ? SocketRecv(s, buffer.data(), buffer.size()) : -1;
        if (n < 0) {
            // Only failures in a row count, as any read of data resets the counter. With the 1 ms
            // pause after each, 200 of them take at least about 0.2 seconds.
            if (++failures >= kReadFailuresToEnd) {
                lost = true;
                break;
            }
            SysSleep(1);
            continue;
        }
        if (n == 0) {
            lost = true;
            break;
        }
        failures = 0;
        int result = ReadAndDispatch(buffer.data(), n);
        if (result <= 0) {
            lost = result < 0;
            break;
        }
    }
    // A connection that ends unasked tells the player, whose confirmation leaves the lobby.
    if (lost && !stopping) ShowMessage(LOBBY_MSG_SERVER_ERROR);
    return 1;
}

// Returns 1 only when the whole frame went out. It takes just sendLock, so a caller may already
// hold the client lock, and code holding sendLock must not go on to take the client lock.
int CLobbyClient::SendFrame(uint16_t kind, const void* payload, uint32_t length) {
    if (length > kLobbyMaxPayload || (length > 0 && !payload)) return 0;
    std::vector<uint8_t> frame(length + kLobbyClientFrameExtra);
    NetLockHeld held(sendLock);
    uint32_t size = BuildLobbyClientFrame(kind, payload, length, sessionKey, frame.data());
    int s = socket;
    if (s == kNoSocket) return 0;
    return SocketSendAll(s, frame.data(), size, kSendTimeoutMs) == int(size) ? 1 : 0;
}

int CLobbyClient::SendJoinRequest(uint32_t roomId) {
    // The 41 bytes are the 4-byte room id and the first 37 bytes of the player's summary, which
    // stay zero without an own user.
    uint8_t request[41] = {};
    memcpy(request, &roomId, 4);
    {
        NetLockHeld held(lock);
        if (context.ownUser) memcpy(request + 4, &context.ownUser->detail.summary, 37);
        // Stored as id + 1 so that 0 can mean no join is pending: room 0 is kept as 1, room 7 as
        // 8. It is set before sending because the answer may arrive on the receive thread at once.
        pendingJoinRoom = roomId + 1;
    }
    return SendFrame(1005, request, sizeof request);
}

int CLobbyClient::SendLineTestRequest(uint32_t roomId) {
    {
        // Marked before the send for the same reason as a join, and the lock is released first
        // because a send can take up to 5 seconds.
        NetLockHeld held(lock);
        pendingLineTest = 1;
    }
    return SendFrame(1023, &roomId, 4);
}

int CLobbyClient::StartRoomHosting() {
    const char* name = context.ownUser ? context.ownUser->detail.summary.name : "";
    return StartHosting(name, context.gamePort) ? 1 : 0;
}

// Copies what it needs under the lock and connects without it, so that drawing and updates go on
// during the attempt. The text buffer fits the longest IPv4 address, 15 characters and a
// terminator, and the 26th byte of the name stays zero.
int CLobbyClient::JoinRoomHost() {
    char address[16];
    uint32_t peer;
    uint16_t port;
    char name[26] = {};
    {
        NetLockHeld held(lock);
        peer = context.peerAddress;
        port = context.peerPort;
        if (context.ownUser) memcpy(name, context.ownUser->detail.summary.name, 25);
    }
    NetFormatIpv4(peer, address);
    if (ConnectPeer(name, address, port, 1)) {
        // Scene, hook and message box change under one hold of the lock, so the main thread cannot
        // draw a half-entered room.
        NetLockHeld held(lock);
        sceneIndex = LOBBY_SCENE_ROOM;
        if (context.hooks.enterRoomAsGuest) context.hooks.enterRoomAsGuest(this);
        CloseMessageBox(scenes[LOBBY_SCENE_ROOM]);
        return 1;
    }
    bool fromLobby;
    {
        NetLockHeld held(lock);
        // Decides whether the server is told: kind 1007 goes out only if the main lobby is the
        // current scene when the attempt has failed.
        fromLobby = sceneIndex == LOBBY_SCENE_MAIN;
    }
    if (fromLobby) SendEmptyFrame(1007);
    ShowMessage(LOBBY_MSG_ROOM_CONNECT_ERROR);
    return 0;
}

int CLobbyClient::RunLineTest() {
    uint32_t peer;
    {
        NetLockHeld held(lock);
        memset(lineTestResults, 0, sizeof lineTestResults);
        peer = context.peerAddress;
    }
    // The test fills a local array because it runs without the lock. The results are copied into
    // the client before the message that reports them is shown, and are all zero without a tester.
    uint32_t results[5] = {};
    if (context.lineTester) context.lineTester->RunClientTestTo(peer, 1000, 100, results);
    NetLockHeld held(lock);
    memcpy(lineTestResults, results, sizeof results);
    ShowMessage(LOBBY_MSG_LINE_TEST_RESULT);
    return 1;
}

int CLobbyClient::Disconnect() {
    SysThread* thread;
    int s;
    {
        NetLockHeld held(lock);
        stopping = true;
        s = socket;
        thread = receiveThread;
        // Taken out under the lock so that a later call finds no thread and does not join it
        // twice.
        receiveThread = nullptr;
    }
    if (s != kNoSocket) SocketWake(s);
    // The join comes before the close, so the receive thread cannot still be waiting on a
    // descriptor that is closed or already reused.
    if (thread) SysJoinThread(thread);
    {
        // Under sendLock a running SendFrame finishes first, and the next one sees no socket and
        // returns 0.
        NetLockHeld sending(sendLock);
        socket = kNoSocket;
        if (s != kNoSocket) SocketClose(s);
    }
    NetLockHeld held(lock);
    // The next connection starts again from the initial key, without leftover bytes of this one in
    // the queue.
    sessionKey = kLobbyInitialKey;
    if (receiveQueue) receiveQueue->Clear();
    return 1;
}

int CLobbyClient::Shutdown() {
    // The lock serves as the mark of a set-up client; the destructor calls Shutdown again after an
    // explicit one.
    if (!lock) return 1; // never set up, or already shut down
    CLobbyClient* self = this;
    // Clears the global pointer only if it still names this client. The local copy is needed
    // because a failed exchange overwrites the expected value.
    currentClient.compare_exchange_strong(self, nullptr);
    // Set before Disconnect takes the lock: a StartWorker that missed the flag has then filled its
    // slot before the joins below, and later ones refuse.
    shuttingDown = true;
    Disconnect();
    // Joined without the client lock, which the routines need in order to finish. The records are
    // freed only afterwards, since workers use them.
    for (CLobbyWorker& w : workers) {
        if (w.thread) SysJoinThread(w.thread);
        w.thread = nullptr;
    }
    Disconnect(); // a connect that finished meanwhile started nothing, but be sure
    delete context.clientManager;
    context.clientManager = nullptr;
    if (context.portMapper) {
        context.portMapper->Close();
        delete context.portMapper;
        context.portMapper = nullptr;
    }
    DeleteRecords(context.users);
    DeleteRecords(context.rooms);
    FreeAligned(context.serverHost);
    context.serverHost = nullptr;
    delete context.ownUser;
    delete context.ownRoom;
    delete context.roomTemplate;
    context.ownUser = nullptr;
    context.ownRoom = nullptr;
    context.roomTemplate = nullptr;
    delete context.textField;
    context.textField = nullptr;
    for (CLobbySceneBase*& popup : context.popups) {
        delete popup;
        popup = nullptr;
    }
    for (auto*& list : context.addressLists) {
        delete list;
        list = nullptr;
    }
    if (context.lineTester) {
        context.lineTester->StopServer();
        delete context.lineTester;
        context.lineTester = nullptr;
    }
    for (CScene*& scene : scenes) {
        delete scene;
        scene = nullptr;
    }
    delete receiveQueue;
    receiveQueue = nullptr;
    // The locks go last, after every thread that takes them has been joined and the scenes and
    // popups are deleted.
    SysDeleteCriticalSection(sendLock);
    sendLock = nullptr;
    SysDeleteCriticalSection(lock);
    lock = nullptr;
    return 1;
}

void CLobbyClient::EndSessionIfLeft() {
    bool end;
    {
        NetLockHeld held(lock);
        // Read and cleared under one hold of the lock, so a request raised meanwhile is not lost.
        end = disconnectPeers != 0;
        disconnectPeers = 0;
    }
    // The battle session's threads take the client lock: end it without holding it.
    if (end) DisconnectAllPeers();
}

// A peer disconnect requested during this frame's update waits for the next frame, while a
// requested close of the connection is carried out in the same one.
uint32_t CLobbyClient::Update() {
    EndSessionIfLeft();
    uint32_t result = UpdateLocked();
    bool close;
    {
        NetLockHeld held(lock);
        close = disconnectRequested != 0;
        disconnectRequested = 0;
    }
    // Disconnect waits for the receive thread, which takes the lock: never under it.
    if (close) Disconnect();
    return result;
}

// Gives the frame to a single target: the open message box, else the first open popup, else the
// current scene. Without a target it returns 1.
uint32_t CLobbyClient::UpdateLocked() {
    NetLockHeld held(lock);
    StepLobbyDrift(&drift, LobbyFrameTimer.frameSeconds, NextGlobalRandom);
    CLobbyMessageBox& box = context.messageBox;
    // A waiting message still unanswered after waitTimeoutMs, 30 seconds by default, becomes an
    // error: numbers 0 and 1 turn into 8, and 2 to 5 into 15. Numbers 6 and 7 stay. The target is
    // chosen afterwards, so the new alert already gets this frame.
    if (box.number < LOBBY_MSG_COUNT && kLobbyMessageTypes[box.number] == LOBBY_MSG_WAIT &&
        !box.records[box.number].done && SysGetMilliseconds() - box.shownAt >= waitTimeoutMs) {
        uint32_t failure = WaitFailure(box.number);
        if (failure != LOBBY_MSG_NONE) ShowMessage(failure);
    }
    CScene* target = nullptr;
    if (box.number < LOBBY_MSG_COUNT && !box.records[box.number].done)
        target = context.popups[LOBBY_POPUP_MESSAGE];
    for (uint32_t i = 0; i < LOBBY_POPUP_MESSAGE && !target; i++)
        if (context.popups[i] && context.popups[i]->IsOpen()) target = context.popups[i];
    if (!target && sceneIndex < LOBBY_SCENE_COUNT) target = scenes[sceneIndex];
    return target ? target->Update(0) : 1;
}

// Draws in the reverse of the update's priority, scene first and message box last, so that the one
// taking input lies on top. All open popups are drawn though only one is updated, and a 0 from any
// of them makes the result 0.
uint32_t CLobbyClient::Draw() {
    NetLockHeld held(lock);
    uint32_t result = 1;
    if (sceneIndex < LOBBY_SCENE_COUNT && scenes[sceneIndex]) result &= scenes[sceneIndex]->Draw(nullptr);
    for (uint32_t i = 0; i < LOBBY_POPUP_MESSAGE; i++)
        if (context.popups[i] && context.popups[i]->IsOpen()) result &= context.popups[i]->Draw(nullptr);
    CLobbyMessageBox& box = context.messageBox;
    if (box.number < LOBBY_MSG_COUNT && !box.records[box.number].done && context.popups[LOBBY_POPUP_MESSAGE])
        result &= context.popups[LOBBY_POPUP_MESSAGE]->Draw(nullptr);
    return result;
}
