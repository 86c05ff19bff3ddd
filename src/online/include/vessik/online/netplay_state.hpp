#pragma once
// `netplay_state`: the one process-wide block of online play, and the operations on it that the
// online modules share. Every field is guarded by `mutex` unless its comment says otherwise;
// the functions below run with `mutex` held by the caller and take no lock themselves.
//
// Lock order: `mutex` before `thread_mutex`, the port mapping's, the LAN list's and the log's;
// never the reverse. `leave` takes one lock at a time.
#include <enet/enet.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vessik/online/records.hpp"
#include "vessik/online/wire.hpp"

namespace vessik::online {

inline constexpr uint32_t no_frame = 0xFFFFFFFF;

// A message waiting for the network thread: target 0..7 the peer of that slot, -1 the host,
// -2 every connected peer.
struct OutboxMessage {
    int32_t target = 0;
    uint8_t channel = 0;
    Bytes bytes;
};
inline constexpr int32_t to_host = -1;
inline constexpr int32_t to_all = -2;

struct LoadReport {
    uint8_t loaded = 0;
    uint32_t start_hash = 0;
    uint32_t track_hash = 0;
    uint32_t cars_hash = 0;
};

struct HashEntry {
    uint32_t hash = 0;
    uint8_t present = 0;
};

// A connection the host has accepted that holds no slot yet (or was refused): it must say Hello
// within `hello_deadline_ns` of connecting or it is disconnected, so that peers that never speak
// cannot hold the seven peer places.
struct PendingPeer {
    ENetPeer* peer = nullptr;
    int64_t since_ns = 0;
};
inline constexpr int64_t hello_deadline_ns = 10'000'000'000;
inline constexpr int pending_peers = 7;

struct NetplayState {
    std::mutex mutex;
    // Broadcast when inputs, host states, the start or the race-over flag change.
    std::condition_variable cv;

    // Session and lobby.
    LobbyState state = LobbyState::Offline;
    uint8_t is_host = 0;
    int32_t local_slot = -1;
    uint16_t port = default_port;
    int32_t max_players = roster_size;
    std::string lobby_name;
    std::string status_text;
    std::atomic<uint8_t> lobby_lost{0}; // no lock
    std::array<RosterSlot, roster_size> roster{};
    std::array<RosterSlot, roster_size> race_players{};
    std::array<uint32_t, roster_size> local_counts{};
    RaceSettings race_settings;       // the lobby's current settings
    RaceSettings fixed_settings;      // the settings fixed at race start
    HostMenuState host_menu;          // client: the last host menu received
    uint8_t host_menu_new = 0;
    Bytes host_menu_bytes;            // host: the last HostMenu sent
    uint32_t host_menu_repeats = 0;
    std::string notice;
    int64_t notice_ns = 0;

    // This machine's offer.
    std::string player_name = "Player";
    std::string profile_name;
    std::string slot_text;
    uint8_t games = 0;
    ModCarList mod_cars{};
    std::vector<LocalPlayer> local_players{LocalPlayer{}};
    uint32_t own_track_hash = 0;
    uint8_t own_track_missing = 0;
    uint32_t seed = 0;

    // Transport and threads.
    ENetHost* enet_host = nullptr;
    ENetPeer* host_peer = nullptr;
    std::array<ENetPeer*, roster_size> peers{};  // by the machine's first slot; 0 stays empty
    std::array<PendingPeer, pending_peers> pending{};
    std::mutex thread_mutex;                     // guards `thread`
    std::thread thread;
    std::atomic<uint8_t> running{0};             // no lock
    std::vector<OutboxMessage> outbox;
    // A roster broadcast was asked for; the network thread sends one per pass at most.
    uint8_t roster_pending = 0;
    int64_t last_roster_ns = 0;
    int64_t last_beacon_ns = 0;
    int64_t last_ping_ns = 0;
    int64_t connect_start_ns = 0;

    // Lockstep bookkeeping.
    uint32_t input_delay = 1;
    uint32_t last_frame = no_frame;
    uint32_t resync_frame = no_frame;
    uint8_t started = 0;
    uint8_t race_over = 0;
    uint32_t next_frame = 0;
    int64_t last_progress_ns = 0;
    int64_t race_setup_ns = 0;
    std::array<uint32_t, roster_size> end_frames{};
    std::array<std::map<uint32_t, uint64_t>, roster_size> inputs;
    std::map<uint32_t, std::array<uint64_t, roster_size>> relayed;
    std::map<uint32_t, uint8_t> resync_flags;
    std::map<uint32_t, Bytes> host_states;
    std::map<uint32_t, std::array<HashEntry, roster_size>> hashes;
    uint32_t hash_start = 0;
    uint32_t mismatches = 0;
    // The one machine every mismatch since the last agreeing frame came from (-1 none yet, -2
    // more than one, or the host's own players disagreed).
    int32_t mismatch_machine = -1;
    uint32_t resync_count = 0;
    std::array<LoadReport, roster_size> load{};
    uint8_t waiting = 0;
    int64_t wait_start_ns = 0;
    // Client: the frame its game waits for; relayed frames and host states further ahead than
    // `frame_window` are not kept.
    uint32_t client_frame = 0;
};

extern NetplayState netplay_state;

// Session state (caller holds `mutex`).
void seat_local_players(int machine, const std::vector<LocalPlayer>& players);
void copy_machine_fields(int machine);
void reset_race_sync();
void end_session();
// A copy of the roster with `in_race` filled as the host hands it out.
std::array<RosterSlot, roster_size> roster_copy();
int active_slot_count();
std::string display_name();

// Outbox (caller holds `mutex`).
void queue_message(int32_t target, uint8_t channel, Bytes& bytes);
// Asks for a roster broadcast to every connected peer; the network thread builds it from the
// roster of that moment, after what was queued before, and sends at most one per pass.
void queue_roster();
Bytes build_roster();

// Sending at once on the network thread (caller holds `mutex`).
void send_to_peer(ENetPeer* peer, uint8_t channel, const Bytes& bytes);
void send_to_all_peers(uint8_t channel, const Bytes& bytes);
void reject_peer(ENetPeer* peer, const std::string& reason);
Bytes settings_message();

// Event handling on the network thread (caller holds `mutex`).
void read_packet(ENetEvent& event);
void host_receive(int sender, ENetPeer* peer, MessageReader& reader, uint8_t kind);
void host_connected(ENetPeer* peer);
void host_disconnected(ENetPeer* peer);
void client_connected(ENetPeer* peer);
void client_receive(MessageReader& reader, uint8_t kind);
void client_disconnected();
void network_thread();
// The host's checks of one network pass: load check, relay with the silent-player drop, hash
// comparison, and connections that never said Hello.
void host_race_checks(int64_t now);

// Race control on the host (caller holds `mutex`).
void check_loaded();
void announce_resync(const std::string& reason);
void drop_machine(int machine);
void set_notice(const std::string& text);
// Stops the race everywhere with `text` (RaceStopped to every peer, status and race-over here).
void stop_race_everywhere(const std::string& text);

// Watching a session (tests and diagnostics): called on the network thread with `mutex` held,
// for every message received (after it was handled) and at the end of a pass in which the
// lobby state or the status text changed.
enum class SessionEventKind : uint8_t { Received, Changed };
struct SessionEvent {
    SessionEventKind kind;
    uint8_t message = 0;
};
using SessionObserver = void (*)(const SessionEvent&);
void set_session_observer(SessionObserver observer);
void notify_observer(const SessionEvent& event);

} // namespace vessik::online
