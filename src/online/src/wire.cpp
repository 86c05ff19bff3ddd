// Builders and the bounds-checked reader of protocol 12's fields and shared records.
#include "vessik/online/wire.hpp"

#include <algorithm>

namespace vessik::online {

uint64_t InputRecord::pack() const {
    return uint64_t(buttons) | uint64_t(uint8_t(stick_x)) << 16 | uint64_t(uint8_t(stick_y)) << 24 |
           uint64_t(analog_a) << 32 | uint64_t(analog_b) << 40 | uint64_t(port_state) << 48;
}

InputRecord InputRecord::unpack(uint64_t packed) {
    InputRecord r;
    r.buttons = uint16_t(packed);
    r.stick_x = int8_t(uint8_t(packed >> 16));
    r.stick_y = int8_t(uint8_t(packed >> 24));
    r.analog_a = uint8_t(packed >> 32);
    r.analog_b = uint8_t(packed >> 40);
    r.port_state = uint8_t(packed >> 48);
    return r;
}

Bytes start_message(MessageKind kind) { return Bytes{uint8_t(kind)}; }

void put_u8(Bytes& out, uint8_t value) { out.push_back(value); }

void put_u16(Bytes& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put_u32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

namespace {

// A count of `width` bytes, then at most as many bytes of the text or blob as the count can say.
template <typename Text>
void put_counted(Bytes& out, const Text& text, int width) {
    std::size_t n = std::min<std::size_t>(text.size(), width == 1 ? 255 : 65535);
    width == 1 ? put_u8(out, uint8_t(n)) : put_u16(out, uint16_t(n));
    out.insert(out.end(), text.begin(), text.begin() + std::ptrdiff_t(n));
}

} // namespace

void put_str8(Bytes& out, const std::string& text) { put_counted(out, text, 1); }
void put_str16(Bytes& out, const std::string& text) { put_counted(out, text, 2); }
void put_bytes16(Bytes& out, const Bytes& blob) { put_counted(out, blob, 2); }

void put_car_choice(Bytes& out, const CarChoice& car) { out.insert(out.end(), car.bytes.begin(), car.bytes.end()); }

void put_input(Bytes& out, const InputRecord& record) {
    uint64_t packed = record.pack();
    for (int i = 0; i < 7; i++) out.push_back(uint8_t(packed >> (8 * i)));
}

void put_mod_cars(Bytes& out, const ModCarList& list) {
    for (uint32_t id : list) put_u32(out, id);
}

void put_race_settings(Bytes& out, const RaceSettings& s) {
    put_u8(out, s.arena_kind);
    put_u8(out, s.race_kind);
    put_u8(out, s.mode_id);
    put_u8(out, s.track_id);
    out.insert(out.end(), s.options.begin(), s.options.end());
    put_u8(out, s.required_games);
    put_u8(out, s.battle_points);
    put_u8(out, s.battle_minutes);
    put_u8(out, s.race_battle);
    put_str8(out, s.track_key);
    put_str8(out, s.track_name);
    put_bytes16(out, s.circuit_state);
}

void put_local_player(Bytes& out, const LocalPlayer& player) {
    put_str8(out, player.name);
    put_car_choice(out, player.car);
    put_bytes16(out, player.car_data);
    put_bytes16(out, player.car_colours);
    put_bytes16(out, player.mod_car_data);
}

void put_host_menu(Bytes& out, const HostMenuState& menu) {
    put_u8(out, menu.menu_screen);
    put_race_settings(out, menu.settings);
    put_u8(out, menu.first);
    put_u8(out, menu.second);
    put_str8(out, menu.text);
    put_bytes16(out, menu.blob);
}

void put_roster(Bytes& out, const std::array<RosterSlot, roster_size>& slots) {
    for (const RosterSlot& s : slots) {
        put_u8(out, uint8_t((s.active & 1) | (s.connected & 1) << 1 | (s.track_missing & 1) << 2 |
                            (s.in_race & 1) << 3));
        put_u8(out, s.machine);
        put_u8(out, s.local_index);
        put_u8(out, s.lobby_status);
        put_u32(out, s.track_hash);
        put_str8(out, s.name);
        put_u16(out, s.ping_ms);
        put_car_choice(out, s.car);
        put_u8(out, s.games);
        put_str16(out, s.text);
        put_mod_cars(out, s.mod_cars);
    }
}

// Reader.

uint8_t MessageReader::u8() {
    if (position < size) return data[position++];
    failed = 1;
    return 0;
}

uint16_t MessageReader::u16() {
    uint16_t lo = u8();
    return uint16_t(lo | u8() << 8);
}

uint32_t MessageReader::u32() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= uint32_t(u8()) << shift;
    return value;
}

namespace {

// `count` bytes after the count field, or nothing (and failed) when fewer remain.
template <typename Out>
Out take(MessageReader& r, std::size_t count) {
    if (count > r.remaining()) {
        r.failed = 1;
        return {};
    }
    Out out(r.data + r.position, r.data + r.position + count);
    r.position += count;
    return out;
}

} // namespace

std::string MessageReader::str8() { return take<std::string>(*this, u8()); }
std::string MessageReader::str16() { return take<std::string>(*this, u16()); }
Bytes MessageReader::bytes16() { return take<Bytes>(*this, u16()); }

Bytes read_bytes32(MessageReader& r) {
    uint32_t count = r.u32();
    if (r.failed) return {};
    return take<Bytes>(r, count);
}

CarChoice read_car_choice(MessageReader& r) {
    CarChoice car;
    for (uint8_t& b : car.bytes) b = r.u8();
    return car;
}

InputRecord read_input(MessageReader& r) {
    uint64_t packed = r.u16();
    for (int i = 2; i < 7; i++) packed |= uint64_t(r.u8()) << (8 * i);
    return InputRecord::unpack(packed);
}

ModCarList read_mod_cars(MessageReader& r) {
    ModCarList list{};
    for (uint32_t& id : list) id = r.u32();
    return list;
}

LocalPlayer read_local_player(MessageReader& r) {
    LocalPlayer p;
    p.name = r.str8();
    p.car = read_car_choice(r);
    p.car_data = r.bytes16();
    p.car_colours = r.bytes16();
    p.mod_car_data = r.bytes16();
    return p;
}

HostMenuState read_host_menu(MessageReader& r) {
    HostMenuState m;
    m.menu_screen = r.u8();
    read_race_settings(r, m.settings);
    m.first = r.u8();
    m.second = r.u8();
    m.text = r.str8();
    m.blob = r.bytes16();
    return m;
}

void read_roster(MessageReader& r, std::array<RosterSlot, roster_size>& slots) {
    for (RosterSlot& s : slots) {
        s = RosterSlot{};
        uint8_t flags = r.u8();
        s.active = flags & 1;
        s.connected = flags >> 1 & 1;
        s.track_missing = flags >> 2 & 1;
        s.in_race = flags >> 3 & 1;
        s.machine = r.u8();
        s.local_index = r.u8();
        if (s.machine >= roster_size || s.local_index >= max_local_players) r.failed = 1;
        s.lobby_status = r.u8();
        s.track_hash = r.u32();
        s.name = r.str8();
        s.ping_ms = r.u16();
        s.car = read_car_choice(r);
        s.games = r.u8();
        s.text = r.str16();
        if (s.text.size() > max_slot_text) r.failed = 1;
        s.mod_cars = read_mod_cars(r);
    }
}

void read_race_settings(MessageReader& r, RaceSettings& s) {
    s = RaceSettings{};
    s.arena_kind = r.u8();
    s.race_kind = r.u8();
    s.mode_id = r.u8();
    s.track_id = r.u8();
    for (uint8_t& b : s.options) b = r.u8();
    s.required_games = r.u8();
    s.battle_points = r.u8();
    s.battle_minutes = r.u8();
    s.race_battle = r.u8();
    s.track_key = r.str8();
    // Shown to the player: another machine's text is kept as plain printable text.
    s.track_name = clean_peer_text(r.str8(), 255);
    s.circuit_state = r.bytes16();
}

} // namespace vessik::online
