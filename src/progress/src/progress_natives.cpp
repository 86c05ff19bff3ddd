// Natives of progress, records and ghosts by the names of their call sites: the collectible
// and records hooks, and those that have nothing to do while no ghost or unlock shop is in play.
#include "vessik/progress/collectible_hooks.hpp"
#include "vessik/progress/collectibles.hpp"
#include "vessik/progress/game_natives.hpp"
#include "vessik/progress/records.hpp"
#include "vessik/progress/records_hooks.hpp"

using ozarur::GameContext;
namespace reg = ozarur::reg;
namespace collectibles = vessik::collectibles;

extern "C" {

// The records hooks of the race code, by the names of their call sites.
void records_enter_hook(uint8_t* rdram, GameContext* context) { vessik::progress::records_enter_hook(rdram, context); }
void records_leave_hook(uint8_t* rdram, GameContext* context) { vessik::progress::records_leave_hook(rdram, context); }
void records_base_time_hook(uint8_t* rdram, GameContext* context) {
    vessik::progress::records_reference_time_hook(rdram, context);
}
void records_slot_hook(uint8_t* rdram, GameContext* context) { vessik::progress::records_slot_hook(rdram, context); }
void records_profile_table_hook(uint8_t* rdram, GameContext* context) {
    vessik::progress::records_race_times_hook(rdram, context);
}

void profile_records_reset(uint8_t* rdram, GameContext* context) {
    uint32_t slot = uint32_t(context->gpr[reg::a0]);
    records_reset_slot(rdram, slot);
    collectibles::reset_slot(rdram, slot);
}

void records_entry_step_hook(uint8_t*, GameContext*) {}
int32_t records_object_hook(uint8_t*, GameContext*) { return 0; }
void records_page_end_hook(uint8_t*, GameContext*) {}
void records_page_hook(uint8_t*, GameContext*) {}
void records_screen_close_hook(uint8_t*, GameContext*) {}
void records_stats_redirect(uint8_t*, GameContext*) {}
void records_times_redirect(uint8_t*, GameContext*) {}

// The collectible hooks, by the names of their call sites.
int32_t track_item_query_hook(uint8_t* rdram, GameContext* context) { return collectibles::found_hook(rdram, context); }
int32_t track_item_record_hook(uint8_t* rdram, GameContext* context) { return collectibles::collect_hook(rdram, context); }
void collectible_key_hook(uint8_t* rdram, GameContext* context) { collectibles::coin_model_hook(rdram, context); }
void collectibles_reset_hook(uint8_t* rdram, GameContext* context) { collectibles::race_start_hook(rdram, context); }
void collectibles_model_hook(uint8_t* rdram, GameContext* context) { collectibles::coin_frame_hook(rdram, context); }
void collectible_object_hook(uint8_t* rdram, GameContext* context) { collectibles::object_hook(rdram, context); }
int32_t collectibles_contact_hook(uint8_t* rdram, GameContext* context) { return collectibles::pickup_hook(rdram, context); }

void unlock_shop_list_hook(uint8_t*, GameContext*) {}
int32_t unlock_shop_preview_hook(uint8_t*, GameContext*) { return 0; }
int32_t unlock_shop_takeover(uint8_t*, GameContext*) { return 0; }
void unlock_texts_swap_in(uint8_t*, GameContext*) {}
void unlock_texts_swap_out(uint8_t*, GameContext*) {}
int32_t unlocks_list(uint8_t*, GameContext*) { return 0; }
int32_t unlocks_profile_choose(uint8_t*, GameContext*) { return 0; }
void unlocks_profile_preselect(uint8_t*, GameContext*) {}
int32_t unlocks_shop(uint8_t*, GameContext*) { return 0; }

void ghost_contact_filter_self(uint8_t*, GameContext*) {}
void ghost_contact_filter_other(uint8_t*, GameContext*) {}
int32_t ghost_car_hook(uint8_t*, GameContext*) { return 0; }
void ghost_traffic_skip_hook(uint8_t*, GameContext*) {}
void ghost_fog_note(uint8_t*, GameContext*) {}
int32_t ghost_contact_hook(uint8_t*, GameContext*) { return 0; }
void ghost_race_hook(uint8_t*, GameContext*) {}
void ghost_car_looks_hook(uint8_t*, GameContext*) {}
void ghost_car_skip_hook(uint8_t*, GameContext*) {}
void ghost_dot_hide_hook(uint8_t*, GameContext*) {}
void ghost_places_hook(uint8_t*, GameContext*) {}
void ghost_radar_hide_hook(uint8_t*, GameContext*) {}
void ghost_car_count_adjust(uint8_t*, GameContext* context) { ozarur::set_gpr32(*context, reg::v0, uint32_t(context->gpr[reg::a0])); }
void ghost_cars_dim_hook(uint8_t*, GameContext*) {}
void ghost_cars_limit_hook(uint8_t*, GameContext*) {}
void ghost_row_default_hook(uint8_t*, GameContext*) {}
void ghost_row_hook(uint8_t*, GameContext*) {}

} // extern "C"

namespace vessik::ghost {
int32_t record_tick(uint8_t*, GameContext*) { return 0; }
void play_tick(uint8_t*, GameContext*) {}
void assign_car(uint8_t*, GameContext*) {}
void load(uint8_t*, GameContext*) {}
void draw_menu(uint8_t*, GameContext*) {}
} // namespace vessik::ghost

