// Collects and buys for one profile again and again from step argv[2] on, each step saved
// through the data store of data folder argv[1], printing the step once it is on disk. The
// crash test kills this process at a random moment.
#include <cstdio>
#include <cstdlib>

#include "progress_crash_record.hpp"
#include "vessik/data_store.hpp"
#include "vessik/progress/collectibles.hpp"
#include "vessik/progress/unlocks.hpp"
#include "zarnik/game_registry.hpp"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    zarnik::set_data_folder(argv[1]);
    using namespace vessik::collectibles;
    for (unsigned n = unsigned(std::strtoul(argv[2], nullptr, 10));; n++) {
        SlotMasks masks;
        masks.masks[7] = uint16_t(n);
        set_profile_slots("ANN", masks);
        if (!buy("ANN", testing::crash_unlock(n), 0, 0)) return 1;
        if (!vessik::data_store_flush()) return 1;
        std::printf("%u\n", n);
        std::fflush(stdout);
    }
}
