#include "gamecode/testing/state_hash.hpp"

#include <xxhash.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "ozarur/game_memory.hpp"

namespace gamecode::testing {

uint64_t state_hash(uint8_t* rdram, std::span<const MemoryRange> ranges) {
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), XXH3_freeState);
    if (!state || XXH3_64bits_reset(state.get()) != XXH_OK) {
        throw std::runtime_error("no XXH3 state");
    }
    uint8_t chunk[4096];
    for (const MemoryRange& range : ranges) {
        for (uint32_t done = 0; done < range.size;) {
            uint32_t n = std::min<uint32_t>(sizeof chunk, range.size - done);
            ozarur::copy_from_game(rdram, chunk, range.begin + done, n);
            XXH3_64bits_update(state.get(), chunk, n);
            done += n;
        }
    }
    return XXH3_64bits_digest(state.get());
}

} // namespace gamecode::testing
