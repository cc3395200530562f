// An Internet gateway device on loopback for the port mapper's tests: it answers the SSDP
// search, serves its description and takes SOAP requests the way home routers do (header case
// of their choice, chunked bodies, one or both connection services), closing each connection
// after its answer, and records every request.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct SysThread;

struct UpnpTestGateway {
    // What the gateway offers and how it answers.
    bool ipService = true;
    bool pppService = false;
    bool answerSearch = true;
    bool chunked = false;
    std::string locationHeader = "LOCATION:";
    std::set<std::string> refuseAdd;    // "IP" or "PPP"
    std::set<std::string> refuseDelete; // "IP" or "PPP"

    uint16_t ssdpPort = 0;
    uint16_t httpPort = 0;
    std::vector<std::string> requests; // every HTTP request whole; M-SEARCH texts too
    std::set<std::string> mapped;      // "IP 14500 TCP", ...

    bool Start();
    void Stop();
    ~UpnpTestGateway() { Stop(); }
    std::vector<std::string> Requests();
    std::set<std::string> Mapped();

    // Internals of the serving thread.
    int udp = -1, tcp = -1;
    bool stop = false;
    SysThread* thread = nullptr;
    std::mutex mutex;
    std::string Answer(const std::string& request);
};
