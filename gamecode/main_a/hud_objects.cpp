// HUD object descriptors: the pool of 400, their images looked up by name in the image banks,
// and the copy of a descriptor's display fields into its slot.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/image_banks.hpp"
#include "main_a/hud_object_calls.hpp"
#include "main_a/sorted_search.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace od = gamecode::object_desc;
namespace os = gamecode::object_slot;
namespace ib = gamecode::image_banks;
namespace ho = gamecode::hud_objects;

namespace {

constexpr uint32_t string_compare_call = 0x8005'8BD8u;


// The name lookup of object_spawn and packed_object_setup. The name goes into a stack buffer of
// `buffer_size` bytes, cut to buffer_size - 1 characters (the program's natives pass names
// too; no record name is longer than 16 characters, so a cut name never finds a wrong record).
uint32_t record_find(uint8_t* rdram, GameContext* ctx, uint32_t banks, uint32_t record_size, uint32_t buffer_size,
                     uint32_t name, uint32_t handle_out, int32_t first, int32_t last) {
    GameStackFrame frame(ctx, 0x48);
    const uint32_t key = frame.address(0x18);
    uint32_t k = 0;
    for (; k + 1 < buffer_size; ++k) {
        const uint8_t c = game_byte(rdram, name + k);
        game_byte(rdram, key + k) = c;
        if (c == 0) {
            break;
        }
    }
    if (k + 1 == buffer_size) {
        game_byte(rdram, key + k) = 0;
    }
    const int32_t count = game_byte(rdram, ib::bank_count);
    first = int8_t(first);
    last = int8_t(last);
    if (first < 0) {
        first = 0;
    }
    if (last < 0 || last >= count) {
        last = int8_t(count - 1);
    }
    for (int32_t b = first; b <= last; ++b) {
        const uint32_t base = game_word(rdram, banks + ib::bank_entry_size * uint32_t(b));
        const uint32_t n = game_word(rdram, banks + ib::bank_entry_size * uint32_t(b) + 4);
        const uint32_t record = main_a::sorted_search(rdram, ctx, key, base, n, record_size, string_compare_call);
        if (record != 0) {
            game_half(rdram, handle_out) = uint16_t(ib::handle(uint32_t(b), (record - base) / record_size));
            return record;
        }
    }
    game_half(rdram, handle_out) = 0;
    return 0;
}

// object_image_resolve: the hook reads the descriptor from the frame word at sp + 0x20.
void image_resolve(uint8_t* rdram, GameContext* ctx, uint32_t desc) {
    const uint32_t name = game_word(rdram, desc + od::image_name);
    if (name == od::callback_element || name == 0) {
        game_half(rdram, desc + od::image_handle) = 0;
        game_word(rdram, desc + od::image_ptr) = 0;
        game_half(rdram, desc + od::width) = 0;
        game_half(rdram, desc + od::height) = 0;
        game_word(rdram, desc + od::color_ptr) = name == 0 ? od::default_fill_color : 0;
    } else {
        GameStackFrame frame(ctx, 0x28);
        game_word(rdram, frame.address(0x20)) = desc;
        uint32_t record = ho::image_record_find(rdram, ctx, name, desc + od::image_handle, 0,
                                                int32_t(game_byte(rdram, ib::bank_count)) - 1);
        set_reg(ctx, reg::v0, record);
        hud_image_pick_hook(rdram, ctx);
        record = a_u32(ctx, reg::v0);
        game_word(rdram, desc + od::image_ptr) = record;
        // A name that no bank holds leaves the element without an image, 0 x 0.
        game_half(rdram, desc + od::width) = record != 0 ? game_half(rdram, record + ib::image_width) : 0;
        game_word(rdram, desc + od::color_ptr) = 0;
        game_half(rdram, desc + od::height) = record != 0 ? game_half(rdram, record + ib::image_height) : 0;
    }
    game_half(rdram, desc + od::depth) = 0;
    game_byte(rdram, desc + od::alpha) = 255;
    for (uint32_t field : {od::src_top, od::src_bottom, od::src_left, od::src_right, od::reserved_24}) {
        game_half(rdram, desc + field) = 0xFFFF;
    }
}

} // namespace

namespace gamecode::hud_objects {

uint32_t image_record_find(uint8_t* rdram, GameContext* ctx, uint32_t name, uint32_t handle_out, int32_t first, int32_t last) {
    return record_find(rdram, ctx, ib::image_bank_table, ib::image_size, 36, name, handle_out, first, last);
}

uint32_t palette_record_find(uint8_t* rdram, GameContext* ctx, uint32_t name, uint32_t handle_out, int32_t first,
                             int32_t last) {
    return record_find(rdram, ctx, ib::record_bank_table, ib::palette_size, 28, name, handle_out, first, last);
}

void object_create(uint8_t* rdram, uint32_t desc) {
    const uint32_t slot = game_half(rdram, desc + od::slot_index);
    const uint32_t s = os::address(slot);
    game_word(rdram, s + os::color_ptr) = game_word(rdram, desc + od::color_ptr);
    game_word(rdram, s + os::image_ptr) = game_word(rdram, desc + od::image_ptr);
    game_half(rdram, s + os::image_handle) = game_half(rdram, desc + od::image_handle);
    game_half(rdram, s + os::x) = game_half(rdram, desc + od::x);
    game_half(rdram, s + os::y) = game_half(rdram, desc + od::y);
    game_half(rdram, s + os::width) = game_half(rdram, desc + od::width);
    game_half(rdram, s + os::height) = game_half(rdram, desc + od::height);
    slot_source_set(rdram, slot, s16_at(rdram, desc + od::src_top), s16_at(rdram, desc + od::src_bottom),
                    s16_at(rdram, desc + od::src_left), s16_at(rdram, desc + od::src_right));
    slot_state_set(rdram, slot, uint32_t(int8_t(game_byte(rdram, desc + od::hidden))), game_byte(rdram, desc + od::alpha),
                   game_half(rdram, desc + od::depth));
    slot_flag_set(rdram, slot, os::flag_mode, game_byte(rdram, desc + od::mode_flag) != 0);
    slot_flag_set(rdram, slot, os::flag_callback, game_word(rdram, desc + od::image_name) == od::callback_element);
}

uint32_t object_variant_set(uint8_t* rdram, uint32_t desc, int32_t hidden) {
    uint8_t& current = game_byte(rdram, desc + od::hidden);
    if (hidden != int8_t(current)) {
        current = uint8_t(hidden);
        object_create(rdram, desc);
    }
    return current;
}

void object_find(uint8_t* rdram, uint32_t desc) {
    while (desc != 0) {
        const int32_t n = int32_t(game_word(rdram, od::count));
        int32_t i = 0;
        while (i < n && game_word(rdram, od::list + 4 * uint32_t(i)) != desc) {
            ++i;
        }
        // A member that is not active (a chain that ran into a removed or reused descriptor)
        // ends the removal: moving it would drop an active descriptor from the list.
        if (i >= n) {
            return;
        }
        const uint32_t slot = game_half(rdram, desc + od::slot_index);
        if (int32_t(slot) < int32_t(game_word(rdram, os::slot_count))) {
            game_byte(rdram, os::address(slot) + os::slot_state) = os::state_free;
        }
        const uint32_t last = od::list + 4 * uint32_t(n - 1);
        game_word(rdram, od::list + 4 * uint32_t(i)) = game_word(rdram, last);
        game_word(rdram, last) = desc;
        game_word(rdram, od::count) = uint32_t(n - 1);
        desc = game_word(rdram, desc + od::next_desc);
    }
}

uint32_t object_create_b(uint8_t* rdram, GameContext* ctx, uint32_t name, int32_t x, int32_t y) {
    const int32_t n = int32_t(game_word(rdram, od::count));
    if (n >= int32_t(od::capacity)) {
        return 0;
    }
    const uint32_t desc = game_word(rdram, od::list + 4 * uint32_t(n));
    game_word(rdram, od::count) = uint32_t(n + 1);
    game_word(rdram, desc + od::image_name) = name;
    game_half(rdram, desc + od::x) = uint16_t(x);
    game_byte(rdram, desc + od::hidden) = 0;
    game_byte(rdram, desc + od::mode_flag) = 0;
    game_byte(rdram, desc + od::created) = 1;
    game_word(rdram, desc + od::next_desc) = 0;
    game_word(rdram, desc + od::update_fn) = 0;
    game_word(rdram, desc + od::update_arg) = 0xFFFF'FFFFu;
    game_word(rdram, desc + od::update_memo) = 0xFFFF'FFFFu;
    game_word(rdram, desc + od::update_state) = 0;
    game_half(rdram, desc + od::y) = uint16_t(y);
    image_resolve(rdram, ctx, desc);
    const int32_t slot = slot_alloc(rdram, ctx, game_half(rdram, desc + od::image_handle), 0, 0, x, y, -1, -1);
    if (slot < 0) {
        // Slots taken by other code can run out before descriptors do: the descriptor goes back
        // to the pool rather than naming a slot outside the table.
        game_word(rdram, od::count) = uint32_t(n);
        return 0;
    }
    game_half(rdram, desc + od::slot_index) = uint16_t(slot);
    object_create(rdram, desc);
    return desc;
}

} // namespace gamecode::hud_objects

extern "C" void object_create_80060104(uint8_t* rdram, GameContext* ctx) { ho::object_create(rdram, a_u32(ctx, reg::a0)); }

extern "C" void object_variant_set_80060DA8(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, ho::object_variant_set(rdram, a_u32(ctx, reg::a0), a_s32(ctx, reg::a1)));
}

extern "C" void object_find_8005FED8(uint8_t* rdram, GameContext* ctx) { ho::object_find(rdram, a_u32(ctx, reg::a0)); }

extern "C" void object_create_b_80060418(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, ho::object_create_b(rdram, ctx, a_u32(ctx, reg::a0), int16_t(a_u32(ctx, reg::a1)),
                                              int16_t(a_u32(ctx, reg::a2))));
}

extern "C" void object_image_resolve_80060340(uint8_t* rdram, GameContext* ctx) {
    image_resolve(rdram, ctx, a_u32(ctx, reg::a0));
    set_reg(ctx, reg::v0, 0xFFFF'FFFFu);
}

extern "C" void object_spawn_800601F8(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, ho::image_record_find(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_s32(ctx, reg::a2),
                                                a_s32(ctx, reg::a3)));
}

extern "C" void packed_object_setup_800612F0(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, ho::palette_record_find(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_s32(ctx, reg::a2),
                                                  a_s32(ctx, reg::a3)));
}

extern "C" void string_copy_800601C4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t destination = a_u32(ctx, reg::a0), source = a_u32(ctx, reg::a1);
    for (uint32_t k = 0;; ++k) {
        const uint8_t c = game_byte(rdram, source + k);
        game_byte(rdram, destination + k) = c;
        if (c == 0) {
            break;
        }
    }
    set_reg(ctx, reg::v0, destination);
}
