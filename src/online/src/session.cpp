// Hosting, joining and leaving: each opens or closes the ENet host, fills the session block and
// starts or joins the network thread.
#include <cstdlib>
#include <string>

#include "vessik/online/clock.hpp"
#include "vessik/online/lan.hpp"
#include "vessik/online/log.hpp"
#include "vessik/online/netplay_state.hpp"
#include "vessik/online/session.hpp"
#include "vessik/online/upnp.hpp"

namespace vessik::online {

namespace {

// ENet's limit on one message: a client's largest is a set of local players (under 800 KiB);
// the host's largest are the race set-up and a captured race state.
constexpr std::size_t host_packet_limit = 1 << 20;
constexpr std::size_t client_packet_limit = 8 << 20;

void limit_packets(ENetHost* host, std::size_t limit) {
    host->maximumPacketSize = limit;
    host->maximumWaitingData = 2 * limit;
}

void start_network_thread() {
    NetplayState& s = netplay_state;
    std::lock_guard thread_lock(s.thread_mutex);
    s.running.store(1);
    s.thread = std::thread(network_thread);
}

std::string unreachable_address(const std::string& typed) { return "Couldn't find the address \"" + typed + "\"."; }

} // namespace

bool host(const HostRequest& request) {
    if (!enet_ready()) return false;
    leave();
    NetplayState& s = netplay_state;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = request.port;
    ENetHost* enet = enet_host_create(&address, pending_peers, 2, 0, 0);
    std::lock_guard lock(s.mutex);
    if (enet == nullptr) {
        s.status_text = "Couldn't open UDP port " + std::to_string(request.port) +
                        " (is another program or another lobby using it?).";
        return false;
    }
    limit_packets(enet, host_packet_limit);
    s.enet_host = enet;
    s.host_peer = nullptr;
    s.peers.fill(nullptr);
    s.pending.fill(PendingPeer{});
    s.is_host = 1;
    // Port 0 asks the system for a free one.
    s.port = request.port != 0 ? request.port : enet->address.port;
    s.lobby_name = request.lobby_name.empty() ? display_name() + "'s lobby" : request.lobby_name.substr(0, 32);
    s.max_players = std::clamp(request.max_players, 1, roster_size);
    s.roster.fill(RosterSlot{});
    s.local_slot = 0;
    RosterSlot& own = s.roster[0];
    own.active = 1;
    own.connected = 1;
    own.name = display_name();
    own.games = s.games;
    own.mod_cars = s.mod_cars;
    own.text = s.slot_text;
    s.local_counts.fill(0);
    seat_local_players(0, s.local_players);
    if (const char* fake = std::getenv("VESSIK_ONLINE_FAKE")) {
        long n = std::strtol(fake, nullptr, 10);
        for (int i = 1; i < roster_size && i <= n; i++) {
            RosterSlot& slot = s.roster[i];
            if (slot.active) continue;
            slot.active = 1;
            slot.machine = uint8_t(i);
            slot.lobby_status = 4;
            slot.name = "Fake " + std::to_string(i + 1);
            slot.car.bytes[0] = uint8_t(i);
            slot.text = s.slot_text;
        }
    }
    s.status_text.clear();
    reset_race_sync();
    s.state = LobbyState::Lobby;
    log("[online] hosting \"%s\" on port %u\n", s.lobby_name.c_str(), unsigned(s.port));
    s.last_beacon_ns = 0;
    s.last_ping_ns = now_ns();
    s.last_roster_ns = 0;
    s.roster_pending = 0;
    start_network_thread();
    if (request.map_port) start_upnp(s.port);
    return true;
}

bool join(const std::string& typed) {
    if (!enet_ready()) return false;
    leave();
    NetplayState& s = netplay_state;
    std::size_t first = typed.find_first_not_of(' ');
    std::string text = first == std::string::npos ? std::string() : typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    auto fail = [&](std::string status) {
        std::lock_guard lock(s.mutex);
        s.status_text = std::move(status);
        return false;
    };
    std::size_t colon = text.find(':');
    if (text.find('[') != std::string::npos || (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos)) {
        return fail("IPv6 addresses aren't supported yet. Use the host's IPv4 address.");
    }
    if (text.empty()) return fail(unreachable_address(typed));
    uint16_t port = default_port;
    std::string host_part = text;
    if (colon != std::string::npos) {
        long value = std::strtol(text.c_str() + colon + 1, nullptr, 10);
        if (value < 1 || value > 65535) return fail("That port isn't valid.");
        port = uint16_t(value);
        host_part = text.substr(0, colon);
    }
    ENetAddress address{};
    address.port = port;
    if (host_part.empty() || enet_address_set_host(&address, host_part.c_str()) != 0) return fail(unreachable_address(typed));
    ENetHost* enet = enet_host_create(nullptr, 1, 2, 0, 0);
    if (enet == nullptr) return fail("Couldn't open a network connection.");
    limit_packets(enet, client_packet_limit);
    ENetPeer* peer = enet_host_connect(enet, &address, 2, 0);
    std::lock_guard lock(s.mutex);
    if (peer == nullptr) {
        enet_host_destroy(enet);
        s.status_text = "Couldn't open a network connection.";
        return false;
    }
    s.enet_host = enet;
    s.host_peer = peer;
    s.peers.fill(nullptr);
    s.pending.fill(PendingPeer{});
    s.is_host = 0;
    s.port = port;
    s.local_slot = -1;
    s.roster.fill(RosterSlot{});
    s.status_text.clear();
    s.lobby_lost.store(0);
    reset_race_sync();
    s.state = LobbyState::Joining;
    s.connect_start_ns = now_ns();
    start_network_thread();
    return true;
}

void leave() {
    NetplayState& s = netplay_state;
    {
        std::lock_guard thread_lock(s.thread_mutex);
        s.running.store(0);
        if (s.thread.joinable()) s.thread.join();
    }
    stop_upnp();
    std::lock_guard lock(s.mutex);
    std::string kept = s.status_text;
    end_session();
    s.status_text = kept;
}

void end_session() {
    NetplayState& s = netplay_state;
    s.host_menu_new = 0;
    s.host_menu_bytes.clear();
    s.state = LobbyState::Offline;
    s.is_host = 0;
    s.local_slot = -1;
    s.roster.fill(RosterSlot{});
    s.outbox.clear();
    s.roster_pending = 0;
    s.race_over = 1;
    s.cv.notify_all();
}

void join_network_thread() {
    NetplayState& s = netplay_state;
    std::unique_lock thread_lock(s.thread_mutex, std::try_to_lock);
    if (!thread_lock.owns_lock()) return;
    if (s.running.load() == 0 && s.thread.joinable()) s.thread.join();
}

void shutdown_network() {
    leave();
    stop_lan_listener();
    enet_deinitialize();
}

} // namespace vessik::online
