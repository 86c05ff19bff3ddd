#pragma once
// Online play's session: hosting, joining and leaving, the accessors that the UI and the game
// read (each takes the netplay mutex for a copy), this machine's lobby updates, the race start
// and the lockstep calls of the per-frame driver.
//
// Threads: the UI thread calls host, join, leave and the accessors; the game thread calls the
// lobby updates, the race start and the lockstep calls; one network thread per session does all
// of ENet (see netplay_state.hpp). Problems reach the user as one English sentence in
// `status_text`; nothing here throws for them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vessik/online/records.hpp"

namespace vessik::online {

// Accessors.
uint32_t lobby_state();
bool is_host();
int32_t local_slot();
std::vector<RosterSlot> roster();
int32_t max_players();
std::string lobby_name();
std::string status_text();
uint16_t port();
bool take_lobby_lost();
void set_games(uint8_t mask);
std::string upnp_text();
std::string upnp_address();
std::vector<std::string> local_addresses();
// "1.0.55-" + the build identifier + "-p12".
std::string app_version();
// Starts ENet once per process; false when it cannot be used.
bool enet_ready();

// Hosting, joining and leaving.
struct HostRequest {
    std::string lobby_name;
    uint16_t port = default_port; // 0: a free port the system picks
    int32_t max_players = roster_size;
    bool map_port = false;
};
bool host(const HostRequest& request);
bool join(const std::string& address);
void leave();
// Joins the network thread once it has stopped by itself.
void join_network_thread();
// The process-exit handler: leaves, stops the LAN listener, shuts ENet down.
void shutdown_network();

// Race start (host) and the values it fixes.
bool start_race(const RaceSettings& settings);
uint32_t race_seed();
RaceSettings race_settings();
std::vector<RosterSlot> race_players();

// This machine's lobby updates.
void set_player_name(const std::string& text);
void set_profile_name(const std::string& text);
void set_local_players(const std::vector<LocalPlayer>& players);
void set_lobby_status(uint8_t status);
void set_track_state(uint32_t hash, bool missing);
void send_slot_text(const std::string& text);
void send_mod_cars(const ModCarList& list);
void send_host_menu(const HostMenuState& state);
bool take_host_menu(HostMenuState& out);
uint32_t track_key_hash(const std::string& text);

// Lockstep calls of the per-frame driver.
bool lockstep_active();
uint32_t input_delay();
void send_loaded(uint32_t start_hash, uint32_t track_hash, uint32_t cars_hash);
void send_inputs(uint32_t frame, const std::vector<InputRecord>& records);
// 0 the controls are in, 1 timed out (negative timeout: none), 2 the race is over.
int wait_inputs(uint32_t frame, InputRecord (&out)[roster_size], int timeout_ms, uint8_t* resync_flag = nullptr);
void send_hash(uint32_t frame, uint32_t hash);
void send_state(uint32_t frame, std::vector<uint8_t> state);
int wait_state(uint32_t frame, std::vector<uint8_t>& out, int timeout_ms);
// `frame` -1 when there is no frame to report.
void end_race(uint32_t frame);
std::string waiting_text();

} // namespace vessik::online
