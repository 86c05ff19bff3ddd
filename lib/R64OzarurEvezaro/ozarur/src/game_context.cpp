#include "ozarur/game_context.hpp"

#include <cstdio>

#include "ozarur/platform/process.hpp"

namespace ozarur {

void set_fr_mode(GameContext& context, bool fr) {
    // FR = 0: the upper half of fpr[0]; FR = 1: the low half of fpr[1].
    context.odd_single_base = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(&context.fpr[0]) + 4 + 4 * int(fr));
    context.fr_mode = fr ? 1 : 0;
}

void reset_context(GameContext& context) {
    context = GameContext{};
    set_fr_mode(context, false);
}

void write_status_register(GameContext& context, uint32_t value) {
    uint32_t changed = value ^ context.status;
    if (changed & status_fr_bit) {
        set_fr_mode(context, (value & status_fr_bit) != 0);
        changed &= ~status_fr_bit;
    }
    if (changed != 0) {
        std::printf("Unhandled status register bits changed: 0x%08X\n", changed);
        platform::quick_exit(1);
    }
    context.status = value;
}

int64_t read_status_register(const GameContext& context) { return int64_t(int32_t(context.status)); }

GameContext& thread_local_context() {
    thread_local GameContext context = [] {
        GameContext c{};
        set_fr_mode(c, false);
        return c;
    }();
    return context;
}

} // namespace ozarur
