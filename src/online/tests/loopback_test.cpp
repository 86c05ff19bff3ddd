// A host and its clients as separate processes on this machine, talking straight over loopback
// or through a link that drops 10% of the datagrams each way and delays them 30 ms ± 10 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "peer_process.hpp"
#include "udp_proxy.hpp"

namespace {

using namespace online_test;

enum class Link { Direct, Lossy };

// The port a "host" reply names ("host 1 PORT ...").
uint16_t hosted_port(const std::string& reply) {
    std::istringstream in(reply);
    std::string word;
    int ok = 0;
    unsigned port = 0;
    in >> word >> ok >> port;
    return ok == 1 ? uint16_t(port) : 0;
}

// The recv kinds of a peer's events, in order.
std::vector<int> received_kinds(const PeerProcess& peer) {
    std::vector<int> kinds;
    for (const std::string& line : peer.events()) {
        if (line.rfind("recv ", 0) == 0) kinds.push_back(std::stoi(line.substr(5)));
    }
    return kinds;
}

class LoopbackLobby : public ::testing::TestWithParam<Link> {
protected:
    // A lobby hosted by "Host" for `max_players`.
    void open_lobby(int max_players) {
        host_.ask("name Host", "ok");
        port_ = hosted_port(host_.ask("host 0 " + std::to_string(max_players), "host "));
        ASSERT_NE(port_, 0);
        if (GetParam() == Link::Lossy) proxy_ = std::make_unique<UdpProxy>(port_, loss, 30ms, 10ms, 4801);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(proxy_ ? proxy_->port() : port_); }
    // Leaving sends one disconnect that nothing acknowledges: over the lossy link, the test stops
    // the losses while a machine leaves, so that the other side hears of it now rather than by
    // ENet's time-out, and starts them again once the departure is seen.
    void lossless(bool on) {
        if (proxy_) proxy_->set_loss(on ? 0.0 : loss);
    }
    static constexpr double loss = 0.10;

    // A new client named `name` that joined; its slot is checked by the caller.
    std::unique_ptr<PeerProcess> joined_client(const std::string& name) {
        auto client = std::make_unique<PeerProcess>(std::vector<std::string>{"peer"});
        client->ask("name " + name, "ok");
        EXPECT_EQ(client->ask("join " + address(), "join "), "join 1 ");
        EXPECT_NE(client->wait_event("recv 4", patience), "") << name << " got no roster";
        return client;
    }

    // `peer`'s roster line once it satisfies `done` (the host has no event for its own roster).
    std::string roster_when(PeerProcess& peer, const std::function<bool(const std::string&)>& done) {
        return peer.ask_until("roster", "roster", done, patience);
    }

    PeerProcess host_{{"peer"}};
    uint16_t port_ = 0;
    std::unique_ptr<UdpProxy> proxy_;
};

TEST_P(LoopbackLobby, ClientsJoinInOrderTakeTheLowestFreeSlotAndSeeEachOthersUpdates) {
    open_lobby(8);
    std::vector<std::unique_ptr<PeerProcess>> clients;
    for (const char* name : {"Ann", "Bob", "Cid"}) clients.push_back(joined_client(name));
    for (int i = 0; i < 3; i++) {
        std::vector<int> kinds = received_kinds(*clients[i]);
        ASSERT_GE(kinds.size(), 3u);
        EXPECT_EQ(std::vector<int>(kinds.begin(), kinds.begin() + 3), (std::vector<int>{2, 5, 4})) << "client " << i;
        EXPECT_EQ(clients[i]->ask("state", "state"), "state 2 " + std::to_string(i + 1) + " ");
    }
    EXPECT_EQ(roster_when(host_, [](const std::string& r) { return r.find("3:Cid") != std::string::npos; }),
              "roster 0:Host:0:1 1:Ann:1:1 2:Bob:2:1 3:Cid:3:1");

    // A lobby update of one client reaches the host and the other clients.
    clients[1]->ask("name Bea", "ok");
    auto has_bea = [](const std::string& r) { return r.find("2:Bea:2:1") != std::string::npos; };
    EXPECT_TRUE(has_bea(roster_when(host_, has_bea)));
    EXPECT_TRUE(has_bea(roster_when(*clients[2], has_bea)));

    // Leaving in the lobby frees the slot; the next client takes the lowest free one.
    lossless(true);
    clients[0].reset();
    auto ann_gone = [](const std::string& r) { return r.find("1:Ann") == std::string::npos; };
    EXPECT_TRUE(ann_gone(roster_when(host_, ann_gone)));
    lossless(false);
    auto dan = joined_client("Dan");
    EXPECT_EQ(dan->ask("state", "state"), "state 2 1 ");
}

TEST_P(LoopbackLobby, AFullLobbyRefusesAndTheHostLeavingIsTheLostHostText) {
    open_lobby(2);
    auto ann = joined_client("Ann");
    PeerProcess bob({"peer"});
    bob.ask("join " + address(), "join ");
    EXPECT_EQ(bob.wait_event("changed 0", patience), "changed 0 The lobby is full.");

    lossless(true);
    host_.ask("leave", "left");
    EXPECT_EQ(ann->wait_event("changed 0", patience), "changed 0 The host closed the lobby or the connection was lost.");
}

TEST_P(LoopbackLobby, LeavingDuringARaceOnlyDisconnectsTheSlot) {
    open_lobby(8);
    auto ann = joined_client("Ann");
    ann->ask("status 4", "ok");
    ASSERT_NE(host_.wait_event("recv 7", patience), "");
    std::string start = host_.ask("start", "start ");
    ASSERT_EQ(start, "start 1 ");
    EXPECT_NE(ann->wait_event("recv 9", patience), "");
    lossless(true);
    ann.reset();
    auto gone = [](const std::string& r) { return r.find("1:Ann:1:0") != std::string::npos; };
    EXPECT_TRUE(gone(roster_when(host_, gone)));
}

INSTANTIATE_TEST_SUITE_P(Link, LoopbackLobby, ::testing::Values(Link::Direct, Link::Lossy),
                         [](const auto& info) { return info.param == Link::Direct ? "Direct" : "Lossy"; });

// A race set up by the host for Ann and Bob, everyone loading it.
class LoopbackLoad : public ::testing::Test {
protected:
    void SetUp() override {
        host_.ask("name Host", "ok");
        uint16_t port = hosted_port(host_.ask("host 0 8", "host "));
        ASSERT_NE(port, 0);
        for (PeerProcess* client : {&ann_, &bob_}) {
            client->ask(std::string("name ") + (client == &ann_ ? "Ann" : "Bob"), "ok");
            ASSERT_EQ(client->ask("join 127.0.0.1:" + std::to_string(port), "join "), "join 1 ");
            ASSERT_NE(client->wait_event("recv 4"), "");
            client->ask("status 4", "ok");
            ASSERT_NE(host_.wait_event("recv 7"), "");
        }
        // The load time-out counts from here: the host's clock moves only as the tests move it.
        host_.ask("hold", "ok");
        ASSERT_EQ(host_.ask("start", "start "), "start 1 ");
        ASSERT_NE(ann_.wait_event("recv 9"), "");
        ASSERT_NE(bob_.wait_event("recv 9"), "");
    }

    PeerProcess host_{{"peer"}};
    PeerProcess ann_{{"peer"}};
    PeerProcess bob_{{"peer"}};
};

TEST_F(LoopbackLoad, AMachineSilentForThreeMinutesIsDroppedAndTheRaceStarts) {
    host_.ask("loaded 1 2 3", "ok");
    ann_.ask("loaded 1 2 3", "ok");
    ASSERT_NE(host_.wait_event("recv 10"), "");
    host_.ask("advance 179000", "ok");
    EXPECT_EQ(host_.ask("state", "state"), "state 3 0 ");
    host_.ask("advance 1001", "ok");
    EXPECT_EQ(host_.wait_event("changed"), "changed 4 ");
    EXPECT_NE(ann_.wait_event("recv 11"), "");
    EXPECT_EQ(bob_.wait_event("changed 0"), "changed 0 The host closed the lobby or the connection was lost.");
    EXPECT_EQ(host_.ask("roster", "roster"), "roster 0:Host:0:1 1:Ann:1:1 2:Bob:2:0");
}

TEST_F(LoopbackLoad, ADifferentTrackStopsTheRaceWithItsTextOnEveryMachine) {
    const std::string text = "The race couldn't start: Bob's game loaded a different track than Host's (for a custom "
                             "track: other files of it; for another game's track: another copy of that game's ROM). "
                             "Everyone needs the same track files.";
    host_.ask("loaded 1 2 3", "ok");
    ann_.ask("loaded 1 2 3", "ok");
    bob_.ask("loaded 1 9 3", "ok");
    EXPECT_EQ(host_.wait_event("changed"), "changed 3 " + text);
    // (Their first change was to the loading state.)
    EXPECT_EQ(ann_.wait_event("changed 3 The"), "changed 3 " + text);
    EXPECT_EQ(bob_.wait_event("changed 3 The"), "changed 3 " + text);
}

TEST_F(LoopbackLoad, ADifferentStartAnnouncesOneResyncAndTheRaceStarts) {
    host_.ask("loaded 1 2 3", "ok");
    ann_.ask("loaded 7 2 3", "ok");
    bob_.ask("loaded 8 2 3", "ok");
    EXPECT_EQ(host_.wait_event("changed"), "changed 4 ");
    for (PeerProcess* client : {&ann_, &bob_}) {
        EXPECT_NE(client->wait_event("recv 11"), "");
        // The notice was queued before the start went out: both have arrived by now.
        client->ask("state", "state 4");
        std::vector<int> kinds = received_kinds(*client);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 22), 1);
    }
}

TEST(LoopbackJoin, AnUnansweredJoinGivesUpAfterSixSecondsOfTheOnlineClock) {
    // A bound socket nobody answers on: the port stays taken for the test.
    int silent = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    std::string port = std::to_string(ntohs(address.sin_port));

    PeerProcess client({"peer"});
    // The six seconds count from the join: the client's clock moves only as the test moves it.
    client.ask("hold", "ok");
    EXPECT_EQ(client.ask("join 127.0.0.1:" + port, "join "), "join 1 ");
    client.ask("advance 5900", "ok");
    EXPECT_EQ(client.ask("state", "state"), "state 1 -1 ");
    client.ask("advance 200", "ok");
    EXPECT_EQ(client.wait_event("changed 0"),
              "changed 0 Couldn't reach the host. If they're on another network, they may need to forward UDP port " + port +
                  " to their computer.");
    ::close(silent);
}

} // namespace
