// LAN discovery and router port mapping inside network namespaces of the test's own (the tests
// run as root): a namespace with a pair of linked interfaces (this machine 10.77.0.2, the router
// 10.77.0.1), or one with loopback only. Every process of a test joins its namespace, which
// ends with the process that holds it.
#include <gtest/gtest.h>

#include <sstream>

#include "peer_process.hpp"

namespace {

using namespace online_test;

class Namespace {
public:
    explicit Namespace(const char* kind) : holder_({"netns", kind}) { ready_ = holder_.ask("", "ready") == "ready"; }
    bool ready() const { return ready_; }
    std::vector<std::string> enter(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--netns", "/proc/" + std::to_string(holder_.pid()) + "/ns/net"});
        return args;
    }

private:
    PeerProcess holder_;
    bool ready_ = false;
};

std::string hosted_port(PeerProcess& peer, const std::string& command) {
    std::istringstream in(peer.ask(command, "host "));
    std::string word, port;
    int ok = 0;
    in >> word >> ok >> port;
    return ok == 1 ? port : "";
}

bool lists(const std::string& line, const std::string& entry) { return (line + " ").find(" " + entry + ":") != std::string::npos; }

TEST(OnlineLanNamespace, ALobbyIsListedOnceByEveryListenerAndGoesWithItsClosingBeaconOrSilence) {
    Namespace net("veth");
    ASSERT_TRUE(net.ready());
    PeerProcess host(net.enter({"peer"}));
    PeerProcess other(net.enter({"peer"}));
    host.ask("name Host", "ok");
    std::string port = hosted_port(host, "host 0 8");
    ASSERT_NE(port, "");
    const std::string entry = "10.77.0.2:" + port;
    auto heard = [&](const std::string& line) { return lists(line, entry); };
    std::string own = host.ask_until("lan", "lan", heard);
    EXPECT_EQ(own, "lan " + entry + ":Host's lobby:1:8:10") << "the loopback copy is left out";
    EXPECT_EQ(other.ask_until("lan", "lan", heard), "lan " + entry + ":Host's lobby:1:8:10");

    // A closing beacon removes the lobby: with the listener's clock held from here on, nothing
    // it lists can expire by itself.
    other.ask("hold", "ok");
    host.ask("leave", "left");
    EXPECT_EQ(other.ask_until("lan", "lan", [](const std::string& l) { return l == "lan"; }), "lan");

    // A host that vanishes without one is gone once 4 s pass with nothing heard: every beacon of
    // its new lobby was heard at the held moment, so the test sets the silence exactly.
    port = hosted_port(host, "host 0 8");
    EXPECT_TRUE(lists(other.ask_until("lan", "lan", [&](const std::string& l) { return lists(l, "10.77.0.2:" + port); }),
                      "10.77.0.2:" + port));
    host.kill_now();
    other.ask("advance 3900", "ok");
    EXPECT_TRUE(lists(other.ask("lan", "lan"), "10.77.0.2:" + port));
    other.ask("advance 200", "ok");
    EXPECT_EQ(other.ask("lan", "lan"), "lan");
    EXPECT_EQ(other.finish(), 0) << "the program ends cleanly with its listener running";
}

TEST(OnlineLanNamespace, WithoutANetworkTheLoopbackCopyIsListedAlone) {
    Namespace net("lo");
    ASSERT_TRUE(net.ready());
    PeerProcess host(net.enter({"peer"}));
    std::string port = hosted_port(host, "host 0 4");
    ASSERT_NE(port, "");
    EXPECT_EQ(host.ask_until("lan", "lan", [](const std::string& l) { return l != "lan"; }),
              "lan 127.0.0.1:" + port + ":Player's lobby:1:4:10");
}

struct RouterCase {
    const char* name;
    const char* external;
    const char* status;  // of the fake router; "" for none
    int add_error;
    const char* port;    // the lobby's port
    int state;
    std::string text;
};

std::string advice(const std::string& port) {
    return ": forward UDP port " + port + " to this computer to host over the internet.";
}

// miniupnpc 2.2.4 takes a router only when it is connected and its external address is public;
// one that reports a private address afterwards is behind another network.
const RouterCase router_cases[] = {
    {"Mapped", "11.22.33.44", "connected", 0, "47100", 2,
     "Port 47100 opened on the router. Players outside the LAN join with 11.22.33.44."},
    {"MappedOnAnotherPort", "11.22.33.44", "connected", 0, "47123", 2,
     "Port 47123 opened on the router. Players outside the LAN join with 11.22.33.44:47123."},
    {"BehindAnotherNetwork", "11.22.33.44,100.64.1.2", "connected", 0, "47100", 3,
     "Port opened on the router, but the router is behind another network (its address 100.64.1.2 is private), so "
     "players outside the LAN can't reach this computer. Another player can host instead."},
    {"NoRouter", "", "", 0, "47100", 4, "No router answered (UPnP off or not supported)" + advice("47100")},
    {"NotConnected", "11.22.33.44", "disconnected", 0, "47100", 4,
     "The router doesn't allow opening ports (UPnP)" + advice("47100")},
    {"PrivateAddress", "192.168.0.1", "connected", 0, "47100", 4,
     "The router doesn't allow opening ports (UPnP)" + advice("47100")},
    {"NotAGateway", "11.22.33.44", "notigd", 0, "47100", 4, "The router doesn't allow opening ports (UPnP)" + advice("47100")},
    {"Refused", "11.22.33.44", "connected", 718, "47100", 4,
     "The router refused to open the port (ConflictInMappingEntry)" + advice("47100")},
};

class RouterMapping : public ::testing::TestWithParam<RouterCase> {};

TEST_P(RouterMapping, TheStateAndTextFollowTheRoutersAnswers) {
    const RouterCase& c = GetParam();
    Namespace net("veth");
    ASSERT_TRUE(net.ready());
    std::unique_ptr<PeerProcess> router;
    if (c.status[0] != '\0') {
        router = std::make_unique<PeerProcess>(
            net.enter({"gateway", c.external, c.status, std::to_string(c.add_error)}));
        ASSERT_EQ(router->wait_line("ready"), "ready");
    }
    PeerProcess host(net.enter({"peer"}));
    ASSERT_EQ(hosted_port(host, std::string("host ") + c.port + " 8 map"), c.port);
    EXPECT_EQ(host.ask_until("upnp", "upnp", [](const std::string& l) { return l.rfind("upnp 1 ", 0) == 0; })
                  .substr(0, 7),
              "upnp 1 ");
    std::string reply = host.ask_until("upnp", "upnp", [](const std::string& l) { return l > "upnp 2"; });
    bool mapped = c.state == 2 || c.state == 3;
    std::string external = c.external;
    external = mapped ? external.substr(external.find(',') + 1) : "";
    EXPECT_EQ(reply, "upnp " + std::to_string(c.state) + " " + external + "|" + c.text);
    // The mapping asked for (a refused one too), as this machine's address towards the router.
    const std::string mapping = std::string("soap AddPortMapping ") + c.port + " " + c.port + " 10.77.0.1 UDP 3600 Vessik Zarniked";
    bool asked = mapped || c.add_error != 0;
    if (router) {
        EXPECT_EQ(router->wait_line("soap AddPortMapping", asked ? patience : 0s), asked ? mapping : "");
    }
    if (!mapped) {
        EXPECT_EQ(host.finish(), 0);
        return;
    }
    // Renewed every 3000 s of the online clock; deleted when the lobby closes.
    host.ask("advance 2999000", "ok");
    host.ask("advance 1001", "ok");
    EXPECT_EQ(router->wait_line("soap AddPortMapping"), mapping);
    host.ask("leave", "left");
    EXPECT_EQ(router->wait_line("soap DeletePortMapping"), std::string("soap DeletePortMapping ") + c.port + " UDP");
    EXPECT_EQ(host.ask("upnp", "upnp"), "upnp 0 |");
    EXPECT_EQ(host.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Router, RouterMapping, ::testing::ValuesIn(router_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
