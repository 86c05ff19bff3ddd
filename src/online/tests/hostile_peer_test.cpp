// Hostile machines, played by raw ENet hosts of the test's own: against the host in this process
// (and against a client in this process, the other way round) they send every kind cut short,
// padded, with counts past the end, out-of-table values, wrong protocols and versions, a second
// Hello, far-future frames and oversized texts; or they connect and never speak. Nothing crashes,
// nothing grows without bound, and a real machine still joins afterwards.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <random>

#include "peer_process.hpp"
#include "session_fixture.hpp"
#include "vessik/online/clock.hpp"

namespace {

using namespace vessik::online;
using namespace std::chrono_literals;
using online_test::PeerProcess;
using online_test::SessionTest;

// One raw ENet host with a single connection.
class RawPeer {
public:
    // A client (`port` 0) or a one-peer server on a free port (`listen`).
    explicit RawPeer(bool listen = false) {
        ENetAddress any{};
        any.host = ENET_HOST_ANY;
        host_ = listen ? enet_host_create(&any, 1, 2, 0, 0) : enet_host_create(nullptr, 1, 2, 0, 0);
    }
    ~RawPeer() {
        if (host_ != nullptr) enet_host_destroy(host_);
    }
    uint16_t port() const { return host_->address.port; }

    bool connect(uint16_t port, std::chrono::milliseconds timeout = online_test::patience) {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        peer_ = enet_host_connect(host_, &address, 2, 0);
        bool connected = peer_ != nullptr && wait_for(ENET_EVENT_TYPE_CONNECT, timeout).has_value();
        // The acknowledgement that completes the connection on the other side.
        enet_host_flush(host_);
        return connected;
    }
    // A server's first connection.
    bool accept() {
        bool connected = wait_for(ENET_EVENT_TYPE_CONNECT, online_test::patience).has_value();
        enet_host_flush(host_);
        return connected;
    }

    void send(const Bytes& bytes, uint8_t channel = 0) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer_, channel, packet) != 0) enet_packet_destroy(packet);
        enet_host_flush(host_);
    }
    // The next message received, or nothing when none came (or the connection ended) in time.
    std::optional<Bytes> receive(std::chrono::milliseconds timeout = online_test::patience) {
        std::optional<Bytes> out;
        wait_for(ENET_EVENT_TYPE_RECEIVE, timeout, &out);
        return out;
    }
    bool disconnected(std::chrono::milliseconds timeout = online_test::patience) { return wait_for(ENET_EVENT_TYPE_DISCONNECT, timeout).has_value(); }
    void service() {
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }

private:
    std::optional<ENetEventType> wait_for(ENetEventType type, std::chrono::milliseconds timeout,
                                          std::optional<Bytes>* packet = nullptr) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        ENetEvent event;
        while (std::chrono::steady_clock::now() < deadline) {
            if (enet_host_service(host_, &event, 10) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_CONNECT) peer_ = event.peer;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                if (packet != nullptr && type == ENET_EVENT_TYPE_RECEIVE) {
                    *packet = Bytes(event.packet->data, event.packet->data + event.packet->dataLength);
                }
                enet_packet_destroy(event.packet);
            }
            if (event.type == type) return type;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) return std::nullopt;
        }
        return std::nullopt;
    }

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

Bytes hello(uint32_t protocol, const std::string& version, const std::string& text = "") {
    Bytes m = start_message(MessageKind::Hello);
    put_u32(m, protocol);
    put_str8(m, version);
    put_str8(m, "Raw\x01");
    put_car_choice(m, CarChoice{});
    put_u8(m, 0);
    put_str16(m, text);
    put_mod_cars(m, ModCarList{});
    return m;
}

std::string reason_of(const std::optional<Bytes>& message) {
    if (!message || message->empty() || (*message)[0] != uint8_t(MessageKind::Rejected)) return "<no rejection>";
    MessageReader r(*message);
    r.u8();
    return r.str8();
}

// Counts the messages the session in this process has taken in.
class ReceivedCount {
public:
    ReceivedCount() {
        instance_ = this;
        set_session_observer([](const SessionEvent& e) {
            if (e.kind != SessionEventKind::Received) return;
            std::lock_guard lock(instance_->mutex_);
            instance_->count_++;
            instance_->cv_.notify_all();
        });
    }
    ~ReceivedCount() { set_session_observer(nullptr); }
    // Waits until `n` more messages than at the last call were handled, servicing `sender` (whose
    // ENet host sends what is queued only while it is serviced).
    bool wait(std::size_t n, RawPeer& sender, std::chrono::milliseconds timeout = online_test::patience) {
        std::unique_lock lock(mutex_);
        target_ += n;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        bool done = false;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            done = cv_.wait_for(lock, 5ms, [&] { return count_ >= target_; });
            lock.unlock();
            sender.service();
            lock.lock();
        }
        if (!done) ADD_FAILURE() << "handled " << count_ << " of " << target_ << " messages";
        return done;
    }

private:
    static inline ReceivedCount* instance_ = nullptr;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::size_t count_ = 0, target_ = 0;
};

// Every cut of each message; every kind the receiver does not take with a few random bytes (a
// kind it takes could come out whole); counts past the end.
std::vector<Bytes> barrage(const std::vector<Bytes>& templates, uint32_t seed, const std::vector<MessageKind>& taken) {
    std::vector<Bytes> out;
    std::mt19937 random(seed);
    for (const Bytes& whole : templates) {
        for (std::size_t length = 0; length < whole.size(); length++) out.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(length));
    }
    for (int kind = 0; kind < 256; kind++) {
        if (std::find(taken.begin(), taken.end(), MessageKind(kind)) != taken.end()) continue;
        Bytes junk{uint8_t(kind)};
        for (int i = 0; i < 12; i++) junk.push_back(uint8_t(random()));
        out.push_back(junk);
    }
    // Counts far past the end: a str8 of 200 with 10 bytes, a str16 of 65535 with 4.
    out.push_back({uint8_t(MessageKind::PlayerName), 200, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'});
    out.push_back({uint8_t(MessageKind::SlotText), 0xFF, 0xFF, 'a', 'b', 'c', 'd'});
    return out;
}

void put_frame_message(Bytes& m, uint32_t frame) {
    put_u32(m, frame);
    put_u8(m, 1);
    put_input(m, InputRecord{1, 2, 3, 4, 5, 6});
}

const std::vector<MessageKind> host_takes = {
    MessageKind::Hello,      MessageKind::LocalPlayers, MessageKind::LobbyStatus, MessageKind::PlayerName,
    MessageKind::RaceLoaded, MessageKind::Inputs,       MessageKind::StateHash,   MessageKind::RaceEnded,
    MessageKind::SlotText,   MessageKind::ModCars};
const std::vector<MessageKind> client_takes = {
    MessageKind::Joined,      MessageKind::Rejected,  MessageKind::Roster,      MessageKind::LobbySettings,
    MessageKind::RaceSetup,   MessageKind::RaceStart, MessageKind::RelayedInputs, MessageKind::RaceStopped,
    MessageKind::HostMenu,    MessageKind::HostState, MessageKind::ResyncNotice, MessageKind::LastFrame};

std::vector<Bytes> client_templates() {
    std::vector<Bytes> t;
    Bytes local = start_message(MessageKind::LocalPlayers);
    put_u8(local, 1);
    put_local_player(local, LocalPlayer{"Two", CarChoice{}, {1}, {2}, {3}});
    t.push_back(local);
    Bytes status = start_message(MessageKind::LobbyStatus);
    put_u8(status, 4);
    put_u32(status, 7);
    put_u8(status, 1);
    t.push_back(status);
    Bytes name = start_message(MessageKind::PlayerName);
    put_str8(name, "Renamed");
    t.push_back(name);
    Bytes loaded = start_message(MessageKind::RaceLoaded);
    for (int i = 0; i < 3; i++) put_u32(loaded, 1);
    t.push_back(loaded);
    Bytes inputs = start_message(MessageKind::Inputs);
    put_frame_message(inputs, 5);
    t.push_back(inputs);
    Bytes hash = start_message(MessageKind::StateHash);
    put_u32(hash, 5);
    put_u32(hash, 9);
    t.push_back(hash);
    Bytes ended = start_message(MessageKind::RaceEnded);
    put_u32(ended, 5);
    t.push_back(ended);
    Bytes text = start_message(MessageKind::SlotText);
    put_str16(text, "fast");
    t.push_back(text);
    Bytes mods = start_message(MessageKind::ModCars);
    put_mod_cars(mods, ModCarList{1, 2, 3});
    t.push_back(mods);
    return t;
}

class HostilePeerTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        set_player_name("Host");
        ASSERT_TRUE(host(HostRequest{"", 0, 8, false}));
        port_ = port();
    }
    template <typename F>
    auto locked(F f) {
        std::lock_guard lock(netplay_state.mutex);
        return f(netplay_state);
    }
    // A real client in another process joins as `slot`.
    void real_client_joins(int slot) {
        PeerProcess client({"peer"});
        EXPECT_EQ(client.ask("join 127.0.0.1:" + std::to_string(port_), "join "), "join 1 ");
        EXPECT_NE(client.wait_event("recv 4"), "");
        EXPECT_EQ(client.ask("state", "state"), "state 2 " + std::to_string(slot) + " ");
    }

    uint16_t port_ = 0;
};

TEST_F(HostilePeerTest, HellosOfOtherVersionsOrCutShortAreRefusedWithTheirReasons) {
    const std::string own = app_version();
    std::string other = own;
    other.back() ^= 1;
    Bytes cut_hello = hello(12, own);
    cut_hello.resize(6 + own.size());
    const std::string version_text = "Your game is a different version than the host's (host: " + own + ", yours: ";
    struct Case {
        const char* what;
        Bytes message;
        std::string reason;
    } cases[] = {
        {"protocol 11", hello(11, own), version_text + own + "). Both need the same release."},
        {"one byte differs", hello(12, other), version_text + other + "). Both need the same release."},
        {"two bytes", Bytes{1, 12}, version_text + "older). Both need the same release."},
        {"cut after the version", cut_hello, "The host couldn't read your game's hello."},
        {"slot text above 8 KiB", hello(12, own, std::string(max_slot_text + 1, 's')), "The host couldn't read your game's hello."},
    };
    for (const Case& c : cases) {
        RawPeer raw;
        ASSERT_TRUE(raw.connect(port_)) << c.what;
        raw.send(c.message);
        EXPECT_EQ(reason_of(raw.receive()), c.reason) << c.what;
        EXPECT_TRUE(raw.disconnected()) << c.what;
    }
    EXPECT_EQ(locked([](NetplayState& s) { return active_slot_count(); }), 1);
}

TEST_F(HostilePeerTest, AnAdmittedPeerSendingGarbageChangesNothingAndFloodsStayBounded) {
    ReceivedCount received;
    RawPeer raw;
    ASSERT_TRUE(raw.connect(port_));
    raw.send(hello(12, app_version()));
    std::vector<uint8_t> kinds;
    for (int i = 0; i < 3; i++) {
        std::optional<Bytes> m = raw.receive();
        ASSERT_TRUE(m && !m->empty());
        kinds.push_back((*m)[0]);
    }
    EXPECT_EQ(kinds, (std::vector<uint8_t>{2, 5, 4}));
    ASSERT_TRUE(received.wait(1, raw));
    RosterSlot before = locked([](NetplayState& s) { return s.roster[1]; });
    EXPECT_EQ(before.name, "Raw");

    // Cut, junk and padded messages in the lobby, a second Hello, and a 70,000-byte slot text.
    std::vector<Bytes> lobby = barrage(client_templates(), 1, host_takes);
    lobby.push_back(hello(12, app_version()));
    Bytes big = {uint8_t(MessageKind::SlotText), 0xFF, 0xFF};
    big.insert(big.end(), 70000, 'x');
    lobby.push_back(big);
    for (const Bytes& m : lobby) raw.send(m);
    ASSERT_TRUE(received.wait(lobby.size(), raw));
    EXPECT_EQ(locked([](NetplayState& s) { return s.roster[1]; }), before);
    EXPECT_EQ(locked([](NetplayState& s) { return active_slot_count(); }), 2);

    // Into a race: the peer is ready, the host starts and everyone loads.
    Bytes ready = start_message(MessageKind::LobbyStatus);
    put_u8(ready, 4);
    put_u32(ready, 0);
    put_u8(ready, 0);
    raw.send(ready);
    ASSERT_TRUE(received.wait(1, raw));
    ASSERT_TRUE(start_race(RaceSettings{})) << status_text();
    Bytes loaded = start_message(MessageKind::RaceLoaded);
    for (int i = 0; i < 3; i++) put_u32(loaded, 1);
    raw.send(loaded);
    send_loaded(1, 1, 1);
    ASSERT_TRUE(received.wait(1, raw));
    {
        std::unique_lock lock(netplay_state.mutex);
        ASSERT_TRUE(netplay_state.cv.wait_for(lock, online_test::patience, [] { return netplay_state.state == LobbyState::Racing; }));
    }

    std::vector<Bytes> race = barrage(client_templates(), 2, host_takes);
    for (uint32_t frame : {1u << 20, 0xFFFFFFFFu}) {
        Bytes far = start_message(MessageKind::Inputs);
        put_frame_message(far, frame);
        race.push_back(far);
        Bytes hash = start_message(MessageKind::StateHash);
        put_u32(hash, frame);
        put_u32(hash, 1);
        race.push_back(hash);
    }
    for (const Bytes& m : race) raw.send(m);
    ASSERT_TRUE(received.wait(race.size(), raw));
    EXPECT_TRUE(locked([](NetplayState& s) { return s.inputs[1].empty() && s.hashes.empty(); }));

    // Reports for every frame ahead: only the window ahead of the relay is kept.
    for (uint32_t frame = 0; frame < 2000; frame++) {
        Bytes inputs = start_message(MessageKind::Inputs);
        put_frame_message(inputs, frame + 2);
        raw.send(inputs, 1);
        Bytes hash = start_message(MessageKind::StateHash);
        put_u32(hash, frame);
        put_u32(hash, 1);
        raw.send(hash);
        raw.service();
    }
    ASSERT_TRUE(received.wait(4000, raw));
    locked([](NetplayState& s) {
        EXPECT_LE(s.inputs[1].size(), frame_window);
        EXPECT_LE(s.hashes.size(), 2 * frame_window);
        EXPECT_FALSE(s.race_over);
        return 0;
    });
}

TEST_F(HostilePeerTest, PeersThatNeverSayHelloLoseTheirPlacesAfterTenSeconds) {
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < pending_peers; i++) {
        silent.push_back(std::make_unique<RawPeer>());
        ASSERT_TRUE(silent.back()->connect(port_)) << i;
    }
    RawPeer eighth;
    EXPECT_FALSE(eighth.connect(port_, 1s)) << "every peer place is held";
    advance_clock(hello_deadline_ns + ns_per_ms);
    for (auto& peer : silent) EXPECT_TRUE(peer->disconnected());
    real_client_joins(1);
}

TEST_F(HostilePeerTest, ARealClientStillJoinsAfterGarbage) {
    ReceivedCount received;
    RawPeer raw;
    ASSERT_TRUE(raw.connect(port_));
    std::vector<Bytes> junk = barrage(client_templates(), 3, host_takes);
    for (const Bytes& m : junk) raw.send(m);
    // Nothing of a machine without a slot is taken in, but each is handled and freed.
    ASSERT_TRUE(received.wait(junk.size(), raw));
    EXPECT_EQ(locked([](NetplayState& s) { return active_slot_count(); }), 1);
    real_client_joins(1);
}

// The client in this process against a hostile host.
TEST_F(SessionTest, AClientKeepsOnlyCleanTextsAndBoundedFramesFromAHostileHost) {
    ReceivedCount received;
    RawPeer server(true);
    ASSERT_TRUE(join("127.0.0.1:" + std::to_string(server.port())));
    ASSERT_TRUE(server.accept());
    std::optional<Bytes> first = server.receive();
    ASSERT_TRUE(first && !first->empty());
    EXPECT_EQ((*first)[0], uint8_t(MessageKind::Hello));

    std::vector<Bytes> templates;
    Bytes joined_nine = {uint8_t(MessageKind::Joined), 9, 0, 8};
    templates.push_back(joined_nine);
    std::array<RosterSlot, roster_size> bad_roster;
    bad_roster[2].machine = 9;
    Bytes roster_message = start_message(MessageKind::Roster);
    put_roster(roster_message, bad_roster);
    templates.push_back(roster_message);
    std::vector<Bytes> junk = barrage(templates, 4, client_takes);
    for (const Bytes& m : junk) server.send(m);
    ASSERT_TRUE(received.wait(junk.size(), server));
    EXPECT_EQ(lobby_state(), uint32_t(LobbyState::Joining));

    Bytes joined = start_message(MessageKind::Joined);
    put_u8(joined, 1);
    put_str8(joined, "\x1b[2J<b>Evil</b>\x07" + std::string(40, 'e'));
    put_u8(joined, 8);
    server.send(joined);
    std::array<RosterSlot, roster_size> slots;
    slots[0].active = slots[1].active = 1;
    slots[1].machine = 1;
    slots[0].name = "Bad\nName\x1b";
    Bytes roster_ok = start_message(MessageKind::Roster);
    put_roster(roster_ok, slots);
    server.send(roster_ok);
    Bytes setup = start_message(MessageKind::RaceSetup);
    put_u32(setup, 5);
    put_u8(setup, 0);
    put_race_settings(setup, RaceSettings{});
    put_roster(setup, slots);
    for (int i = 0; i < roster_size * 3; i++) put_bytes16(setup, {});
    server.send(setup);
    server.send(start_message(MessageKind::RaceStart));
    ASSERT_TRUE(received.wait(4, server));
    EXPECT_EQ(lobby_name(), "[2J<b>Evil</b> " + std::string(16, 'e'));
    EXPECT_EQ(roster()[0].name, "Bad Name");
    EXPECT_EQ(input_delay(), 1u);
    EXPECT_EQ(lobby_state(), uint32_t(LobbyState::Racing));

    // Frames far ahead, every frame ahead, host states: bounded.
    std::vector<Bytes> flood;
    for (uint32_t frame : {1u << 20, 0xFFFFFFFFu}) {
        Bytes relayed = start_message(MessageKind::RelayedInputs);
        put_u32(relayed, frame);
        put_u8(relayed, 0);
        for (int i = 0; i < roster_size; i++) put_input(relayed, InputRecord{});
        flood.push_back(relayed);
    }
    for (uint32_t frame = 0; frame < 2000; frame++) {
        Bytes relayed = start_message(MessageKind::RelayedInputs);
        put_u32(relayed, frame);
        put_u8(relayed, 0);
        for (int i = 0; i < roster_size; i++) put_input(relayed, InputRecord{});
        flood.push_back(relayed);
    }
    for (uint32_t frame = 1; frame <= 10; frame++) {
        Bytes state = start_message(MessageKind::HostState);
        put_u32(state, frame);
        put_u32(state, 4);
        state.insert(state.end(), {1, 2, 3, 4});
        flood.push_back(state);
    }
    Bytes lying = start_message(MessageKind::HostState);
    put_u32(lying, 0);
    put_u32(lying, 0xFFFFFFF0u);
    flood.push_back(lying);
    Bytes notice = start_message(MessageKind::ResyncNotice);
    put_str8(notice, "Resync\x1b[0m now");
    flood.push_back(notice);
    for (const Bytes& m : flood) {
        server.send(m, 1);
        server.service();
    }
    ASSERT_TRUE(received.wait(flood.size(), server));
    {
        std::lock_guard lock(netplay_state.mutex);
        EXPECT_LE(netplay_state.relayed.size(), frame_window);
        EXPECT_EQ(netplay_state.relayed.count(1u << 20), 0u);
        EXPECT_LE(netplay_state.host_states.size(), 4u);
        EXPECT_EQ(netplay_state.host_states.count(0), 0u);
        EXPECT_EQ(netplay_state.notice, "Resync [0m now");
    }

    Bytes stopped = start_message(MessageKind::RaceStopped);
    put_str8(stopped, "Stop\x7f\x1b");
    server.send(stopped);
    ASSERT_TRUE(received.wait(1, server));
    EXPECT_EQ(status_text(), "Stop");
    EXPECT_FALSE(lockstep_active());
}

} // namespace
