// The port mapper against a gateway on loopback: discovery of one or both connection services,
// mappings added, checked and removed on each, refusals, silence, and the texts a router sends
// parsed the way routers write them.
#include "net/upnp_port_mapper.h"
#include "platform/net/net_socket.h"
#include "tests/support/upnp_gateway.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
// Points the mapper at the test gateway and must run before Discover. The search goes to loopback
// on the gateway's own port, although its text still names the multicast address, and loopback is
// the one interface listed.
void Aim(CUpnpPortMapper* m, const UpnpTestGateway& g) {
    NetParseIpv4("127.0.0.1", &m->searchAddress);
    m->searchPort = g.ssdpPort;
    uint32_t loopback;
    NetParseIpv4("127.0.0.1", &loopback);
    m->interfaces = {loopback};
    m->answerWaitMs = 2000;
    m->readWaitMs = 2000;
}

// Counts the requests that contain the part, not its occurrences: a request holding it twice
// counts once.
size_t CountWith(const std::vector<std::string>& requests, const std::string& part) {
    size_t n = 0;
    for (const std::string& r : requests)
        n += r.find(part) != std::string::npos;
    return n;
}

TEST(UpnpPortMapper, MapsChecksAndRemovesOnTheServicesTheGatewayOffers) {
    struct Row {
        const char* name;
        bool ip, ppp, chunked;
        const char* header;
    };
    // The three spellings of the header show that its name is matched in any case.
    const Row rows[] = {
        {"IP only", true, false, false, "LOCATION:"},
        {"PPP only", false, true, false, "Location:"},
        {"both, chunked description", true, true, true, "location:"},
    };
    for (const Row& r : rows) {
        UpnpTestGateway g;
        g.ipService = r.ip;
        g.pppService = r.ppp;
        g.chunked = r.chunked;
        g.locationHeader = r.header;
        ASSERT_TRUE(g.Start()) << r.name;
        CUpnpPortMapper m;
        Aim(&m, g);
        ASSERT_TRUE(m.Discover()) << r.name;
        // The type pointer of a service that the description does not offer stays null, and this
        // is how the mapper's state tells which services were found.
        EXPECT_EQ(m.ipServiceType != nullptr, r.ip) << r.name;
        EXPECT_EQ(m.pppServiceType != nullptr, r.ppp) << r.name;
        EXPECT_STREQ(m.gatewayHost, "127.0.0.1");
        EXPECT_STREQ(m.descriptionPath, "/rootDesc.xml");
        // The same question is asked before and after the adds, so the later true comes from the
        // gateway's answer and not from a fixed result.
        EXPECT_FALSE(m.HasPortMapping(14500, "TCP")) << r.name;
        ASSERT_TRUE(m.AddPortMapping(14500, 14500, "TCP", "192.168.1.20", "QZV14500TCP")) << r.name;
        ASSERT_TRUE(m.AddPortMapping(14500, 14500, "UDP", "192.168.1.20", "QZV14500UDP")) << r.name;
        EXPECT_TRUE(m.HasPortMapping(14500, "TCP")) << r.name;
        // One entry for each offered service and protocol: two with a single service, four with
        // both, such as "PPP 14500 UDP".
        std::set<std::string> expected;
        for (const char* s : {"IP", "PPP"})
            if ((std::string(s) == "IP" && r.ip) || (std::string(s) == "PPP" && r.ppp))
                for (const char* p : {"TCP", "UDP"})
                    expected.insert(std::string(s) + " 14500 " + p);
        EXPECT_EQ(g.Mapped(), expected) << r.name;
        // Each service got each request once.
        auto requests = g.Requests();
        // The bools add up as 0 or 1, so the two adds make 2 requests with one service and 4 with
        // both. The closing quote ties the match to the end of the SOAPACTION value.
        EXPECT_EQ(CountWith(requests, "#AddPortMapping\""), 2u * (r.ip + r.ppp)) << r.name;
        // Close deletes from the gateway what the adds had recorded, then lets go of the list
        // itself.
        m.Close();
        EXPECT_TRUE(g.Mapped().empty()) << r.name;
        EXPECT_EQ(m.mappings, nullptr);
    }
}

TEST(UpnpPortMapper, RequestsCarryTheExactTextsAndLengths) {
    UpnpTestGateway g;
    ASSERT_TRUE(g.Start());
    CUpnpPortMapper m;
    Aim(&m, g);
    ASSERT_TRUE(m.Discover());
    ASSERT_TRUE(m.AddPortMapping(15100, 15100, "TCP", "10.0.0.2", "QZV15100TCP"));
    auto requests = g.Requests();
    // An assertion and not an expectation, because the first and last elements are read below.
    ASSERT_GE(requests.size(), 7u);
    // Five searches, one description request, one SOAP request.
    EXPECT_EQ(requests[0],
              "M-SEARCH * HTTP/1.1\r\nMX: 3\r\nHost: 239.255.255.250:1900\r\nMan: \"ssdp:discover\"\r\n"
              "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n\r\n");
    EXPECT_EQ(CountWith(requests, "M-SEARCH"), 5u);
    std::string get =
        "GET /rootDesc.xml HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(g.httpPort) + "\r\n\r\n";
    EXPECT_EQ(CountWith(requests, get), 1u);
    // The add is the last thing the mapper did, so its request is at the back. The body starts 4
    // bytes after the split, past the blank line.
    const std::string& post = requests.back();
    size_t split = post.find("\r\n\r\n");
    ASSERT_NE(split, std::string::npos);
    std::string body = post.substr(split + 4);
    // The expected length is computed from the body that arrived, so a header that disagrees with
    // the bytes sent fails here. The control path and the port come from the description and the
    // search answer.
    EXPECT_NE(
        post.find("POST /ctl/IPConn HTTP/1.1\r\nContent-Type: text/xml\r\nSOAPACTION: "
                  "\"urn:schemas-upnp-org:service:WANIPConnection:1#AddPortMapping\"\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\nHost: 127.0.0.1:" + std::to_string(g.httpPort) +
                  "\r\n\r\n"),
        std::string::npos);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(body.rfind("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                         "s:encordingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n\t<s:Body>\r\n",
                         0),
              0u);
    EXPECT_NE(
        body.find(
            "\t\t\t<NewInternalClient>10.0.0.2</NewInternalClient>\r\n\t\t\t<NewEnabled>1</NewEnabled>"),
        std::string::npos);
    EXPECT_NE(body.find("<NewLeaseDuration>0</NewLeaseDuration>"), std::string::npos);
}

TEST(UpnpPortMapper, RefusalsAndSilence) {
    {
        // A refused add on the IP service: false at once, the PPP service not asked, nothing kept.
        UpnpTestGateway g;
        g.pppService = true;
        g.refuseAdd = {"IP"};
        ASSERT_TRUE(g.Start());
        CUpnpPortMapper m;
        Aim(&m, g);
        ASSERT_TRUE(m.Discover());
        EXPECT_FALSE(m.AddPortMapping(14500, 14500, "TCP", "10.0.0.2", "d"));
        // The text names both service and action, so the description request cannot count. The IP
        // service is asked first, and its refusal ends the call before PPP.
        EXPECT_EQ(CountWith(g.Requests(), "WANPPPConnection:1#AddPortMapping"), 0u);
        // The list exists but is empty: an add is recorded only when it was not refused, so Close
        // would have nothing to delete here.
        EXPECT_TRUE(m.mappings->count == 0);
    }
    {
        // A failed delete on the IP service leaves the PPP copy in place.
        UpnpTestGateway g;
        g.pppService = true;
        g.refuseDelete = {"IP"};
        ASSERT_TRUE(g.Start());
        CUpnpPortMapper m;
        Aim(&m, g);
        ASSERT_TRUE(m.Discover());
        ASSERT_TRUE(m.AddPortMapping(14500, 14500, "UDP", "10.0.0.2", "d"));
        // Both adds had succeeded. Close asks the IP service first and, when that fails, does not
        // go on to PPP, so both entries remain.
        m.Close();
        EXPECT_EQ(g.Mapped(), (std::set<std::string>{"IP 14500 UDP", "PPP 14500 UDP"}));
    }
    {
        // No answer to the search: false; requests afterwards do nothing but record.
        UpnpTestGateway g;
        g.answerSearch = false;
        ASSERT_TRUE(g.Start());
        CUpnpPortMapper m;
        Aim(&m, g);
        // Must come after Aim, which sets 2000; the silent gateway would otherwise hold the test
        // for the longer wait.
        m.answerWaitMs = 100;
        EXPECT_FALSE(m.Discover());
        EXPECT_EQ(m.udpSocket, -1);
        // With no service found there is nobody to ask and so nobody to refuse. True from these
        // two calls therefore means only that no service said no, not that a mapping exists.
        EXPECT_TRUE(m.AddPortMapping(1, 1, "TCP", "10.0.0.2", "d"));
        EXPECT_TRUE(m.HasPortMapping(1, "TCP"));
    }
    {
        // A gateway with neither service fails the description.
        UpnpTestGateway g;
        g.ipService = false;
        ASSERT_TRUE(g.Start());
        CUpnpPortMapper m;
        Aim(&m, g);
        // This search is answered, unlike the one above, so the failure comes from the description
        // step.
        EXPECT_FALSE(m.Discover());
    }
}

TEST(UpnpPortMapper, SsdpAnswersAreReadAsRoutersWriteThem) {
    struct Row {
        const char* name;
        std::string answer;
        bool ok;
        const char* host;
        uint16_t port;
        const char* path;
    };
    // An answer needs an explicit port that fits 16 bits, a path without a blank, and a line end
    // after the address. Without that end the path may have been cut short, so "/x" is not
    // accepted.
    const Row rows[] = {
        {"upper case", "HTTP/1.1 200 OK\r\nLOCATION: http://192.168.1.1:5000/rootDesc.xml\r\n\r\n", true,
         "192.168.1.1", 5000, "/rootDesc.xml"},
        {"mixed case, no space", "HTTP/1.1 200 OK\r\nlocation:http://10.0.0.138:80/IGD.xml\r\nST: x\r\n\r\n",
         true, "10.0.0.138", 80, "/IGD.xml"},
        {"no port", "HTTP/1.1 200 OK\r\nLocation: http://192.168.1.1/desc.xml\r\n\r\n", false, "", 0, ""},
        {"no location", "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\n\r\n", false, "", 0, ""},
        {"no line end", "HTTP/1.1 200 OK\r\nLocation: http://1.2.3.4:80/x", false, "", 0, ""},
        {"port past 65535", "Location: http://1.2.3.4:99999/x\r\n", false, "", 0, ""},
        {"a path with a line break in a header", "Location: http://1.2.3.4:80/a b\r\n", false, "", 0, ""},
    };
    for (const Row& r : rows) {
        UpnpLocation l;
        EXPECT_EQ(ParseSsdpAnswer(r.answer, &l), r.ok) << r.name;
        // What a failed parse leaves in the location is not checked, so callers should not rely on
        // it.
        if (!r.ok) continue;
        EXPECT_EQ(l.host, r.host) << r.name;
        EXPECT_EQ(l.port, r.port) << r.name;
        EXPECT_EQ(l.path, r.path) << r.name;
    }
}

TEST(UpnpPortMapper, DescriptionsAreSearchedCaseSensitivelyForTheServiceAndSafelyForItsTexts) {
    // The upper-case tag is deliberate: tag names match in any case, while the service type inside
    // must match exactly.
    const std::string ip = "<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
                           "<CONTROLURL>/ctl/IP</CONTROLURL>";
    struct Row {
        const char* name;
        std::string body;
        bool ok;
    };
    // These texts are later placed in a request: the control URL in the POST line, the type inside
    // the quoted SOAPACTION value. A line break would begin a new header and a quote would end the
    // value early, so either one fails the whole description.
    const Row rows[] = {
        {"as routers write it", ip, true},
        {"service type in other case",
         "<serviceType>urn:schemas-upnp-org:service:wanipconnection:1</serviceType>"
         "<controlURL>/c</controlURL>",
         false},
        {"no control URL", "<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>",
         false},
        {"a control URL that would split the request",
         "<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType><controlURL>/c\r\nX: "
         "y</controlURL>",
         false},
        {"a quote in the service type",
         "<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1\"</serviceType><controlURL>/c</"
         "controlURL>",
         false},
    };
    for (const Row& r : rows) {
        UpnpService a, b;
        EXPECT_EQ(ParseUpnpDescription("HTTP/1.1 200 OK\r\n\r\n" + r.body, &a, &b), r.ok) << r.name;
    }
    // Fresh outputs, as the loop's are gone. The first takes the IP service and the second the PPP
    // service, which stays empty when the description has none; one of the two is enough for
    // success.
    UpnpService a, b;
    ASSERT_TRUE(ParseUpnpDescription("HTTP/1.1 200 OK\r\n\r\n" + ip, &a, &b));
    EXPECT_EQ(a.type, "urn:schemas-upnp-org:service:WANIPConnection:1");
    EXPECT_EQ(a.controlUrl, "/ctl/IP");
    EXPECT_TRUE(b.type.empty());
}
} // namespace
