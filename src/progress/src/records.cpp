#include "vessik/progress/records.hpp"

#include "vessik/progress/player_records.hpp"

namespace vessik::progress {

std::mutex& records_mutex() {
    static std::mutex mutex;
    return mutex;
}

RecordsState& records_state() {
    static RecordsState state;
    return state;
}

} // namespace vessik::progress

void records_reset_slot(uint8_t* rdram, uint32_t slot) {
    using namespace vessik::progress;
    if (slot >= player_record_slots) {
        return;
    }
    std::lock_guard lock(records_mutex());
    // Read before the game wipes the record, so this is the name being deleted.
    std::string name = player_record_name(rdram, slot);
    RecordsState& state = records_state();
    state.profiles.erase(name);
    state.custom.erase(name);
}
