// A client's handling of its host: Hello when the connection is made, then the host's messages
// mirrored into the session block, and the loss of the host. Runs on the network thread with the
// netplay mutex held. Texts from the host are cleaned to plain printable text before they are
// kept; frames far ahead of this machine's game are not kept.
#include "vessik/online/log.hpp"
#include "vessik/online/netplay_state.hpp"
#include "vessik/online/session.hpp"

namespace vessik::online {

namespace {

NetplayState& s = netplay_state;

// The most host states a client keeps at once (one resync is in flight at a time).
constexpr std::size_t max_host_states = 4;

bool loading_or_racing() { return s.state == LobbyState::Loading || s.state == LobbyState::Racing; }
bool in_window(uint32_t frame) { return uint64_t(frame) < uint64_t(s.client_frame) + frame_window; }

void clean_roster_names(std::array<RosterSlot, roster_size>& slots) {
    for (RosterSlot& slot : slots) slot.name = clean_peer_text(slot.name, 16);
}

void joined(MessageReader& r) {
    uint8_t slot = r.u8();
    std::string name = clean_peer_text(r.str8(), 32);
    uint8_t limit = r.u8();
    if (r.failed || slot >= roster_size) return;
    log("[online] joined lobby \"%s\" as player %d\n", name.c_str(), slot + 1);
    s.local_slot = slot;
    s.own_track_hash = 0;
    s.own_track_missing = 0;
    s.lobby_name = name;
    s.max_players = limit;
    s.state = LobbyState::Lobby;
    s.status_text.clear();
}

void rejected(MessageReader& r) {
    s.status_text = clean_peer_text(r.str8(), 255);
    log("[online] rejected: %s\n", s.status_text.c_str());
}

void roster(MessageReader& r) {
    std::array<RosterSlot, roster_size> slots;
    read_roster(r, slots);
    if (r.failed) return;
    clean_roster_names(slots);
    s.roster = std::move(slots);
}

void lobby_settings(MessageReader& r) {
    RaceSettings settings;
    read_race_settings(r, settings);
    if (!r.failed) s.race_settings = std::move(settings);
}

void race_setup(MessageReader& r) {
    uint32_t seed = r.u32();
    uint8_t delay = r.u8();
    RaceSettings settings;
    read_race_settings(r, settings);
    std::array<RosterSlot, roster_size> players;
    read_roster(r, players);
    for (RosterSlot& p : players) {
        p.car_data = r.bytes16();
        p.car_colours = r.bytes16();
        p.mod_car_data = r.bytes16();
    }
    if (r.failed || s.state != LobbyState::Lobby) return;
    clean_roster_names(players);
    reset_race_sync();
    s.seed = seed;
    s.input_delay = delay == 0 ? 1 : delay;
    s.fixed_settings = std::move(settings);
    s.race_players = std::move(players);
    s.state = LobbyState::Loading;
    s.status_text.clear();
}

void race_start(MessageReader&) {
    if (s.state != LobbyState::Loading) return;
    s.started = 1;
    s.state = LobbyState::Racing;
    s.cv.notify_all();
}

void relayed_inputs(MessageReader& r) {
    uint32_t frame = r.u32();
    uint8_t flag = r.u8();
    std::array<uint64_t, roster_size> records{};
    for (uint64_t& record : records) record = read_input(r).pack();
    if (r.failed || !loading_or_racing() || !in_window(frame)) return;
    s.relayed[frame] = records;
    s.resync_flags[frame] = flag;
    s.cv.notify_all();
}

void race_stopped(MessageReader& r) {
    std::string reason = clean_peer_text(r.str8(), 255);
    if (r.failed || reason.empty()) reason = "The race couldn't start: the games set it up differently.";
    if (!loading_or_racing()) return;
    s.status_text = reason;
    s.race_over = 1;
    s.cv.notify_all();
}

void host_menu(MessageReader& r) {
    HostMenuState menu = read_host_menu(r);
    if (r.failed) return;
    menu.text = clean_peer_text(menu.text, 255);
    s.host_menu = std::move(menu);
    s.host_menu_new = 1;
}

void host_state(MessageReader& r) {
    uint32_t frame = r.u32();
    Bytes state = read_bytes32(r);
    if (r.failed || !loading_or_racing() || !in_window(frame)) return;
    if (s.host_states.size() >= max_host_states && s.host_states.count(frame) == 0) {
        auto last = std::prev(s.host_states.end());
        if (last->first < frame) return;
        s.host_states.erase(last);
    }
    s.host_states[frame] = std::move(state);
    s.cv.notify_all();
}

void resync_notice(MessageReader& r) {
    std::string text = clean_peer_text(r.str8(), 255);
    if (!r.failed) set_notice(text);
}

void last_frame(MessageReader& r) {
    uint32_t frame = r.u32();
    if (r.failed || !loading_or_racing()) return;
    s.last_frame = frame;
    s.cv.notify_all();
}

using Handler = void (*)(MessageReader& reader);

// By message kind; kinds a client does not take are empty.
constexpr std::array<Handler, 0x18> handlers = {
    nullptr,        // 0x00
    nullptr,        // 0x01 Hello
    joined,         // 0x02 Joined
    rejected,       // 0x03 Rejected
    roster,         // 0x04 Roster
    lobby_settings, // 0x05 LobbySettings
    nullptr,        // 0x06 LocalPlayers
    nullptr,        // 0x07 LobbyStatus
    nullptr,        // 0x08 PlayerName
    race_setup,     // 0x09 RaceSetup
    nullptr,        // 0x0A RaceLoaded
    race_start,     // 0x0B RaceStart
    nullptr,        // 0x0C Inputs
    relayed_inputs, // 0x0D RelayedInputs
    nullptr,        // 0x0E StateHash
    nullptr,        // 0x0F
    race_stopped,   // 0x10 RaceStopped
    nullptr,        // 0x11 RaceEnded
    nullptr,        // 0x12 SlotText
    host_menu,      // 0x13 HostMenu
    nullptr,        // 0x14 ModCars
    host_state,     // 0x15 HostState
    resync_notice,  // 0x16 ResyncNotice
    last_frame,     // 0x17 LastFrame
};

} // namespace

void client_receive(MessageReader& reader, uint8_t kind) {
    if (kind < handlers.size() && handlers[kind] != nullptr) handlers[kind](reader);
}

void client_connected(ENetPeer* peer) {
    Bytes hello = start_message(MessageKind::Hello);
    put_u32(hello, protocol_version);
    put_str8(hello, app_version());
    put_str8(hello, display_name());
    put_car_choice(hello, s.local_players.front().car);
    put_u8(hello, s.games);
    put_str16(hello, s.slot_text);
    put_mod_cars(hello, s.mod_cars);
    send_to_peer(peer, 0, hello);
}

void client_disconnected() {
    s.host_peer = nullptr;
    if (s.state != LobbyState::Joining) {
        if (s.state == LobbyState::Lobby || s.status_text.empty()) {
            s.status_text = "The host closed the lobby or the connection was lost.";
        }
        s.lobby_lost.exchange(1);
    } else if (s.status_text.empty()) {
        s.status_text = "Couldn't reach the host. If they're on another network, they may need to forward UDP port " +
                        std::to_string(s.port) + " to their computer.";
    }
    end_session();
    s.running.exchange(0);
}

} // namespace vessik::online
