#include "gamecode/testing/game_sections.hpp"

#include "gamecode/sections.hpp"
#include "ozarur/game_context.hpp"
#include "zarnik/sections.hpp"

namespace gamecode::testing {

void register_game_sections() {
    const zarnik::OverlayConfig& config = game_overlay_config();
    for (std::size_t s = 0; s < config.num_sections; ++s) {
        const zarnik::SectionTableEntry& section = config.sections[s];
        for (uint64_t i = 0; i < section.num_functions; ++i) {
            zarnik::register_function_at_vram(section.vram + section.functions[i].offset, section.functions[i].function);
        }
    }
}

void run_translated_entry(uint8_t* rdram, uint32_t entry, uint32_t stack_pointer, uint32_t argument) {
    ozarur::GameContext context;
    ozarur::reset_context(context);
    ozarur::set_gpr32(context, ozarur::reg::sp, stack_pointer);
    ozarur::set_gpr32(context, ozarur::reg::a0, argument);
    zarnik::find_function_by_vram(entry)(rdram, &context);
}

} // namespace gamecode::testing
