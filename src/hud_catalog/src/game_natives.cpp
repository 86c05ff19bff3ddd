// HUD natives while the HUD layout and the pause extras are off: the game's own HUD, and the
// overlay lists in the buffers the program gives them.
#include "ozarur/game_memory.hpp"
#include "vessik/hud/game_natives.hpp"

using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace {

// The overlay lists live in two 64 KB buffers of their own (the game's 18000-byte ones are too
// small for what the program adds to them).
uint32_t overlay_buffer(uint8_t* rdram) { return 0x80AE0000 + game_word(rdram, 0x80119850) * 0x10000; }

} // namespace

extern "C" {

void object_slot_native_reset(uint8_t*, GameContext*) {}
void hud_tag_suspend_hook(uint8_t*, GameContext*) {}
void hud_tag_resume_hook(uint8_t*, GameContext*) {}
void hud_image_pick_hook(uint8_t*, GameContext*) {}
void hud_element_info_hook(uint8_t*, GameContext*) {}
void hud_text_place_hook(uint8_t*, GameContext*) {}
void hud_begin(uint8_t*, GameContext*) {}
void hud_widget(uint8_t*, GameContext*) {}
void hud_end(uint8_t*, GameContext*) {}
void hud_widget_slot(uint8_t*, GameContext*) {}
void hud_rect_record_hook(uint8_t*, GameContext*) {}
void hud_object_record_hook(uint8_t*, GameContext*) {}
void hud_laps_text_begin(uint8_t*, GameContext*) {}
void hud_laps_text_end(uint8_t*, GameContext*) {}
void hud_panel_mark(uint8_t*, GameContext*, int32_t) {}
void hud_pass_begin(uint8_t*, GameContext*) {}
void hud_pass_end(uint8_t*, GameContext*) {}
void panel_pass_begin(uint8_t*, GameContext*) {}
void panel_pass_end(uint8_t*, GameContext*) {}

void overlay_list_open_hook(uint8_t* rdram, GameContext*) { game_word(rdram, 0x80125ABC) = overlay_buffer(rdram); }

void overlay_list_close_hook(uint8_t* rdram, GameContext* context) {
    ozarur::set_gpr32(*context, reg::v0, overlay_buffer(rdram));
}

void pause_extras_input(uint8_t*, GameContext*) {}

void pause_item_positions_hook(uint8_t* rdram, GameContext*) {
    constexpr uint32_t pause_menu_objects = 0x800BF03C;
    constexpr uint32_t item_y[6] = {93, 108, 123, 138, 153, 168};
    for (uint32_t item = 0; item < 6; item++) {
        for (uint32_t descriptor : {2 * item + 1, 2 * item + 2}) {
            game_word(rdram, pause_menu_objects + 40 * descriptor + 4) = item_y[item];
        }
    }
}

} // extern "C"

namespace vessik::hud {
std::vector<HudPart> hud_catalog_parts(int32_t) { return {}; }
} // namespace vessik::hud
