#pragma once
// Natives of the HUD layout and the pause extras that the translated game code calls at its
// hook points, and the HUD catalog they place parts by.
//
// Forms: game function void(rdram, context) acting through registers and memory; plain routines
// as given. Each line names the registers read and written; a native writes nothing unless its
// line says so. "Off" is what it does while the HUD layout and the pause extras are off (the
// game's own HUD in its 4:3 area), the only form built so far. All run on the game thread that
// reached the hook.
#include <cstdint>
#include <string>
#include <vector>

#include "ozarur/game_context.hpp"

extern "C" {

// --- HUD objects and their placement -----------------------------------------------------
// object_slot_alloc; v1 = slot index. Off: nothing kept.
void object_slot_native_reset(uint8_t* rdram, ozarur::GameContext* context);
// The HUD-element tagging flag, kept and cleared / put back. Off: nothing.
void hud_tag_suspend_hook(uint8_t* rdram, ozarur::GameContext* context);
void hud_tag_resume_hook(uint8_t* rdram, ozarur::GameContext* context);
// object_image_resolve; v0 = image record, descriptor at the word sp + 0x20. Off: nothing.
void hud_image_pick_hook(uint8_t* rdram, ozarur::GameContext* context);
// object_list_create after each object; v0 descriptor, s0 list entry. Off: nothing kept.
void hud_element_info_hook(uint8_t* rdram, ozarur::GameContext* context);
// text_draw entry; a0 x, a1 y, a2 text. Off: nothing.
void hud_text_place_hook(uint8_t* rdram, ozarur::GameContext* context);
// frame_draw's widget loop: before (fp first widget, v0 count), per widget (fp record, t7
// hidden byte: t7 := 1 hides it) and after. Off: nothing.
void hud_begin(uint8_t* rdram, ozarur::GameContext* context);
void hud_widget(uint8_t* rdram, ozarur::GameContext* context);
void hud_end(uint8_t* rdram, ozarur::GameContext* context);
// hud_draw, per drawn slot: moves and scales it by its catalog part. Off: nothing.
void hud_widget_slot(uint8_t* rdram, ozarur::GameContext* context);
// Framed box start (a0..a3, sp + 20, sp + 24) and 2-D object creation (v0, s2). Off: nothing kept.
void hud_rect_record_hook(uint8_t* rdram, ozarur::GameContext* context);
void hud_object_record_hook(uint8_t* rdram, ozarur::GameContext* context);
// Lap text: a0 x, a1 y, a3 value; then the end of its scaling. Off: nothing.
void hud_laps_text_begin(uint8_t* rdram, ozarur::GameContext* context);
void hud_laps_text_end(uint8_t* rdram, ozarur::GameContext* context);
// Stunt panel start (`on` 1) and end (0). Off: nothing.
void hud_panel_mark(uint8_t* rdram, ozarur::GameContext* context, int32_t on);
// race_hud_setup start and end; the finish-place panel list (v0 = its chain at the end).
// Off (two players at most, offline, no battle): nothing.
void hud_pass_begin(uint8_t* rdram, ozarur::GameContext* context);
void hud_pass_end(uint8_t* rdram, ozarur::GameContext* context);
void panel_pass_begin(uint8_t* rdram, ozarur::GameContext* context);
void panel_pass_end(uint8_t* rdram, ozarur::GameContext* context);

// --- Overlay lists: two 64 KB buffers at 0x80AE0000 --------------------------------------------
// overlay_list_open end: word 0x80125ABC := 0x80AE0000 + overlay_buffer_index (word 0x80119850)
// x 0x10000.
void overlay_list_open_hook(uint8_t* rdram, ozarur::GameContext* context);
// overlay_list_close end: v0 := the same buffer's address (the menu art's frame step, off).
void overlay_list_close_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Pause menu --------------------------------------------------------------------------
// Pause input; a0 buttons, v0 leave flag. Off (no added item): a0 unchanged.
void pause_extras_input(uint8_t* rdram, ozarur::GameContext* context);
// pause_menu_update: the y words (+4) of pause items 0 to 5 (descriptors 1 to 12 of the list
// at 0x800BF03C, 40 bytes each): 93, 108, 123, 138, 153, 168 (85, 100, 115, 130, 160, 175 with
// the added item).
void pause_item_positions_hook(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"

namespace vessik::hud {

// One part of the HUD catalog: a race widget by its callback and parameter.
struct HudPart {
    std::string name;
    int16_t x = 0;
    int16_t y = 0;
    uint32_t callback = 0;
    uint32_t parameter = 0;
};
// The parts the HUD layout places, for a number of views. Off (no layout): none.
std::vector<HudPart> hud_catalog_parts(int32_t views);

} // namespace vessik::hud
