// This machine's offer to the lobby: each call stores the new value and, when it changed and
// the lobby state allows, the host writes it into its own slots and sends a roster, a client
// sends the matching message to the host.
#include "vessik/online/log.hpp"
#include "vessik/online/netplay_state.hpp"
#include "vessik/online/session.hpp"

namespace vessik::online {

namespace {

NetplayState& s = netplay_state;

bool in_session() {
    return s.state == LobbyState::Lobby || s.state == LobbyState::Loading || s.state == LobbyState::Racing;
}

void send_player_name() {
    if (!in_session()) return;
    std::string name = display_name();
    if (s.is_host) {
        if (s.roster[0].name == name) return;
        s.roster[0].name = name;
        queue_roster();
        return;
    }
    Bytes message = start_message(MessageKind::PlayerName);
    put_str8(message, name);
    queue_message(to_host, 0, message);
}

void send_lobby_status() {
    Bytes message = start_message(MessageKind::LobbyStatus);
    put_u8(message, s.local_slot >= 0 ? s.roster[s.local_slot].lobby_status : 0);
    put_u32(message, s.own_track_hash);
    put_u8(message, s.own_track_missing);
    queue_message(to_host, 0, message);
}

} // namespace

void set_player_name(const std::string& text) {
    std::lock_guard lock(s.mutex);
    std::string before = display_name();
    s.player_name = clean_name(text);
    if (display_name() != before) send_player_name();
}

void set_profile_name(const std::string& text) {
    if (text.empty()) return;
    std::lock_guard lock(s.mutex);
    std::string name = clean_name(text);
    if (name == s.profile_name) return;
    s.profile_name = name;
    send_player_name();
}

void set_local_players(const std::vector<LocalPlayer>& players) {
    if (players.empty()) return;
    std::lock_guard lock(s.mutex);
    s.local_players.assign(players.begin(), players.begin() + std::min<std::size_t>(players.size(), max_local_players));
    if (s.state != LobbyState::Lobby) return;
    if (s.is_host) {
        seat_local_players(0, s.local_players);
        queue_roster();
        return;
    }
    Bytes message = start_message(MessageKind::LocalPlayers);
    put_u8(message, uint8_t(s.local_players.size()));
    for (const LocalPlayer& player : s.local_players) put_local_player(message, player);
    queue_message(to_host, 0, message);
}

void set_lobby_status(uint8_t status) {
    std::lock_guard lock(s.mutex);
    if (s.state != LobbyState::Lobby) return;
    if (s.is_host) {
        if (s.roster[0].lobby_status == status) return;
        s.roster[0].lobby_status = status;
        copy_machine_fields(0);
        queue_roster();
        return;
    }
    if (s.local_slot < 0 || s.roster[s.local_slot].lobby_status == status) return;
    s.roster[s.local_slot].lobby_status = status;
    send_lobby_status();
}

void set_track_state(uint32_t hash, bool missing) {
    std::lock_guard lock(s.mutex);
    if (s.is_host || s.state != LobbyState::Lobby || s.local_slot < 0) return;
    if (s.own_track_hash == hash && s.own_track_missing == uint8_t(missing)) return;
    s.own_track_hash = hash;
    s.own_track_missing = missing ? 1 : 0;
    send_lobby_status();
}

void send_slot_text(const std::string& text) {
    std::lock_guard lock(s.mutex);
    if (text == s.slot_text) return;
    if (text.size() > max_slot_text) {
        log("[online] kept the old slot text: the new one has %zu bytes\n", text.size());
        return;
    }
    s.slot_text = text;
    if (s.state != LobbyState::Lobby) return;
    if (s.is_host) {
        s.roster[0].text = text;
        queue_roster();
        return;
    }
    Bytes message = start_message(MessageKind::SlotText);
    put_str16(message, text);
    queue_message(to_host, 0, message);
}

void send_mod_cars(const ModCarList& list) {
    std::lock_guard lock(s.mutex);
    if (list == s.mod_cars) return;
    s.mod_cars = list;
    if (!in_session() || s.local_slot < 0) return;
    if (s.is_host) {
        s.roster[0].mod_cars = list;
        copy_machine_fields(0);
        queue_roster();
        return;
    }
    Bytes message = start_message(MessageKind::ModCars);
    put_mod_cars(message, list);
    queue_message(to_host, 0, message);
}

void send_host_menu(const HostMenuState& state) {
    std::lock_guard lock(s.mutex);
    if (!s.is_host || s.state != LobbyState::Lobby) return;
    s.race_settings = state.settings;
    Bytes message = start_message(MessageKind::HostMenu);
    put_host_menu(message, state);
    if (message == s.host_menu_bytes && ++s.host_menu_repeats < 30) return;
    s.host_menu_bytes = message;
    s.host_menu_repeats = 0;
    queue_message(to_all, 0, message);
}

bool take_host_menu(HostMenuState& out) {
    std::lock_guard lock(s.mutex);
    if (s.is_host || !s.host_menu_new) return false;
    out = s.host_menu;
    return true;
}

uint32_t track_key_hash(const std::string& text) {
    if (text.empty()) return 0;
    uint32_t hash = 0x811C9DC5;
    for (char c : text) {
        hash ^= uint8_t(c);
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

} // namespace vessik::online
