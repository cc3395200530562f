// Port mappings on the player's router through UPnP: an SSDP search for the Internet gateway
// device, its description over HTTP for the WANIPConnection and WANPPPConnection services, and
// SOAP requests to their control URLs. Every mapping added is deleted again on Close.
#pragma once

#include "ui/list.h"

#include <cstdint>
#include <string>
#include <vector>

struct tag_KLDUPNPPORTMAPPING {
    uint16_t externalPort;
    char protocol[16];
};

// The gateway named by an SSDP answer's Location header.
struct UpnpLocation {
    std::string host;
    uint16_t port;
    std::string path;
};
bool ParseSsdpAnswer(const std::string& answer, UpnpLocation* out);

// A connection service of the description: its type (the SOAP action's prefix) and control URL.
struct UpnpService {
    std::string type;
    std::string controlUrl;
};
// Finds both services in a description (the HTTP answer, chunked bodies joined first). True
// when at least one was found whole.
bool ParseUpnpDescription(const std::string& answer, UpnpService* ip, UpnpService* ppp);
// The body of an HTTP answer with a chunked transfer coding undone; other answers unchanged.
std::string JoinChunkedBody(const std::string& answer);

enum UpnpAction { UPNP_ADD, UPNP_DELETE, UPNP_GET };
// The whole SOAP request: header and body.
std::string BuildUpnpRequest(UpnpAction action, const UpnpService& service, const std::string& host,
                             uint16_t port, uint16_t externalPort, const char* protocol,
                             uint16_t internalPort, const char* internalClient, const char* description);

struct CUpnpPortMapper {
    int tcpSocket;
    int udpSocket;
    uint16_t gatewayPort;
    CList<tag_KLDUPNPPORTMAPPING>* mappings;
    char* gatewayHost;
    char* descriptionPath;
    char* ipServiceType;
    char* ipControlUrl;
    char* pppServiceType;
    char* pppControlUrl; // the six texts in AllocAligned blocks

    // Where the search goes and how long answers are waited for: the SSDP multicast group and
    // every interface in the game; a gateway on loopback in tests.
    uint32_t searchAddress;
    uint16_t searchPort;
    std::vector<uint32_t> interfaces; // empty: every interface that is up
    uint32_t answerWaitMs;
    uint32_t readWaitMs;

    CUpnpPortMapper();
    ~CUpnpPortMapper();
    bool Discover();
    bool AddPortMapping(uint16_t externalPort, uint16_t internalPort, const char* protocol,
                        const char* internalClient, const char* description);
    bool HasPortMapping(uint16_t externalPort, const char* protocol);
    void Close();

    // One SOAP request to a service; true when the gateway answered "HTTP/1.1 200 OK".
    bool Request(UpnpAction action, const char* type, const char* controlUrl, uint16_t externalPort,
                 const char* protocol, uint16_t internalPort, const char* internalClient,
                 const char* description);
    // Sends text on a new connection to the gateway and returns what came back (at most 64 KB).
    bool Exchange(const std::string& request, std::string* answer);
};
