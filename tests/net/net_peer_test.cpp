// The peer list: indexes in order of adding, lookups by name, address and index, and the count
// of running receivers.
#include "net/net_peer.h"

#include <gtest/gtest.h>

namespace {
// Two records share the name "alice" so the name lookup has a choice to make: it must return the
// one added first, at index 0, and not the one at index 2.
TEST(NetPeerList, RecordsTakeIndexesInOrderAndLookupsFindTheFirstMatch) {
    CNetPeerList list;
    CNetPeer* a = list.Add("alice", "127.0.0.2", 1);
    CNetPeer* b = list.Add("bob", "127.0.0.3", 0);
    CNetPeer* c = list.Add("alice", "127.0.0.4", 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(a->index, 0u);
    EXPECT_EQ(c->index, 2u);
    c->SetOwn(1);
    EXPECT_EQ(list.FindByName("alice"), a);
    EXPECT_EQ(list.FindByAddress("127.0.0.3"), b);
    EXPECT_EQ(list.FindByIndex(2), c);
    EXPECT_EQ(list.FindHost(), a);
    EXPECT_EQ(list.FindOwn(), c);
    EXPECT_EQ(list.FindByName("carol"), nullptr);
    EXPECT_EQ(list.FindByName(nullptr), nullptr);
    // A null name or a socket of -1 yields no record. These refusals also use up no index: after
    // 0, 1 and 2, the next successful add below gets 3.
    EXPECT_EQ(list.Add(nullptr, "1.2.3.4", 0), nullptr);
    EXPECT_EQ(list.AddConnected("x", "1.2.3.4", 0, -1), nullptr);

    list.Remove(a);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.FindByName("alice"), c);
    // Removing keeps the counter: the next record gets index 3.
    EXPECT_EQ(list.Add("dave", "127.0.0.5", 0)->index, 3u);
    // Unlike Remove, emptying the whole list restarts the numbering, so "eve" gets index 0.
    list.RemoveAll();
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.Add("eve", "127.0.0.6", 0)->index, 0u);
    list.RemoveAll();
}

TEST(NetPeerList, RunningReceiversCountOthersOnlyAndNeverDropBelowZero) {
    CNetPeerList list;
    EXPECT_EQ(list.CountRunningReceivers(), 0u);
    CNetPeer* own = list.Add("me", "127.0.0.1", 0);
    own->SetOwn(1);
    CNetPeer* a = list.Add("a", "127.0.0.2", 0);
    CNetPeer* b = list.Add("b", "127.0.0.3", 0);
    list.SetReceiverState(a, NET_THREAD_RUNNING);
    list.SetReceiverState(b, NET_THREAD_RUNNING);
    EXPECT_EQ(list.CountRunningReceivers(), 2u);
    // The stop request moves the two running receivers to NET_THREAD_STOP; the own record, whose
    // receiver was not started, stays at NET_THREAD_STOPPED.
    list.RequestStopAll();
    EXPECT_EQ(a->GetThreadState(), NET_THREAD_STOP);
    EXPECT_EQ(own->GetThreadState(), NET_THREAD_STOPPED);
    list.SetReceiverState(a, NET_THREAD_STOPPED);
    list.SetReceiverState(b, NET_THREAD_STOPPED);
    // Reported twice for b on purpose: two receivers ran and three stops arrive, and the count
    // must end at 0, not -1.
    list.SetReceiverState(b, NET_THREAD_STOPPED);
    EXPECT_EQ(list.runningReceivers, 0);
    list.RemoveAll();
}

TEST(NetPeerList, APinnedRecordOutlivesItsRemovalUntilLetGo) {
    CNetPeerList list;
    CNetPeer* a = list.Add("a", "127.0.0.2", 0);
    a->ready = 1;
    // The pin has to come before Remove: removal takes the record off the list and clears ready at
    // once, and only the pin keeps its memory valid for the name check below.
    CNetPeerList::Pin(a);
    list.Remove(a);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(a->ready, 0u);
    EXPECT_STREQ(a->name, "a"); // still readable by the holder
    CNetPeerList::Unpin(a);     // freed here (the sanitizer build sees a leak or a double free)
    list.RemoveAll();
}

TEST(NetPeer, AddressesMustBeDottedIpv4) {
    CNetPeer p;
    EXPECT_TRUE(p.SetAddress(14500, "10.1.2.3"));
    EXPECT_EQ(p.port, 14500);
    EXPECT_FALSE(p.SetAddress(1, "10.1.2"));
    EXPECT_FALSE(p.SetAddress(1, "host.example"));
    EXPECT_FALSE(p.SetAddress(1, nullptr));
    EXPECT_FALSE(p.SetSocket(-1));
    // No socket was ever accepted here, so sending zero bytes still succeeds with 0, while a
    // single byte fails with -1.
    EXPECT_EQ(p.SendStream(reinterpret_cast<const uint8_t*>("x"), 0, 10), 0);
    EXPECT_EQ(p.SendStream(reinterpret_cast<const uint8_t*>("x"), 1, 10), -1);
    p.Close();
}
} // namespace
