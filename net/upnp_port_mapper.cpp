// UPnP port mapping: discovery, description, SOAP requests.
#include "net/upnp_port_mapper.h"
#include "ui/aligned_alloc.h"
#include "platform/net/net_socket.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char kSearch[] =
    "M-SEARCH * HTTP/1.1\r\nMX: 3\r\nHost: 239.255.255.250:1900\r\nMan: \"ssdp:discover\"\r\n"
    "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n\r\n";
const char kEnvelope[] = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                         "s:encordingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n";
constexpr size_t kMaxAnswer = 64 * 1024;
constexpr size_t kMaxText = 256;

size_t FindNoCase(const std::string& text, const std::string& what, size_t from = 0) {
    auto it =
        std::search(text.begin() + long(std::min(from, text.size())), text.end(), what.begin(), what.end(),
                    [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
    return it == text.end() ? std::string::npos : size_t(it - text.begin());
}

// Text the gateway hands back goes into request lines and headers: nothing that could end or
// split them.
bool SafeText(const std::string& t) {
    if (t.empty() || t.size() > kMaxText) return false;
    for (char c : t)
        if (uint8_t(c) <= ' ' || c == '"' || uint8_t(c) == 0x7F) return false;
    return true;
}

// The text between open and close after from (tags found without regard to case).
bool Between(const std::string& text, size_t from, const char* open, const char* close, std::string* out) {
    size_t a = FindNoCase(text, open, from);
    if (a == std::string::npos) return false;
    a += strlen(open);
    size_t b = FindNoCase(text, close, a);
    if (b == std::string::npos) return false;
    *out = text.substr(a, b - a);
    return true;
}

bool FindService(const std::string& text, const char* name, UpnpService* out) {
    size_t at = text.find(std::string("<serviceType>urn:schemas-upnp-org:service:") + name);
    if (at == std::string::npos) return false;
    UpnpService s;
    if (!Between(text, at, "<serviceType>", "</serviceType>", &s.type) ||
        !Between(text, at, "<controlURL>", "</controlURL>", &s.controlUrl) || !SafeText(s.type) ||
        !SafeText(s.controlUrl))
        return false;
    *out = s;
    return true;
}

char* CopyText(const std::string& t) {
    char* c = static_cast<char*>(AllocAligned(t.size() + 1, 16));
    if (c) memcpy(c, t.c_str(), t.size() + 1);
    return c;
}

void FreeText(char*& t) {
    FreeAligned(t);
    t = nullptr;
}

const char* const kActions[] = {"AddPortMapping", "DeletePortMapping", "GetSpecificPortMappingEntry"};
} // namespace

bool ParseSsdpAnswer(const std::string& answer, UpnpLocation* out) {
    size_t at = FindNoCase(answer, "Location:");
    if (at == std::string::npos) return false;
    at += 9;
    size_t end = FindNoCase(answer, "\r\n", at);
    if (end == std::string::npos) return false;
    std::string location = answer.substr(at, end - at);
    size_t h = location.find("http://");
    if (h == std::string::npos) return false;
    h += 7;
    size_t colon = location.find(':', h);
    if (colon == std::string::npos) return false;
    UpnpLocation l;
    l.host = location.substr(h, colon - h);
    size_t slash = location.find('/', colon);
    if (slash == std::string::npos || !SafeText(l.host)) return false;
    unsigned long port = 0;
    for (size_t i = colon + 1; i < slash && isdigit(uint8_t(location[i])) && port <= 65535; ++i)
        port = port * 10 + unsigned(location[i] - '0');
    if (port > 65535) return false;
    l.port = uint16_t(port);
    std::string prefix = "http://" + l.host + ":" + std::to_string(l.port);
    size_t p = answer.find(prefix);
    if (p == std::string::npos) return false;
    p += prefix.size();
    size_t pend = answer.find("\r\n", p);
    if (pend == std::string::npos) return false;
    l.path = answer.substr(p, pend - p);
    if (!SafeText(l.path)) return false;
    *out = l;
    return true;
}

std::string JoinChunkedBody(const std::string& answer) {
    size_t headerEnd = answer.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return answer;
    std::string header = answer.substr(0, headerEnd);
    if (FindNoCase(header, "Transfer-Encoding: chunked") == std::string::npos) return answer;
    std::string body;
    size_t at = headerEnd + 4;
    while (at < answer.size()) {
        size_t line = answer.find("\r\n", at);
        if (line == std::string::npos) break;
        char* end = nullptr;
        unsigned long n = strtoul(answer.c_str() + at, &end, 16);
        if (end == answer.c_str() + at || n == 0 || n > kMaxAnswer) break;
        at = line + 2;
        if (n > answer.size() - at) n = answer.size() - at;
        body.append(answer, at, n);
        at += n + 2;
    }
    return header + "\r\n\r\n" + body;
}

bool ParseUpnpDescription(const std::string& answer, UpnpService* ip, UpnpService* ppp) {
    std::string text = JoinChunkedBody(answer);
    bool a = FindService(text, "WANIPConnection", ip);
    bool b = FindService(text, "WANPPPConnection", ppp);
    return a || b;
}

std::string BuildUpnpRequest(UpnpAction action, const UpnpService& service, const std::string& host,
                             uint16_t port, uint16_t externalPort, const char* protocol,
                             uint16_t internalPort, const char* internalClient, const char* description) {
    char body[2048];
    const char* name = kActions[action];
    if (action == UPNP_ADD)
        snprintf(body, sizeof body,
                 "%s\t<s:Body>\r\n\t\t<u:AddPortMapping "
                 "xmlns:u=\"%s\">\r\n\t\t\t<NewRemoteHost></NewRemoteHost>\r\n"
                 "\t\t\t<NewExternalPort>%d</NewExternalPort>\r\n\t\t\t<NewProtocol>%s</NewProtocol>\r\n"
                 "\t\t\t<NewInternalPort>%d</NewInternalPort>\r\n\t\t\t<NewInternalClient>%s</"
                 "NewInternalClient>\r\n"
                 "\t\t\t<NewEnabled>1</NewEnabled>\r\n"
                 "\t\t\t<NewPortMappingDescription>%s</NewPortMappingDescription>\r\n"
                 "\t\t\t<NewLeaseDuration>0</NewLeaseDuration>\r\n\t\t</u:AddPortMapping>\r\n\t</s:Body>\r\n"
                 "</s:Envelope>\r\n",
                 kEnvelope, service.type.c_str(), externalPort, protocol, internalPort, internalClient,
                 description);
    else
        snprintf(body, sizeof body,
                 "%s\t<s:Body>\r\n\t\t<u:%s xmlns:u=\"%s\">\r\n\t\t\t<NewRemoteHost></NewRemoteHost>\r\n"
                 "\t\t\t<NewExternalPort>%d</NewExternalPort>\r\n\t\t\t<NewProtocol>%s</NewProtocol>\r\n"
                 "\t\t\t</u:%s>\r\n\t</s:Body>\r\n</s:Envelope>\r\n",
                 kEnvelope, name, service.type.c_str(), externalPort, protocol, name);
    char header[1024];
    snprintf(header, sizeof header,
             "POST %s HTTP/1.1\r\nContent-Type: text/xml\r\nSOAPACTION: \"%s#%s\"\r\nContent-Length: %d\r\n"
             "Host: %s:%d\r\n\r\n",
             service.controlUrl.c_str(), service.type.c_str(), name, int(strlen(body)), host.c_str(), port);
    return std::string(header) + body;
}

CUpnpPortMapper::CUpnpPortMapper()
    : tcpSocket(kNoSocket), udpSocket(kNoSocket), gatewayPort(0), mappings(nullptr), gatewayHost(nullptr),
      descriptionPath(nullptr), ipServiceType(nullptr), ipControlUrl(nullptr), pppServiceType(nullptr),
      pppControlUrl(nullptr), searchAddress(0), searchPort(1900), answerWaitMs(5000), readWaitMs(3000) {
    NetParseIpv4("239.255.255.250", &searchAddress);
}

CUpnpPortMapper::~CUpnpPortMapper() {
    Close();
}

bool CUpnpPortMapper::Exchange(const std::string& request, std::string* answer) {
    uint32_t address;
    if (!gatewayHost || !NetResolveIpv4(gatewayHost, &address)) return false;
    tcpSocket = SocketOpenTcp();
    bool ok = SocketConnect(tcpSocket, address, gatewayPort, readWaitMs) &&
              SocketSendAll(tcpSocket, request.data(), request.size(), readWaitMs) == int(request.size());
    answer->clear();
    // The answer ends when the gateway closes, a wait runs out or a receive fails.
    char chunk[4096];
    while (ok && answer->size() < kMaxAnswer && SocketWaitReadable(tcpSocket, readWaitMs) == 1) {
        int n = SocketRecv(tcpSocket, chunk, std::min(sizeof chunk, kMaxAnswer - answer->size()));
        if (n <= 0) break;
        answer->append(chunk, size_t(n));
    }
    SocketClose(tcpSocket);
    tcpSocket = kNoSocket;
    return ok;
}

bool CUpnpPortMapper::Request(UpnpAction action, const char* type, const char* controlUrl,
                              uint16_t externalPort, const char* protocol, uint16_t internalPort,
                              const char* internalClient, const char* description) {
    if (!gatewayHost) return false;
    UpnpService service{type, controlUrl};
    std::string answer;
    return Exchange(BuildUpnpRequest(action, service, gatewayHost, gatewayPort, externalPort, protocol,
                                     internalPort, internalClient ? internalClient : "",
                                     description ? description : ""),
                    &answer) &&
           answer.find("HTTP/1.1 200 OK") != std::string::npos;
}

bool CUpnpPortMapper::Discover() {
    if (!mappings) mappings = new CList<tag_KLDUPNPPORTMAPPING>();
    if (!mappings) return false;
    if (udpSocket == kNoSocket) {
        udpSocket = SocketOpenUdp();
        if (udpSocket == kNoSocket) return false;
        // The first free port from 1024, within a bounded range; any port after that.
        bool bound = false;
        for (uint32_t port = 1024; port < 2048 && !bound; ++port)
            bound = SocketBind(udpSocket, kAnyAddress, uint16_t(port), false);
        if (!bound && !SocketBind(udpSocket, kAnyAddress, 0, false)) {
            SocketClose(udpSocket);
            udpSocket = kNoSocket;
            return false;
        }
    }
    std::vector<uint32_t> from = interfaces;
    if (from.empty()) {
        uint32_t found[16];
        from.assign(found, found + NetInterfaceAddresses(found, 16, false));
    }
    for (int round = 0; round < 5; ++round)
        for (uint32_t a : from) {
            SocketSetMulticastInterface(udpSocket, a);
            SocketSendTo(udpSocket, kSearch, sizeof kSearch - 1, searchAddress, searchPort);
        }
    bool result = false;
    if (SocketWaitReadable(udpSocket, answerWaitMs) == 1) {
        char buffer[4096];
        uint32_t source = 0;
        bool truncated;
        int n = SocketRecvFrom(udpSocket, buffer, sizeof buffer, &source, nullptr, &truncated);
        UpnpLocation location;
        uint32_t host;
        if (n < 0) {
            result = true; // an answer came but could not be read: no gateway known
        } else if (ParseSsdpAnswer(std::string(buffer, size_t(n)), &location) &&
                   NetParseIpv4(location.host.c_str(), &host) && host == source) {
            // Only the device that answered may name itself as the gateway.
            FreeText(gatewayHost);
            FreeText(descriptionPath);
            gatewayHost = CopyText(location.host);
            descriptionPath = CopyText(location.path);
            gatewayPort = location.port;
            std::string answer;
            UpnpService ip, ppp;
            result = Exchange("GET " + location.path + " HTTP/1.0\r\nHost: " + location.host + ":" +
                                  std::to_string(location.port) + "\r\n\r\n",
                              &answer) &&
                     ParseUpnpDescription(answer, &ip, &ppp);
            if (result) {
                if (!ip.type.empty()) {
                    ipServiceType = CopyText(ip.type);
                    ipControlUrl = CopyText(ip.controlUrl);
                }
                if (!ppp.type.empty()) {
                    pppServiceType = CopyText(ppp.type);
                    pppControlUrl = CopyText(ppp.controlUrl);
                }
            }
        }
    }
    SocketClose(udpSocket);
    udpSocket = kNoSocket;
    return result;
}

bool CUpnpPortMapper::AddPortMapping(uint16_t externalPort, uint16_t internalPort, const char* protocol,
                                     const char* internalClient, const char* description) {
    if (!protocol) return false;
    if (ipServiceType && !Request(UPNP_ADD, ipServiceType, ipControlUrl, externalPort, protocol, internalPort,
                                  internalClient, description))
        return false;
    if (pppServiceType && !Request(UPNP_ADD, pppServiceType, pppControlUrl, externalPort, protocol,
                                   internalPort, internalClient, description))
        return false;
    if (!mappings) mappings = new CList<tag_KLDUPNPPORTMAPPING>();
    tag_KLDUPNPPORTMAPPING m{externalPort, {}};
    snprintf(m.protocol, sizeof m.protocol, "%s", protocol);
    return mappings && mappings->SetAt(m, mappings->count);
}

bool CUpnpPortMapper::HasPortMapping(uint16_t externalPort, const char* protocol) {
    if (ipServiceType && !Request(UPNP_GET, ipServiceType, ipControlUrl, externalPort, protocol, 0, "", ""))
        return false;
    if (pppServiceType &&
        !Request(UPNP_GET, pppServiceType, pppControlUrl, externalPort, protocol, 0, "", ""))
        return false;
    return true;
}

void CUpnpPortMapper::Close() {
    if (mappings) {
        for (uint32_t i = 0; i < mappings->count; ++i) {
            const tag_KLDUPNPPORTMAPPING& m = mappings->items[i];
            if (ipServiceType &&
                !Request(UPNP_DELETE, ipServiceType, ipControlUrl, m.externalPort, m.protocol, 0, "", ""))
                continue;
            if (pppServiceType)
                Request(UPNP_DELETE, pppServiceType, pppControlUrl, m.externalPort, m.protocol, 0, "", "");
        }
        DestroyObject(mappings);
        mappings = nullptr;
    }
    SocketClose(tcpSocket);
    SocketClose(udpSocket);
    tcpSocket = udpSocket = kNoSocket;
    for (char** t :
         {&gatewayHost, &descriptionPath, &ipServiceType, &ipControlUrl, &pppServiceType, &pppControlUrl})
        FreeText(*t);
}
