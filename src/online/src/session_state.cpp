// The session block, its accessors and the small operations every online module uses.

#include <algorithm>
#include <cstdlib>

#include "vessik/online/lan.hpp"
#include "vessik/online/netplay_state.hpp"
#include "vessik/online/session.hpp"
#include "vessik/online/upnp.hpp"

#ifndef VESSIK_ONLINE_BUILD_ID
#define VESSIK_ONLINE_BUILD_ID "0000000000"
#endif
#ifndef VESSIK_ONLINE_ROUTE_PROBE
#define VESSIK_ONLINE_ROUTE_PROBE "8.8.8.8"
#endif

namespace vessik::online {

NetplayState netplay_state;

namespace {

std::atomic<SessionObserver> observer{nullptr};

std::string clean_bytes(std::string_view text, std::size_t max_length) {
    std::string out;
    for (char c : text) {
        if (out.size() >= max_length) break;
        out.push_back(uint8_t(c) >= 32 && uint8_t(c) <= 126 ? c : ' ');
    }
    std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    std::size_t last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

} // namespace

std::string clean_name(std::string_view text) {
    std::string out = clean_bytes(text, 16);
    return out.empty() ? "Player" : out;
}

std::string clean_peer_text(std::string_view text, std::size_t max_length) { return clean_bytes(text, max_length); }

std::string app_version() { return std::string("1.0.55-") + VESSIK_ONLINE_BUILD_ID + "-p" + std::to_string(protocol_version); }

bool enet_ready() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = enet_initialize() == 0;
        if (ok) std::atexit(shutdown_network);
    });
    return ok;
}

std::vector<std::string> local_addresses() {
    if (!enet_ready()) return {};
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) return {};
    std::vector<std::string> out;
    ENetAddress probe{};
    probe.port = 53;
    ENetAddress local{};
    char text[64];
    // Connecting a datagram socket sends nothing; the system only picks the outgoing interface.
    if (enet_address_set_host_ip(&probe, VESSIK_ONLINE_ROUTE_PROBE) == 0 && enet_socket_connect(socket, &probe) == 0 &&
        enet_socket_get_address(socket, &local) == 0 && enet_address_get_host_ip(&local, text, sizeof text) == 0) {
        out.emplace_back(text);
    }
    enet_socket_destroy(socket);
    return out;
}

// Accessors.

uint32_t lobby_state() {
    std::lock_guard lock(netplay_state.mutex);
    return uint32_t(netplay_state.state);
}

bool is_host() {
    std::lock_guard lock(netplay_state.mutex);
    return netplay_state.state != LobbyState::Offline && netplay_state.is_host;
}

int32_t local_slot() {
    std::lock_guard lock(netplay_state.mutex);
    return netplay_state.local_slot;
}

std::vector<RosterSlot> roster() {
    std::lock_guard lock(netplay_state.mutex);
    auto copy = roster_copy();
    return {copy.begin(), copy.end()};
}

int32_t max_players() {
    std::lock_guard lock(netplay_state.mutex);
    return netplay_state.max_players;
}

std::string lobby_name() {
    std::lock_guard lock(netplay_state.mutex);
    return netplay_state.lobby_name;
}

std::string status_text() {
    std::lock_guard lock(netplay_state.mutex);
    return netplay_state.status_text;
}

uint16_t port() {
    std::lock_guard lock(netplay_state.mutex);
    return netplay_state.port;
}

bool take_lobby_lost() { return netplay_state.lobby_lost.exchange(0) != 0; }

void set_games(uint8_t mask) {
    std::lock_guard lock(netplay_state.mutex);
    netplay_state.games = mask;
}

std::string upnp_text() { return upnp_status_text(); }
std::string upnp_address() { return upnp_external_address(); }

// Operations under the mutex.

std::array<RosterSlot, roster_size> roster_copy() {
    NetplayState& s = netplay_state;
    std::array<RosterSlot, roster_size> copy = s.roster;
    if (s.is_host) {
        for (int i = 0; i < roster_size; i++) {
            copy[i].in_race = s.state == LobbyState::Lobby ? 0 : s.race_players[i].active;
        }
    }
    return copy;
}

int active_slot_count() {
    int n = 0;
    for (const RosterSlot& slot : netplay_state.roster) n += slot.active ? 1 : 0;
    return n;
}

std::string display_name() {
    NetplayState& s = netplay_state;
    return s.profile_name.empty() ? s.player_name : s.profile_name;
}

void copy_machine_fields(int machine) {
    auto& roster = netplay_state.roster;
    const RosterSlot& first = roster[machine];
    for (int i = 0; i < roster_size; i++) {
        RosterSlot& slot = roster[i];
        if (i == machine || !slot.active || slot.machine != machine) continue;
        slot.connected = first.connected;
        slot.lobby_status = first.lobby_status;
        slot.track_hash = first.track_hash;
        slot.track_missing = first.track_missing;
        slot.games = first.games;
        slot.mod_cars = first.mod_cars;
        slot.text = first.text;
        slot.ping_ms = first.ping_ms;
    }
}

void seat_local_players(int machine, const std::vector<LocalPlayer>& players) {
    NetplayState& s = netplay_state;
    auto& roster = s.roster;
    int count = std::clamp<int>(int(players.size()), 1, max_local_players);
    s.local_counts[machine] = uint32_t(count);
    auto take_car = [](RosterSlot& slot, const LocalPlayer& player) {
        slot.car = player.car;
        slot.car_data = player.car_data;
        slot.car_colours = player.car_colours;
        slot.mod_car_data = player.mod_car_data;
    };
    if (!players.empty()) take_car(roster[machine], players[0]);
    for (int i = 1; i < max_local_players; i++) {
        int found = -1;
        for (int j = 0; j < roster_size && found < 0; j++) {
            if (roster[j].active && roster[j].machine == machine && roster[j].local_index == i) found = j;
        }
        if (i >= count) {
            if (found >= 0) roster[found] = RosterSlot{};
            continue;
        }
        if (found < 0) {
            if (active_slot_count() >= s.max_players) continue;
            for (int j = 0; j < roster_size && found < 0; j++) {
                if (!roster[j].active) found = j;
            }
            if (found < 0) continue;
            roster[found] = RosterSlot{};
            roster[found].active = 1;
            roster[found].machine = uint8_t(machine);
            roster[found].local_index = uint8_t(i);
        }
        RosterSlot& slot = roster[found];
        const LocalPlayer& player = players[i];
        slot.name = player.name.empty() ? clean_name(roster[machine].name.substr(0, 14) + " " + std::to_string(i + 1))
                                        : clean_name(player.name);
        take_car(slot, player);
    }
    copy_machine_fields(machine);
}

void reset_race_sync() {
    NetplayState& s = netplay_state;
    s.started = 0;
    s.race_over = 0;
    s.relayed.clear();
    s.resync_flags.clear();
    s.host_states.clear();
    s.last_frame = no_frame;
    s.resync_frame = no_frame;
    s.hash_start = 0;
    s.mismatches = 0;
    s.mismatch_machine = -1;
    s.resync_count = 0;
    s.notice.clear();
    s.waiting = 0;
    for (int i = 0; i < roster_size; i++) {
        s.inputs[i].clear();
        s.load[i] = LoadReport{};
        s.end_frames[i] = no_frame;
    }
    s.hashes.clear();
    s.next_frame = 0;
    s.client_frame = 0;
}

void set_session_observer(SessionObserver o) { observer.store(o); }

void notify_observer(const SessionEvent& event) {
    if (SessionObserver o = observer.load()) o(event);
}

} // namespace vessik::online
