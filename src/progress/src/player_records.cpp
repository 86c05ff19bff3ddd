#include "vessik/progress/player_records.hpp"

#include "ozarur/game_memory.hpp"

namespace vessik::progress {

std::optional<uint32_t> player_record_slot(uint32_t address) {
    uint32_t offset = address - player_record_base;
    if (offset >= 4 * player_record_group_size) {
        return std::nullopt;
    }
    uint32_t group = offset / player_record_group_size;
    uint32_t within = offset - group * player_record_group_size;
    if (within >= 5 * player_record_size || within % player_record_size != 0) {
        return std::nullopt;
    }
    return group * 5 + within / player_record_size;
}

std::string player_record_name(uint8_t* rdram, uint32_t slot) {
    return player_name_at(rdram, player_record_address(slot));
}

std::string player_name_at(uint8_t* rdram, uint32_t record_address) {
    uint32_t address = record_address + player_name_offset;
    std::string name;
    for (uint32_t i = 0; i < player_name_length; i++) {
        uint8_t c = ozarur::game_byte(rdram, address + i);
        if (c == 0) break;
        name.push_back(char(c));
    }
    return name;
}

} // namespace vessik::progress
