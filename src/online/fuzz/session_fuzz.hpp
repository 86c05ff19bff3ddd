#pragma once
// What the packet fuzzers share: a session set up by hand in a given state, with machines whose
// ENet peers belong to a dummy host that never connects, and the fuzz input cut into messages
// (a selector byte, a two-byte length, the bytes) handed to the packet reader one by one.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "vessik/online/clock.hpp"
#include "vessik/online/netplay_state.hpp"
#include "vessik/online/session.hpp"

namespace online_fuzz {

using namespace vessik::online;

struct DummyPeers {
    ENetHost* host = nullptr;
    std::array<ENetPeer*, roster_size> peers{};
};

// Fresh peers for every input (a rejection or a drop resets the one it touches).
inline DummyPeers& dummy_peers() {
    static DummyPeers d = [] {
        enet_ready();
        DummyPeers made;
        made.host = enet_host_create(nullptr, roster_size, 2, 0, 0);
        return made;
    }();
    ENetAddress nowhere{};
    enet_address_set_host_ip(&nowhere, "127.0.0.1");
    nowhere.port = 9;
    for (ENetPeer*& peer : d.peers) {
        if (peer != nullptr) enet_peer_reset(peer);
    }
    for (ENetPeer*& peer : d.peers) peer = enet_host_connect(d.host, &nowhere, 2, 0);
    return d;
}

// Machines 0 (this one when hosting) to 3 seated, one player each, all in the race.
inline void set_up_session(bool hosting, uint8_t mode, const DummyPeers& d) {
    NetplayState& s = netplay_state;
    end_session();
    reset_race_sync();
    static constexpr LobbyState states[] = {LobbyState::Joining, LobbyState::Lobby, LobbyState::Loading, LobbyState::Racing};
    s.state = states[mode % 4];
    s.is_host = hosting ? 1 : 0;
    s.local_slot = hosting ? 0 : 1;
    s.started = s.state == LobbyState::Racing;
    s.max_players = 1 + (mode >> 2) % roster_size;
    s.input_delay = 1 + (mode >> 5);
    s.peers.fill(nullptr);
    s.host_peer = hosting ? nullptr : d.peers[0];
    for (int i = 0; i < 4; i++) {
        RosterSlot& slot = s.roster[i];
        slot = RosterSlot{};
        slot.active = 1;
        slot.connected = 1;
        slot.machine = uint8_t(i);
        slot.name = "P";
        s.race_players[i] = slot;
        s.local_counts[i] = 1;
        if (hosting && i > 0) s.peers[i] = d.peers[i];
    }
}

// Hands every message of the input to the reader; on the host the network thread's race checks
// run after each.
inline void read_messages(const uint8_t* data, std::size_t size, const DummyPeers& d) {
    std::size_t at = 0;
    while (at + 3 <= size) {
        uint8_t who = data[at];
        std::size_t length = std::min<std::size_t>(data[at + 1] | data[at + 2] << 8, size - at - 3);
        at += 3;
        ENetEvent event{};
        event.type = ENET_EVENT_TYPE_RECEIVE;
        event.peer = d.peers[who % roster_size];
        event.packet = enet_packet_create(data + at, length, ENET_PACKET_FLAG_RELIABLE);
        read_packet(event);
        if (netplay_state.is_host) host_race_checks(now_ns());
        at += length;
    }
}

} // namespace online_fuzz
