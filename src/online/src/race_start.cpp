// The host's race start: every player is checked against the offered race, the first obstacle
// becomes the status text; otherwise the seed, input delay, settings and race players are fixed
// and RaceSetup and a roster go to every machine.
#include <cstdlib>
#include <random>

#include "vessik/online/clock.hpp"
#include "vessik/online/netplay_state.hpp"
#include "vessik/online/session.hpp"

namespace vessik::online {

namespace {

bool needs_pellix(uint8_t car) { return (car >= 23 && car <= 35) || car >= 121; }
bool needs_brimlow(uint8_t car) { return car >= 36 && car <= 56; }

// The first obstacle to the race, or an empty text.
std::string obstacle(const RaceSettings& settings, uint32_t& max_ping) {
    NetplayState& s = netplay_state;
    const auto& roster = s.roster;
    max_ping = 0;
    std::string found;
    for (int i = 1; i < roster_size; i++) {
        const RosterSlot& slot = roster[i];
        if (!slot.active) continue;
        if (slot.connected && found.empty()) {
            if (slot.lobby_status != 4) {
                found = slot.name + " hasn't picked a car.";
            } else if ((settings.required_games & ~slot.games) != 0) {
                found = slot.name + " doesn't have a game ROM this race needs (the Games tab).";
            } else if (slot.text != roster[0].text) {
                found = "Waiting for " + slot.name + "'s game to take your settings (a menu is open on it).";
            }
        }
        max_ping = std::max<uint32_t>(max_ping, slot.ping_ms);
    }
    if (!found.empty()) return found;
    for (int k = 0; k < roster_size; k++) {
        const RosterSlot& first = roster[k];
        if (!first.active || !first.connected || first.machine != k) continue;
        uint32_t seated = 0;
        for (const RosterSlot& slot : roster) seated += slot.active && slot.machine == k ? 1 : 0;
        if (s.local_counts[k] > seated) {
            return "The lobby is full: " + std::to_string(seated) + " of " + first.name + "'s " +
                   std::to_string(s.local_counts[k]) + " players fit (Max Players is " + std::to_string(s.max_players) +
                   "). A player there has to leave Select Player for the race to start.";
        }
    }
    struct Game {
        bool (*needs)(uint8_t);
        uint8_t bit;
        const char* name;
    };
    for (const Game& game : {Game{needs_pellix, game_pellix, "Pellix"}, Game{needs_brimlow, game_brimlow, "Brimlow"}}) {
        auto playing = [](const RosterSlot& slot) { return slot.active && slot.connected; };
        const RosterSlot* owner = nullptr;
        for (const RosterSlot& slot : roster) {
            if (owner == nullptr && playing(slot) && game.needs(slot.car.number())) owner = &slot;
        }
        if (owner == nullptr) continue;
        for (const RosterSlot& slot : roster) {
            if (playing(slot) && (slot.games & game.bit) == 0) {
                return slot.name + " doesn't have the " + game.name + " ROM that " + owner->name +
                       "'s car needs (the Games tab).";
            }
        }
    }
    return {};
}

uint32_t fresh_seed() {
    if (const char* text = std::getenv("VESSIK_ONLINE_SEED")) return uint32_t(std::strtoul(text, nullptr, 0));
    std::random_device device;
    return device();
}

} // namespace

bool start_race(const RaceSettings& settings) {
    NetplayState& s = netplay_state;
    std::lock_guard lock(s.mutex);
    if (!s.is_host || s.state != LobbyState::Lobby) return false;
    s.race_settings = settings;
    s.status_text.clear();
    uint32_t max_ping = 0;
    s.status_text = obstacle(settings, max_ping);
    if (!s.status_text.empty()) return false;
    reset_race_sync();
    s.seed = fresh_seed();
    s.input_delay = max_ping > 259 ? 8 : (max_ping + 37) / 33;
    s.fixed_settings = settings;
    s.race_players = s.roster;
    Bytes setup = start_message(MessageKind::RaceSetup);
    put_u32(setup, s.seed);
    put_u8(setup, uint8_t(s.input_delay));
    put_race_settings(setup, s.fixed_settings);
    put_roster(setup, s.race_players);
    for (const RosterSlot& p : s.race_players) {
        put_bytes16(setup, p.car_data);
        put_bytes16(setup, p.car_colours);
        put_bytes16(setup, p.mod_car_data);
    }
    queue_message(to_all, 0, setup);
    queue_roster();
    s.state = LobbyState::Loading;
    s.race_setup_ns = now_ns();
    s.status_text.clear();
    return true;
}

uint32_t race_seed() {
    std::lock_guard lock(netplay_state.mutex);
    return netplay_state.seed;
}

RaceSettings race_settings() {
    std::lock_guard lock(netplay_state.mutex);
    return netplay_state.fixed_settings;
}

std::vector<RosterSlot> race_players() {
    std::lock_guard lock(netplay_state.mutex);
    return {netplay_state.race_players.begin(), netplay_state.race_players.end()};
}

} // namespace vessik::online
