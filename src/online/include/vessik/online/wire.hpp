#pragma once
// The byte forms of protocol 12: builders that append fields to a message (writers cut over-long
// texts and blobs, never fail) and the bounds-checked cursor that reads a received one (a read
// past the end yields zero or an empty value and marks the message failed; nothing is allocated
// for a count that runs past the end). Every integer is little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vessik/online/records.hpp"

namespace vessik::online {

using Bytes = std::vector<uint8_t>;

// Builders.
Bytes start_message(MessageKind kind);
void put_u8(Bytes& out, uint8_t value);
void put_u16(Bytes& out, uint16_t value);
void put_u32(Bytes& out, uint32_t value);
void put_str8(Bytes& out, const std::string& text);
void put_str16(Bytes& out, const std::string& text);
void put_bytes16(Bytes& out, const Bytes& blob);
void put_car_choice(Bytes& out, const CarChoice& car);
void put_input(Bytes& out, const InputRecord& record);
void put_mod_cars(Bytes& out, const ModCarList& list);
void put_race_settings(Bytes& out, const RaceSettings& settings);
void put_local_player(Bytes& out, const LocalPlayer& player);
void put_host_menu(Bytes& out, const HostMenuState& menu);
// The eight roster entries (blobs are not part of an entry).
void put_roster(Bytes& out, const std::array<RosterSlot, roster_size>& slots);

// The cursor over one received message.
struct MessageReader {
    uint8_t failed = 0;
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;

    MessageReader(const uint8_t* bytes, std::size_t length) : data(bytes), size(length) {}
    explicit MessageReader(const Bytes& bytes) : data(bytes.data()), size(bytes.size()) {}

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    std::string str8();
    std::string str16();
    Bytes bytes16();
    std::size_t remaining() const { return size - position; }
    bool ok() const { return failed == 0; }
};

Bytes read_bytes32(MessageReader& reader);
CarChoice read_car_choice(MessageReader& reader);
InputRecord read_input(MessageReader& reader);
ModCarList read_mod_cars(MessageReader& reader);
LocalPlayer read_local_player(MessageReader& reader);
HostMenuState read_host_menu(MessageReader& reader);
// Eight roster entries into default slots; all eight are read even after a failure. A machine
// above 7, a local index above 3 or a slot text above `max_slot_text` marks the reader failed.
void read_roster(MessageReader& reader, std::array<RosterSlot, roster_size>& slots);
void read_race_settings(MessageReader& reader, RaceSettings& settings);

} // namespace vessik::online
