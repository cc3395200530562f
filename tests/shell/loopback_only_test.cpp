// The game's start-up with the sample settings and its lobby road send nothing beyond this
// machine. The test runs itself again inside a user and network namespace it makes: there
// the only way out of loopback is a trap interface (a veth pair with the default route), and
// every frame that reaches it is counted. In the namespace the lobby server and the UPnP test
// gateway run on loopback; the sample settings keep UPnP on, and the game's search is pointed
// at the gateway. Where namespaces cannot be made, the test skips and says so.
#include "lobby_server_process.h"
#include "tests/support/net_window_steps.h"
#include "tests/support/upnp_gateway.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {
const char kInside[] = "QZV_LOOPBACK_TEST_INSIDE";
const char kTrap[] = "qzvtrap0";
const char kTrapPeer[] = "qzvtrap1";
const char kTrapGateway[] = "10.231.0.2";
enum : int { NO_NAMESPACE = 77, NO_TRAP = 78, NO_EXEC = 79 };

bool WriteText(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return ok;
}

std::string Listed(const std::set<std::string>& items) {
    std::string text;
    for (const std::string& i : items)
        text += (text.empty() ? "" : ", ") + i;
    return text.empty() ? "none" : text;
}

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// In the forked child: the namespaces, the map of this user to root in them, loopback up and
// the trap as the default route; then the test again, inside. Exits with a code the parent
// reads when a step cannot be made.
[[noreturn]] void EnterNamespaceAndRunAgain(const std::string& filter) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(NO_NAMESPACE);
    if (!WriteText("/proc/self/setgroups", "deny") ||
        !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        _exit(NO_NAMESPACE);
    const std::string ip = access("/usr/sbin/ip", X_OK) == 0 ? "/usr/sbin/ip" : "/sbin/ip";
    const std::string trap = kTrap, peer = kTrapPeer;
    if (!Run(ip + " link set lo up") || !Run(ip + " link add " + trap + " type veth peer name " + peer) ||
        !Run(ip + " addr add 10.231.0.1/24 dev " + trap) || !Run(ip + " link set " + trap + " up") ||
        !Run(ip + " link set " + peer + " up") ||
        !Run(ip + " route add default via " + kTrapGateway + " dev " + trap))
        _exit(NO_TRAP);
    // The trap's own IPv6 chatter (router solicitations) is not the game's.
    for (const std::string& name : {trap, peer})
        WriteText(("/proc/sys/net/ipv6/conf/" + name + "/disable_ipv6").c_str(), "1");
    setenv(kInside, "1", 1);
    const std::string filterArgument = "--gtest_filter=" + filter;
    char* argv[] = {const_cast<char*>("qzv_test_shell"), const_cast<char*>(filterArgument.c_str()), nullptr};
    execv("/proc/self/exe", argv);
    _exit(NO_EXEC);
}

// Every frame leaving by the trap interface.
struct Trap {
    int socket = -1;
    ~Trap() {
        if (socket >= 0) close(socket);
    }
    bool Open() {
        socket = ::socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK, htons(ETH_P_ALL));
        sockaddr_ll at{};
        at.sll_family = AF_PACKET;
        at.sll_protocol = htons(ETH_P_ALL);
        at.sll_ifindex = int(if_nametoindex(kTrap));
        return socket >= 0 && at.sll_ifindex > 0 &&
               bind(socket, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    }
    // What went out since the last call: one line per frame, its kind and, for IPv4, where to.
    std::vector<std::string> Take() {
        std::vector<std::string> frames;
        uint8_t buffer[2048];
        for (;;) {
            sockaddr_ll from{};
            socklen_t size = sizeof from;
            ssize_t n = recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 0) break;
            if (from.sll_pkttype != PACKET_OUTGOING || n < 14) continue;
            const uint16_t type = uint16_t(buffer[12] << 8 | buffer[13]);
            char line[96];
            if (type == ETH_P_IP && n >= 34) {
                char to[INET_ADDRSTRLEN];
                inet_ntop(AF_INET, buffer + 30, to, sizeof to);
                snprintf(line, sizeof line, "IPv4 protocol %u to %s, %zd bytes", buffer[23], to, n);
            } else {
                snprintf(line, sizeof line, "ethernet type %04x, %zd bytes", type, n);
            }
            frames.push_back(line);
        }
        return frames;
    }
};

// One datagram to a multicast group, as a search for a gateway would go: the trap must see it.
bool SendProbe() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    inet_pton(AF_INET, "239.255.255.250", &to.sin_addr);
    bool sent = s >= 0 && sendto(s, "probe", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == 5;
    if (s >= 0) close(s);
    return sent;
}

class WindowedLoopbackOnly : public ::testing::Test {
  protected:
    WindowedGame g;

    // Inside the namespace: the whole road with the trap open.
    void RunInside() {
        Trap trap;
        ASSERT_TRUE(trap.Open()) << "the trap interface cannot be read: " << strerror(errno);
        ASSERT_TRUE(SendProbe());
        ASSERT_TRUE(WaitUntilTrapped(&trap)) << "the trap does not see what leaves by it";

        ASSERT_TRUE(XDisplayToolsInstalled()) << "Xvfb, xdotool, xwd or xwininfo missing";
        ASSERT_TRUE(g.Prepare()) << g.Failure();
        ASSERT_TRUE(UseMarkedTextures(g.folder, {{"Texture\\Battle\\Select_07.dds", kNetSheetColour}}));
        UpnpTestGateway gateway;
        ASSERT_TRUE(gateway.Start());
        LobbyServerProcess server;
        ASSERT_TRUE(server.Start(g.folder.File("lobby.db")));

        // The sample settings as the game writes them on its first start: UPnP on.
        ASSERT_TRUE(EnterLobby(&g, {"QZV_LOBBY_SERVER=127.0.0.1:" + std::to_string(server.port),
                                    "QZV_UPNP_SEARCH=127.0.0.1:" + std::to_string(gateway.ssdpPort)}))
            << g.Failure();

        // The lobby maps the battle port and the lobby port, TCP and UDP, on the test gateway.
        std::set<std::string> mapped;
        for (uint16_t port : {uint16_t(14500), server.port})
            for (const char* protocol : {"TCP", "UDP"})
                mapped.insert("IP " + std::to_string(port) + " " + protocol);
        EXPECT_TRUE(g.WaitFor("the ports mapped on the gateway",
                              [&](const std::string&) { return gateway.Mapped() == mapped; }))
            << "the ports were not mapped: " << Listed(gateway.Mapped()) << "; the gateway was asked "
            << gateway.Requests().size() << " times";
        ASSERT_TRUE(LogInToLobby(&g, "carol", "pw3")) << g.Failure();
        EXPECT_TRUE(g.WaitInput("scene=net state=lobby lobby=main !msg"))
            << "the main lobby never showed: " << g.Failure();

        EXPECT_EQ(g.Quit(), 0) << g.Failure();
        EXPECT_TRUE(gateway.Mapped().empty()) << "the mappings were left on the gateway";
        EXPECT_EQ(server.Stop(), 0);

        const std::vector<std::string> out = trap.Take();
        std::string list;
        for (const std::string& line : out)
            list += "  " + line + "\n";
        EXPECT_TRUE(out.empty()) << "the game sent beyond loopback:\n" << list;
    }
    bool WaitUntilTrapped(Trap* trap) {
        for (int i = 0; i < 100; ++i) {
            if (!trap->Take().empty()) return true;
            usleep(20 * 1000);
        }
        return false;
    }
};
} // namespace

TEST_F(WindowedLoopbackOnly, TheSampleStartUpAndTheLobbyRoadSendNothingBeyondLoopback) {
    if (getenv(kInside)) {
        RunInside();
        return;
    }
    if (!XDisplayToolsInstalled())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or xwininfo missing: run scripts/setup.sh";
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(self->test_suite_name()) + "." + self->name();
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) EnterNamespaceAndRunAgain(filter);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the run inside the namespace ended by signal " << WTERMSIG(status);
    const int code = WEXITSTATUS(status);
    if (code == NO_NAMESPACE)
        GTEST_SKIP() << "no user and network namespace can be made here (unshare refused): the check that "
                        "nothing leaves loopback did not run";
    if (code == NO_TRAP)
        GTEST_SKIP()
            << "the namespace's trap interface (a veth pair, with ip) cannot be made here: the check "
               "that nothing leaves loopback did not run";
    EXPECT_EQ(code, 0) << "the run inside the namespace failed (its output is above)";
}
