// The network between one client and its host, on loopback: a relay on an address of its own
// that the client joins as if it were the host. It passes the client's connection and the
// datagrams both ways, until the test cuts the link: from then on everything either side sends
// is dropped (the connections stay open, nothing comes through), as a pulled cable would.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class NetLinkRelay {
  public:
    NetLinkRelay() = default;
    ~NetLinkRelay();
    NetLinkRelay(const NetLinkRelay&) = delete;
    NetLinkRelay& operator=(const NetLinkRelay&) = delete;

    // Listens on relay:port for the client at client; passes to host:port.
    bool Start(const char* relay, const char* host, const char* client, uint16_t port);
    void Cut() { cut_ = true; }
    void Stop();

  private:
    void Run();
    bool PassStream(int from, int to);
    void PassDatagram();
    uint32_t relay_ = 0, host_ = 0, client_ = 0;
    uint16_t port_ = 0;
    int listener_ = -1, datagrams_ = -1, clientSide_ = -1, hostSide_ = -1;
    std::atomic<bool> cut_{false}, stop_{false};
    std::thread thread_;
};
