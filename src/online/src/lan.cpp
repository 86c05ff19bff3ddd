// LAN discovery: the beacon, its sender and the listener's table of lobbies.
#include "vessik/online/lan.hpp"

#include <enet/enet.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "vessik/online/clock.hpp"
#include "vessik/online/session.hpp"
#include "vessik/online/wire.hpp"

namespace vessik::online {

namespace {

constexpr char magic[4] = {'Q', '4', 'O', 'L'};
constexpr std::size_t datagram_limit = 1500;

struct SharedTable {
    std::mutex mutex;
    LanTable table;
};

// The process-wide objects outlive the exit handler that stops the listener: they are never
// destroyed.
SharedTable& shared_table() {
    static SharedTable& t = *new SharedTable;
    return t;
}

struct Listener {
    std::atomic<bool> running{false};
    std::thread thread;
};

Listener& listener() {
    static Listener& l = *new Listener;
    return l;
}

// Touched only by the network thread.
ENetSocket beacon_socket = ENET_SOCKET_NULL;

void send_to(const std::vector<uint8_t>& beacon, enet_uint32 host) {
    ENetAddress address{};
    address.host = host;
    address.port = lan_port;
    ENetBuffer buffer{const_cast<uint8_t*>(beacon.data()), beacon.size()};
    enet_socket_send(beacon_socket, &address, &buffer, 1);
}

void remember(const LanLobby& lobby) {
    SharedTable& t = shared_table();
    int64_t now = now_ns();
    std::lock_guard lock(t.mutex);
    t.table.heard(lobby, now);
}

void listen() {
    Listener& l = listener();
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    any.port = lan_port;
    if (socket == ENET_SOCKET_NULL || enet_socket_set_option(socket, ENET_SOCKOPT_REUSEADDR, 1) != 0 ||
        enet_socket_bind(socket, &any) != 0) {
        if (socket != ENET_SOCKET_NULL) enet_socket_destroy(socket);
        l.running.store(false);
        return;
    }
    const std::string version = app_version();
    while (l.running.load()) {
        enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
        if (enet_socket_wait(socket, &wait, 250) != 0 || (wait & ENET_SOCKET_WAIT_RECEIVE) == 0) continue;
        uint8_t data[datagram_limit];
        ENetBuffer buffer{data, sizeof data};
        ENetAddress sender{};
        int got = enet_socket_receive(socket, &sender, &buffer, 1);
        if (got < 4) continue;
        std::optional<LanLobby> lobby = read_beacon(data, std::size_t(got), version);
        if (!lobby) continue;
        char text[64];
        if (enet_address_get_host_ip(&sender, text, sizeof text) != 0) continue;
        lobby->address = text;
        remember(*lobby);
    }
    enet_socket_destroy(socket);
}

} // namespace

void LanTable::expire(int64_t now) {
    std::erase_if(entries_, [now](const auto& e) { return now - e.second.heard_ns > lan_expiry_ns; });
}

void LanTable::heard(const LanLobby& lobby, int64_t now) {
    std::string key = lobby.address + ":" + std::to_string(lobby.port);
    if (lobby.max_players == 0) {
        entries_.erase(key);
        return;
    }
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        expire(now);
        if (entries_.size() >= max_lan_lobbies) return;
        it = entries_.emplace(key, Entry{}).first;
    }
    it->second = Entry{lobby, now};
}

std::vector<LanLobby> LanTable::list(int64_t now) {
    expire(now);
    std::vector<LanLobby> out;
    for (const auto& [key, entry] : entries_) {
        const LanLobby& lobby = entry.lobby;
        bool shadowed = false;
        if (lobby.address == "127.0.0.1") {
            for (const auto& [other_key, other] : entries_) {
                shadowed = shadowed || (other.lobby.address != "127.0.0.1" && other.lobby.port == lobby.port &&
                                        other.lobby.name == lobby.name);
            }
        }
        if (!shadowed) out.push_back(lobby);
    }
    return out;
}

std::vector<uint8_t> build_beacon(const std::string& lobby_name, uint16_t port, int players, int max_players,
                                  const RaceSettings& settings, bool busy) {
    std::vector<uint8_t> out(std::begin(magic), std::end(magic));
    put_u32(out, protocol_version);
    put_str8(out, app_version());
    put_str8(out, lobby_name);
    put_u16(out, port);
    put_u8(out, uint8_t(players));
    put_u8(out, uint8_t(max_players));
    put_u8(out, busy ? 1 : 0);
    put_race_settings(out, settings);
    return out;
}

std::optional<LanLobby> read_beacon(const uint8_t* data, std::size_t size, const std::string& version) {
    if (size < 4 || size > datagram_limit || std::memcmp(data, magic, 4) != 0) return std::nullopt;
    MessageReader r(data + 4, size - 4);
    LanLobby lobby;
    uint32_t protocol = r.u32();
    std::string their_version = r.str8();
    lobby.name = clean_peer_text(r.str8(), 255);
    lobby.port = r.u16();
    lobby.players = r.u8();
    lobby.max_players = r.u8();
    lobby.in_race = r.u8() != 0;
    read_race_settings(r, lobby.settings);
    if (r.failed) return std::nullopt;
    lobby.compatible = protocol == protocol_version && their_version == version;
    return lobby;
}

void send_beacon(const std::vector<uint8_t>& beacon) {
    if (beacon_socket == ENET_SOCKET_NULL) {
        beacon_socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        if (beacon_socket == ENET_SOCKET_NULL) return;
        enet_socket_set_option(beacon_socket, ENET_SOCKOPT_BROADCAST, 1);
    }
    send_to(beacon, ENET_HOST_BROADCAST);
    ENetAddress loopback{};
    enet_address_set_host_ip(&loopback, "127.0.0.1");
    send_to(beacon, loopback.host);
}

void send_final_beacon(const std::vector<uint8_t>& beacon) {
    if (beacon_socket == ENET_SOCKET_NULL) return;
    send_beacon(beacon);
    enet_socket_destroy(beacon_socket);
    beacon_socket = ENET_SOCKET_NULL;
}

std::vector<LanLobby> lan_lobbies() {
    if (!enet_ready()) return {};
    Listener& l = listener();
    if (!l.running.exchange(true)) {
        if (l.thread.joinable()) l.thread.join();
        l.thread = std::thread(listen);
    }
    SharedTable& t = shared_table();
    std::lock_guard lock(t.mutex);
    return t.table.list(now_ns());
}

void stop_lan_listener() {
    Listener& l = listener();
    l.running.exchange(false);
    if (l.thread.joinable()) l.thread.join();
}

} // namespace vessik::online
