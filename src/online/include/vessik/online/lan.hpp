#pragma once
// LAN discovery: a hosting machine's network thread sends a beacon ("Q4OL", protocol, version,
// lobby name, port, players, maximum, busy, race settings) once a second to the IPv4 broadcast
// address and to 127.0.0.1 on UDP port 47101; a listener thread, started by the first read of
// the list, collects beacons into a table keyed by sender address and port. Entries expire 4 s
// after their last beacon, and a closing beacon (maximum 0) removes its lobby at once.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vessik/online/records.hpp"

namespace vessik::online {

struct LanLobby {
    std::string address;    // the sender's IPv4 address, dotted
    uint16_t port = 0;      // the beacon's port field
    std::string name;       // plain text, cleaned
    uint8_t players = 0;
    uint8_t max_players = 0;
    RaceSettings settings;
    bool compatible = false;
    bool in_race = false;
};

// The table holds at most this many lobbies; a beacon of a new lobby beyond it is not listed.
inline constexpr std::size_t max_lan_lobbies = 64;
inline constexpr int64_t lan_expiry_ns = 4'000'000'000;

// The lobbies heard, keyed by sender address and beacon port. Expired entries go when the list
// is read and when a new lobby is added; a closing beacon (maximum 0) removes its key; beyond
// `max_lan_lobbies` live entries a new lobby is not added. A loopback entry is left out of the
// list while a LAN entry with the same port and name stands.
class LanTable {
public:
    void heard(const LanLobby& lobby, int64_t now_ns);
    std::vector<LanLobby> list(int64_t now_ns);

private:
    struct Entry {
        LanLobby lobby;
        int64_t heard_ns = 0;
    };
    void expire(int64_t now_ns);
    std::map<std::string, Entry> entries_;
};

std::vector<uint8_t> build_beacon(const std::string& lobby_name, uint16_t port, int players, int max_players,
                                  const RaceSettings& settings, bool busy);
// The beacon's fields, or nothing when the datagram is not a complete beacon. `address` is left
// empty; `compatible` compares with `version`.
std::optional<LanLobby> read_beacon(const uint8_t* data, std::size_t size, const std::string& version);
// Network thread only.
void send_beacon(const std::vector<uint8_t>& beacon);
void send_final_beacon(const std::vector<uint8_t>& beacon);

// UI thread: the lobbies heard in the last 4 s, in address order; starts the listener.
std::vector<LanLobby> lan_lobbies();
void stop_lan_listener();

} // namespace vessik::online
