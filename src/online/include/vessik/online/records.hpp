#pragma once
// The records that online play keeps and sends: lobby slots, local players, car choices, race
// settings, host menu states and per-frame controls, with the message kinds of protocol 12.
// Copies are deep (texts and blobs are values), so a copy taken under the netplay mutex stays
// valid after the mutex is released.
//
// Texts that come from other machines (names, the lobby name, reasons, notices) are stored as
// plain printable ASCII (`clean_name`, `clean_peer_text`); the UI shows them as text nodes, never
// as inline markup.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vessik::online {

// The protocol number that opens Hello and the LAN beacon.
inline constexpr uint32_t protocol_version = 12;
// The lobby's default UDP port and the LAN beacon's port.
inline constexpr uint16_t default_port = 47100;
inline constexpr uint16_t lan_port = 47101;
// Roster slots of a lobby, local players of one machine, mod-car slots of a machine.
inline constexpr int roster_size = 8;
inline constexpr int max_local_players = 4;
inline constexpr int mod_car_slots = 64;
// A slot text (the settings text) larger than this is refused everywhere: it rides in every
// roster to every machine on each change.
inline constexpr std::size_t max_slot_text = 8192;
// Frames further ahead than this of the receiver's current frame are not kept.
inline constexpr uint32_t frame_window = 600;

enum class LobbyState : uint32_t { Offline = 0, Joining = 1, Lobby = 2, Loading = 3, Racing = 4 };

// The first byte of every message; the side that receives each kind is in the comment.
enum class MessageKind : uint8_t {
    Hello = 0x01,         // client -> host, channel 0
    Joined = 0x02,        // host -> the new client
    Rejected = 0x03,      // host -> a refused client
    Roster = 0x04,        // host -> all
    LobbySettings = 0x05, // host -> the new client
    LocalPlayers = 0x06,  // client -> host
    LobbyStatus = 0x07,   // client -> host
    PlayerName = 0x08,    // client -> host
    RaceSetup = 0x09,     // host -> all
    RaceLoaded = 0x0A,    // client -> host
    RaceStart = 0x0B,     // host -> all
    Inputs = 0x0C,        // client -> host, channel 1
    RelayedInputs = 0x0D, // host -> all, channel 1
    StateHash = 0x0E,     // client -> host
    RaceStopped = 0x10,   // host -> all
    RaceEnded = 0x11,     // client -> host, channel 1
    SlotText = 0x12,      // client -> host
    HostMenu = 0x13,      // host -> all
    ModCars = 0x14,       // client -> host
    HostState = 0x15,     // host -> all, channel 1
    ResyncNotice = 0x16,  // host -> all
    LastFrame = 0x17,     // host -> all, channel 1
};

// A player's car choice, seven bytes copied unchanged: byte 0 the car number, bytes 1 to 4 the
// rest of the car-select record, byte 5 one more set-up byte (1 by default), byte 6 the paint.
struct CarChoice {
    std::array<uint8_t, 7> bytes{0, 0, 0, 0, 0, 1, 0};
    uint8_t number() const { return bytes[0]; }
    friend bool operator==(const CarChoice&, const CarChoice&) = default;
};

// One player's controls for one frame; 7 bytes on the wire, the low 56 bits of a uint64 in memory.
struct InputRecord {
    uint16_t buttons = 0;
    int8_t stick_x = 0;
    int8_t stick_y = 0;
    uint8_t analog_a = 0;
    uint8_t analog_b = 0;
    uint8_t port_state = 0;

    uint64_t pack() const;
    static InputRecord unpack(uint64_t packed);
    friend bool operator==(const InputRecord&, const InputRecord&) = default;
};

// The race the host's lobby offers (filled by the lobby, applied by the race set-up).
struct RaceSettings {
    uint8_t arena_kind = 0;               // byte 0
    uint8_t race_kind = 0;                // byte 1
    uint8_t mode_id = 0;                  // byte 2
    uint8_t track_id = 0;                 // byte 3
    std::array<uint8_t, 32> options{};    // bytes 4 to 35
    uint8_t required_games = 0;           // byte 36, a game mask
    uint8_t battle_points = 10;           // byte 37
    uint8_t battle_minutes = 0;           // byte 38
    uint8_t race_battle = 0;              // byte 39
    std::string track_key;                // the custom track's key
    std::string track_name;               // its display name
    std::vector<uint8_t> circuit_state;   // the running circuit, or empty
    friend bool operator==(const RaceSettings&, const RaceSettings&) = default;
};

// Game mask bits.
inline constexpr uint8_t game_pellix = 1;
inline constexpr uint8_t game_corvane = 2;
inline constexpr uint8_t game_brimlow = 4;

// One local player of this machine as offered to the lobby.
struct LocalPlayer {
    std::string name;
    CarChoice car;
    std::vector<uint8_t> car_data;
    std::vector<uint8_t> car_colours;
    std::vector<uint8_t> mod_car_data;
    friend bool operator==(const LocalPlayer&, const LocalPlayer&) = default;
};

// What the host's lobby menu shows.
struct HostMenuState {
    uint8_t menu_screen = 0;
    RaceSettings settings;
    uint8_t first = 0;
    uint8_t second = 0;
    std::string text;
    std::vector<uint8_t> blob;
    friend bool operator==(const HostMenuState&, const HostMenuState&) = default;
};

// One player of the lobby; the index in the roster is the player's number (shown as index + 1).
// Machine-wide fields (connected, lobby_status, ping_ms, games, track_hash, track_missing,
// mod_cars, text) live in the machine's first slot and are copied to its other slots.
struct RosterSlot {
    uint8_t active = 0;
    uint8_t connected = 0;
    uint8_t machine = 0;
    uint8_t local_index = 0;
    uint8_t lobby_status = 0;
    std::string name;
    uint16_t ping_ms = 0;
    CarChoice car;
    uint8_t games = 0;
    uint32_t track_hash = 0;
    uint8_t track_missing = 0;
    std::array<uint32_t, mod_car_slots> mod_cars{};
    uint8_t in_race = 0;
    std::string text;
    std::vector<uint8_t> car_data;
    std::vector<uint8_t> car_colours;
    std::vector<uint8_t> mod_car_data;
    friend bool operator==(const RosterSlot&, const RosterSlot&) = default;
};

using ModCarList = std::array<uint32_t, mod_car_slots>;

// A display name: at most 16 characters, each byte outside 32..126 a space, spaces trimmed at
// both ends, "Player" when nothing is left.
std::string clean_name(std::string_view text);
// Another machine's text (lobby name, reason, notice): the same byte rules as a name, cut at
// `max_length`; empty stays empty.
std::string clean_peer_text(std::string_view text, std::size_t max_length);

} // namespace vessik::online
