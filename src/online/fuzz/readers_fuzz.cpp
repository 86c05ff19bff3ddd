// The shared record readers and the LAN beacon reader on arbitrary bytes: the first byte picks
// the reader.
#include <cstddef>
#include <cstdint>

#include "vessik/online/lan.hpp"
#include "vessik/online/wire.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vessik::online;
    if (size == 0) return 0;
    MessageReader reader(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        std::array<RosterSlot, roster_size> slots;
        read_roster(reader, slots);
        break;
    }
    case 1: {
        RaceSettings settings;
        read_race_settings(reader, settings);
        break;
    }
    default:
        read_beacon(data + 1, size - 1, "1.0.55-0000000000-p12");
        break;
    }
    if (reader.position > size - 1) __builtin_trap();
    return 0;
}
