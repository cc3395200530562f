// Two testers on loopback, one at 127.0.0.1 and one at 127.0.0.2 on the same port: the client
// side times both TCP phases and both sides count the datagrams; bad headers, strangers'
// datagrams and a stop in the middle of a test are handled.
#include "net/line_tester.h"
#include "platform/formats/byte_order.h"
#include "platform/net/net_socket.h"
#include "platform/sys/sys.h"
#include "tests/support/net_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Gives each test a fresh pair of testers, both started with StartServer; RunClientTest then makes
// one of them the client.
class LineTesterTest : public ::testing::Test {
  protected:
    uint16_t port = 0;
    CLineTester server, client;
    void SetUp() override {
        port = PickNetPort();
        ASSERT_NE(port, 0);
        for (CLineTester* t : {&server, &client}) {
            t->pauseMs = 1;
            t->receiveTimeoutMs = 2000;
        }
        // Separate loopback addresses let both testers bind the same port on one machine.
        NetParseIpv4("127.0.0.1", &server.bindAddress);
        NetParseIpv4("127.0.0.2", &client.bindAddress);
        ASSERT_TRUE(server.StartServer(port));
        ASSERT_TRUE(client.StartServer(port));
    }
};

TEST_F(LineTesterTest, ALossFreeTestCountsAllButTheFirstDatagramEachWay) {
    uint32_t result[5] = {};
    ASSERT_TRUE(client.RunClientTest("127.0.0.1", 100, 5, result));
    // Sequence 0 is never counted: count - 1 each way.
    EXPECT_EQ(result[3], 4u);
    EXPECT_EQ(result[4], 4u);
    // Pauses of 1 ms here, 16 ms taken off per block: the times clamp at 0 rather than wrap.
    EXPECT_LT(result[0], 1000u);
    // The times are unsigned: 1 ms less 16 ms without the clamp would give 4294967281, which the
    // bound of 1000 catches.
    EXPECT_LT(result[1], 1000u);
    EXPECT_LT(result[2], 1000u);
    // The test records are gone on both sides.
    EXPECT_TRUE(WaitFor([&] {
        // The server may drop its record after the client has returned, so the count is polled,
        // each time under the lock.
        SysEnterCriticalSection(server.lock);
        bool empty = server.clients->count == 0;
        SysLeaveCriticalSection(server.lock);
        return empty;
    }));
    EXPECT_EQ(client.clients->count, 0u);
}

TEST_F(LineTesterTest, TheClientRefusesWhatTheServerWouldAndAnUnreachableServer) {
    uint32_t result[5] = {};
    // The size comes before the count here, the reverse of the header's order: 1401 is one byte
    // over the limit.
    EXPECT_FALSE(client.RunClientTest("127.0.0.1", 1401, 5, result));
    EXPECT_FALSE(client.RunClientTest("127.0.0.1", 100, 0, result));
    EXPECT_FALSE(client.RunClientTest(nullptr, 100, 5, result));
    EXPECT_FALSE(client.RunClientTest("127.0.0.1", 100, 5, nullptr));
    EXPECT_FALSE(client.RunClientTest("127.0.0.9", 100, 5, result));
}

TEST(LineTesterHeader, OnlyTheLobbysRangeOfCountsAndSizesIsAccepted) {
    struct Row {
        uint16_t count, size;
        bool ok;
    };
    // Pairs on and just past the limits: count 1 to 100, size 2 to 1400. Two bytes just hold a
    // sequence number.
    const Row rows[] = {{100, 1000, true}, {1, 2, true},      {100, 1400, true},
                        {0, 100, false},   {101, 100, false}, {5, 0, false},
                        {5, 1, false},     {5, 1401, false},  {0xFFFF, 0xFFFF, false}};
    for (const Row& r : rows) {
        uint8_t bytes[4];
        PutLe16(bytes, r.count);
        PutLe16(bytes + 2, r.size);
        uint16_t c = 0, s = 0;
        EXPECT_EQ(ParseLineTestHeader(bytes, 4, &c, &s), r.ok) << r.count << " x " << r.size;
        EXPECT_EQ(c, r.ok ? r.count : 0) << r.count << " x " << r.size;
    }
    uint16_t c, s;
    // The count 5 is whole, but the size lacks its high byte.
    EXPECT_FALSE(ParseLineTestHeader(reinterpret_cast<const uint8_t*>("\x05\x00\x64"), 3, &c, &s));
}

TEST(LineTesterCount, OnlyRisingSequenceNumbersCount) {
    tag_KLDNETWORKTESTCLIENT t{};
    // The last number starts at 0, so the leading 0 does not rise; the second 1 repeats, 2 comes
    // after 3, and 5 is below 0xFFFF, as there is no wrap-around.
    const uint16_t sequence[] = {0, 1, 1, 3, 2, 4, 0xFFFF, 5};
    for (uint16_t n : sequence) {
        uint8_t d[2];
        PutLe16(d, n);
        CountLineTestDatagram(&t, d, 2);
    }
    CountLineTestDatagram(&t, reinterpret_cast<const uint8_t*>("\x09"), 1); // too short
    EXPECT_EQ(t.counted, 4u);                                               // 1, 3, 4, 0xFFFF
    EXPECT_EQ(t.lastSequence, 0xFFFF);
}

TEST_F(LineTesterTest, BadHeadersEndTheTestAndStrangersDatagramsAreIgnored) {
    // Little-endian count, then size: 0 x 100, 5 x 1 and 65535 x 65535. The explicit length 4
    // keeps the zero bytes, at which a plain C string would end.
    const std::string headers[] = {std::string("\x00\x00\x64\x00", 4), std::string("\x05\x00\x01\x00", 4),
                                   std::string("\xFF\xFF\xFF\xFF", 4)};
    for (const std::string& h : headers) {
        RawNetPeer peer;
        ASSERT_TRUE(peer.Connect("127.0.0.5", "127.0.0.1", port));
        ASSERT_TRUE(peer.SendBytes(h));
        EXPECT_TRUE(peer.Closed());
    }
    // A stranger's datagrams during a real test change nothing.
    uint32_t stranger, to;
    NetParseIpv4("127.0.0.6", &stranger);
    NetParseIpv4("127.0.0.2", &to);
    int u = SocketOpenUdp();
    ASSERT_TRUE(SocketBind(u, stranger, 0, false));
    for (int i = 0; i < 20; ++i)
        SocketSendTo(u, "\x10\x00", 2, to, port);
    uint32_t result[5] = {};
    ASSERT_TRUE(client.RunClientTest("127.0.0.1", 50, 3, result));
    EXPECT_EQ(result[3], 2u);
    SocketClose(u);
}

TEST_F(LineTesterTest, StoppingTheServerDuringATestEndsItAndFailsTheClient) {
    server.pauseMs = 200; // the server dawdles over its blocks
    struct Run {
        CLineTester* tester;
        bool ok;
        uint32_t result[5];
    } run{&client, true, {}};
    SysThread* runner = SysStartThread(
        [](void* arg) {
            Run* r = static_cast<Run*>(arg);
            r->ok = r->tester->RunClientTest("127.0.0.1", 100, 20, r->result);
        },
        &run);
    // The stop falls in mid-test only once the server holds a record, so one is awaited first.
    ASSERT_TRUE(WaitFor([&] {
        SysEnterCriticalSection(server.lock);
        bool busy = server.clients->count != 0;
        SysLeaveCriticalSection(server.lock);
        return busy;
    }));
    EXPECT_EQ(server.StopServer(), 1);
    // The runner writes into run, so its fields are read only after the thread has ended. ok began
    // as true, so false must come from RunClientTest.
    SysJoinThread(runner);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.result[3], 0u);
}
} // namespace
