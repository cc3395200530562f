/*
 * Plays a home router on two loopback sockets served by one thread. Start binds both to free ports
 * and launches Serve, which alternates between UDP searches and single TCP connections until Stop
 * raises the flag. A search answer points to the HTTP port, where Answer returns the description
 * or carries out a mapping request. The request log and the set of mappings are shared with the
 * test's thread and guarded by the mutex.
 */
#include "tests/support/upnp_gateway.h"

#include "platform/net/net_socket.h"
#include "platform/sys/sys.h"

#include <cstdlib>

namespace {
const char kDevice[] =
    "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\r\n"
    "<device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>\r\n"
    "<friendlyName>Home Router</friendlyName><deviceList><device>\r\n"
    "<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType><serviceList>\r\n";

std::string Service(const char* name, const char* control) {
    return std::string("<service>\r\n<serviceType>urn:schemas-upnp-org:service:") + name +
           ":1</serviceType>\r\n<serviceId>urn:upnp-org:serviceId:" + name + "1</serviceId>\r\n<controlURL>" +
           control +
           "</controlURL>\r\n<eventSubURL>/evt</eventSubURL>\r\n<SCPDURL>/scpd.xml</SCPDURL>\r\n</"
           "service>\r\n";
}

// Chunks of 7 bytes, so that tags are cut across chunk boundaries.
std::string Chunked(const std::string& body) {
    std::string out;
    // A body of 16 bytes goes out as chunks of 7, 7 and 2, followed by the zero-length chunk that
    // ends it.
    for (size_t at = 0; at < body.size(); at += 7) {
        std::string part = body.substr(at, 7);
        char size[16];
        snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

std::string Value(const std::string& text, const std::string& tag) {
    size_t a = text.find("<" + tag + ">");
    size_t b = text.find("</" + tag + ">");
    // The start skips the tag name and its two brackets. For <NewProtocol>TCP</NewProtocol> a is 0
    // and b is 16, so the text begins at 13 and has 16 - 0 - 11 - 2 = 3 characters. A missing tag
    // gives an empty string.
    return a == std::string::npos || b == std::string::npos
               ? ""
               : text.substr(a + tag.size() + 2, b - a - tag.size() - 2);
}

void Serve(void* arg) {
    UpnpTestGateway* g = static_cast<UpnpTestGateway*>(arg);
    for (;;) {
        {
            // The flag is checked once per round under the mutex; the short socket waits below
            // bring the loop back here even when nothing arrives.
            std::lock_guard<std::mutex> lock(g->mutex);
            if (g->stop) return;
        }
        char buffer[4096];
        // Every search waiting is read before the next connection.
        while (SocketWaitReadable(g->udp, 5) == 1) {
            uint32_t from;
            uint16_t port;
            bool truncated;
            int n = SocketRecvFrom(g->udp, buffer, sizeof buffer, &from, &port, &truncated);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(g->mutex);
                g->requests.emplace_back(buffer, size_t(n));
            }
            // Any datagram with content is answered, whatever it searches for; with answerSearch
            // off it is still recorded.
            if (n > 0 && g->answerSearch) {
                std::string answer =
                    "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: "
                    "urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\nUSN: uuid:1234::urn:"
                    "schemas-upnp-org:device:InternetGatewayDevice:1\r\nEXT:\r\nSERVER: Linux UPnP/1.0\r\n" +
                    g->locationHeader + " http://127.0.0.1:" + std::to_string(g->httpPort) +
                    "/rootDesc.xml\r\n\r\n";
                SocketSendTo(g->udp, answer.data(), answer.size(), from, port);
            }
        }
        // Without a connection within the wait, the loop goes back to the stop flag and the
        // searches.
        if (SocketWaitReadable(g->tcp, 5) != 1) continue;
        int c = SocketAccept(g->tcp, nullptr, nullptr);
        if (c < 0) continue;
        std::string request;
        // Headers, then a body of Content-Length bytes.
        while (SocketWaitReadable(c, 1000) == 1) {
            int n = SocketRecv(c, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
            size_t end = request.find("\r\n\r\n");
            // The blank line may arrive split over two reads, so the whole request collected so
            // far is searched each time.
            if (end == std::string::npos) continue;
            size_t length = request.find("Content-Length: ");
            // 16 is the length of "Content-Length: " with its space. A request without that
            // header, such as a GET, counts as having no body and is complete at the blank line.
            size_t want = length == std::string::npos ? 0 : size_t(atoi(request.c_str() + length + 16));
            if (request.size() >= end + 4 + want) break;
        }
        std::string answer = g->Answer(request);
        SocketSendAll(c, answer.data(), answer.size(), 1000);
        SocketClose(c);
    }
}
} // namespace

std::string UpnpTestGateway::Answer(const std::string& request) {
    // Held for the whole answer, so the test never sees a request logged with its mapping change
    // half done.
    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(request);
    if (request.rfind("GET ", 0) == 0) {
        std::string body = kDevice;
        if (ipService) body += Service("WANIPConnection", "/ctl/IPConn");
        if (pppService) body += Service("WANPPPConnection", "/ctl/PPPConn");
        body += "</serviceList></device></deviceList></device>\r\n</root>\r\n";
        if (chunked)
            return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n" +
                   Chunked(body);
        return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    }
    // The control path tells the services apart; every POST not sent to the PPP path counts as IP.
    std::string service = request.find("POST /ctl/PPPConn") == 0 ? "PPP" : "IP";
    // Builds the same form as the entries of mapped, such as "IP 14500 TCP", so adding, deleting
    // and looking up agree on one key.
    std::string key = service + " " + Value(request, "NewExternalPort") + " " + Value(request, "NewProtocol");
    bool ok = true;
    if (request.find("#AddPortMapping\"") != std::string::npos) {
        // Adding a mapping that already exists succeeds too and leaves the set unchanged.
        ok = !refuseAdd.count(service);
        if (ok) mapped.insert(key);
    } else if (request.find("#DeletePortMapping\"") != std::string::npos) {
        // Deleting succeeds only if the mapping was there; a refused service skips the erase, so
        // its mapping stays.
        ok = !refuseDelete.count(service) && mapped.erase(key) == 1;
    } else {
        // Any other action is treated as a query and succeeds only for an existing mapping.
        ok = mapped.count(key) == 1;
    }
    const std::string body = ok ? "<s:Envelope><s:Body></s:Body></s:Envelope>"
                                : "<s:Envelope><s:Body><s:Fault><detail><UPnPError><errorCode>714</errorCode>"
                                  "</UPnPError></detail></s:Fault></s:Body></s:Envelope>";
    return std::string(ok ? "HTTP/1.1 200 OK" : "HTTP/1.1 500 Internal Server Error") +
           "\r\nCONTENT-TYPE: text/xml; charset=\"utf-8\"\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

bool UpnpTestGateway::Start() {
    uint32_t loopback;
    NetParseIpv4("127.0.0.1", &loopback);
    udp = SocketOpenUdp();
    tcp = SocketOpenTcp();
    // Port 0 lets the system pick a free port, so gateways of parallel test runs do not collide.
    if (!SocketBind(udp, loopback, 0, false) || !SocketBind(tcp, loopback, 0, false) || !SocketListen(tcp))
        return false;
    SocketLocalAddress(udp, nullptr, &ssdpPort);
    SocketLocalAddress(tcp, nullptr, &httpPort);
    // Started last, because the thread uses both sockets and puts httpPort into its search
    // answers.
    thread = SysStartThread(Serve, this);
    return thread != nullptr;
}

void UpnpTestGateway::Stop() {
    if (thread) {
        {
            // The lock is released before the join; Serve needs the mutex to see the flag, and
            // holding it here would block both threads.
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        SysJoinThread(thread);
        thread = nullptr;
    }
    // Closed after the join, when the serving thread can no longer be using them.
    SocketClose(udp);
    SocketClose(tcp);
    udp = tcp = -1;
}

std::vector<std::string> UpnpTestGateway::Requests() {
    // Returns a copy made under the lock, which the caller can examine while the thread keeps
    // adding requests.
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

std::set<std::string> UpnpTestGateway::Mapped() {
    std::lock_guard<std::mutex> lock(mutex);
    return mapped;
}
