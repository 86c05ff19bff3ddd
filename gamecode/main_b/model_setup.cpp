// Car model slots: the model loader thread, the set-up of a loaded model bank (its tables, the
// relocation of its file-relative addresses, each part's lists prepared for the player count and
// the mirror), the display-list walk and the winding of car models for the track's mirror state.
#include "boot/os_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/model_loading.hpp"

using namespace gamecode;
using namespace gamecode::model_loading;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t end_of_list = 0xDF00'0000u;

uint32_t opcode(uint8_t* rdram, uint32_t command) { return game_word(rdram, command) >> 24; }

// Commands the model preparation and the command-area relocation step over unread.
bool skipped_class(uint32_t op) {
    return (op & 0xC0) == 0x40 || (op & 0xC0) == 0x80 || (op >= 0x09 && op <= 0x3F) || (op >= 0xC0 && op <= 0xD5);
}

uint32_t relocated(uint32_t w, uint32_t base, int32_t segment) {
    uint32_t high = segment >= 0 ? uint32_t(segment) << 24 : (w & 0x0F00'0000u);
    return ((w + base) & 0x00FF'FFFFu) | high;
}
void relocate_word(uint8_t* rdram, uint32_t word, uint32_t base, int32_t segment) {
    game_word(rdram, word) = relocated(game_word(rdram, word), base, segment);
}

// An address word of a command as a game address: a segment nibble is cleared and a physical
// address (top byte 0) is taken through the cached window. The game's own rule leaves a cleared
// segment address physical, which no read can reach; both forms land in the window here.
uint32_t list_address(uint32_t w) {
    if ((w & 0x0F00'0000u) != 0) {
        w &= 0xF0FF'FFFFu;
    }
    return (w >> 24) == 0 ? w + 0x8000'0000u : w;
}
// A command lies wholly inside game memory.
bool readable(uint32_t address) {
    return address >= ozarur::game_memory_base_address &&
           address - ozarur::game_memory_base_address <= ozarur::game_memory_usable_size - 8;
}

void walk(uint8_t* rdram, GameContext* ctx, uint32_t p, uint32_t flags, uint32_t callback) {
    while (readable(p) && game_word(rdram, p) != end_of_list) {
        uint32_t op = opcode(rdram, p);
        if (op == 0xDE) {
            uint32_t t = list_address(game_word(rdram, p + 4));
            if ((flags & walk_flag::redirect) != 0 && t == game_word(rdram, redirect_from)) {
                game_word(rdram, p + 4) = game_word(rdram, redirect_to);
            }
            if (game_byte(rdram, p + 1) != 0) {
                p = t;
                continue;
            }
            p += 8;
            if ((flags & walk_flag::skip_calls) == 0) {
                walk(rdram, ctx, t, flags, callback);
            }
        } else if (op == 0xE1) {
            uint32_t t = list_address(game_word(rdram, p + 4));
            if (opcode(rdram, p + 8) == 0x04 && (flags & walk_flag::follow_branches) != 0) {
                p = t;
                continue;
            }
            bool branch = opcode(rdram, p + 8) == 0x04;
            p += 16;
            if (branch && (flags & walk_flag::enter_branches) != 0) {
                walk(rdram, ctx, t, flags, callback);
            }
        } else if (callback == 0) {
            p += 8;
        } else {
            set_args(ctx, p);
            call_by_address(rdram, ctx, callback);
            p += 4 * v0_u32(ctx);
        }
    }
}

void display_list_prepare(uint8_t* rdram, GameContext* ctx, uint32_t p, uint32_t base, int32_t segment, uint32_t mirror,
                          uint32_t markers) {
    uint32_t saved = 0;
    bool first_vertices = true;
    while (readable(p)) {
        uint32_t op = opcode(rdram, p);
        if (skipped_class(op)) {
            p += 8;
            continue;
        }
        uint32_t next = readable(p + 8) ? opcode(rdram, p + 8) : 0;
        switch (op) {
        case 0x01: case 0xDA: case 0xDC: case 0xDD: case 0xDE: case 0xFD: case 0xFE: case 0xFF:
            relocate_word(rdram, p + 4, base, segment);
            break;
        case 0xE1:
            if (next == 0x04 || next == 0xDD) {
                relocate_word(rdram, p + 4, base, segment);
            }
            break;
        default:
            break;
        }
        switch (op) {
        case 0x01:
            if (first_vertices) {
                first_vertices = false;
                set_args(ctx, game_word(rdram, p + 4), mirror);
                vertex_block_mark_80077810(rdram, ctx);
            }
            break;
        case 0x04:
            // The game went on at the relocated (physical) word; read on at its game address, and
            // only inside game memory.
            p = list_address(saved);
            break;
        case 0xDF:
            return;
        case 0xE1:
            saved = game_word(rdram, p + 4);
            break;
        case 0xE0:
            if (game_byte(rdram, p + 1) == 1 && (markers & (1u << (game_word(rdram, p) & 0x1F))) == 0) {
                game_word(rdram, p) = 0xDE01'0000u;
                relocate_word(rdram, p + 4, base, segment);
            }
            break;
        default:
            break;
        }
        p += 8;
    }
}

int32_t slot_bank(uint8_t* rdram, uint32_t s) { return s8_at(rdram, s + slot::bank); }
bool mirrored_track(uint8_t* rdram) { return s8_at(rdram, track_mirrored) != 0; }

void car_model_setup(uint8_t* rdram, GameContext* ctx, uint32_t slot_index) {
    uint32_t s = slot_address(slot_index);
    if (slot_bank(rdram, s) < 0) {
        game_byte(rdram, s + slot::bank) = game_byte(rdram, bank_count);
        game_byte(rdram, bank_count) = uint8_t(game_byte(rdram, bank_count) + 1);
    }
    uint32_t f = uint32_t(slot_bank(rdram, s));
    uint32_t d = game_word(rdram, s + slot::model_address);
    int32_t players = s16_at(rdram, player_count);
    uint32_t markers = players == 1 ? 2 : players == 2 ? 4 : 0;
    markers |= s8_at(rdram, track_backward) != 0 ? 0x10 : 0x8;

    set_args(ctx, f, d);
    model_tables_register_80077C38(rdram, ctx);
    set_args(ctx, d + game_word(rdram, d + header::commands_start), d + game_word(rdram, d + header::commands_end), d);
    model_command_area_relocate_80077B38(rdram, ctx);

    uint32_t nodes = node_bank_table + 8 * f;
    for (int32_t i = 0; i < int32_t(game_word(rdram, nodes + 4)); ++i) {
        uint32_t record = game_word(rdram, nodes) + node_record_size * uint32_t(i);
        for (int32_t j = 0; j < int32_t(game_word(rdram, record)); ++j) {
            uint32_t entry = node_entry_list(record, uint32_t(j));
            game_word(rdram, entry) += d;
            GameStackFrame frame(ctx, 0x20);
            frame.set_stack_arg(rdram, 4, markers);
            set_args(ctx, game_word(rdram, entry), d, uint32_t(-1), mirrored_track(rdram) ? 1 : 0);
            model_display_list_prepare_8007786C(rdram, ctx);
        }
    }
    auto add_base = [&](uint32_t table, uint32_t size, uint32_t word) {
        uint32_t bank = table + 8 * f;
        for (int32_t i = 0; i < int32_t(game_word(rdram, bank + 4)); ++i) {
            game_word(rdram, game_word(rdram, bank) + size * uint32_t(i) + word) += d;
        }
    };
    add_base(image_bank_table, image_record_size, image_address_word);
    add_base(record_bank_table, palette_record_size, palette_address_word);

    set_args(ctx, slot_index);
    car_model_winding_set_800776DC(rdram, ctx);
}

} // namespace

extern "C" void display_list_walk_80077518(uint8_t* rdram, GameContext* ctx) {
    walk(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2));
}

extern "C" void car_model_winding_set_800776DC(uint8_t* rdram, GameContext* ctx) {
    uint32_t slot_index = a_u32(ctx, reg::a0);
    uint32_t s = slot_address(slot_index);
    car_mod_patches_remove(rdram, ctx);
    track_select_patches_remove(rdram, ctx);

    bool flip = (s8_at(rdram, s + slot::mirror_state) ^ (mirrored_track(rdram) ? 1 : 0)) != 0;
    if (s8_at(rdram, car_flip_option) != 0) {
        set_reg(ctx, reg::v1, game_byte(rdram, s + slot::file_index));
        car_mod_file_index_hook(rdram, ctx);
        int32_t h = a_s32(ctx, reg::v1);
        if (h > 28 && h < 51) {
            flip = !flip;
        }
    }
    if (flip) {
        uint32_t nodes = node_bank_table + 8 * uint32_t(slot_bank(rdram, s));
        for (int32_t i = 0; i < int32_t(game_word(rdram, nodes + 4)); ++i) {
            uint32_t record = game_word(rdram, nodes) + node_record_size * uint32_t(i);
            for (uint32_t j = 0; j < 4; ++j) {
                uint32_t list = game_word(rdram, node_entry_list(record, j));
                if (list != 0) {
                    walk(rdram, ctx, list, walk_flag::follow_branches, triangle_winding_flip);
                }
            }
        }
        game_byte(rdram, s + slot::mirror_state) = mirrored_track(rdram) ? 1 : 0;
    }
    set_args(ctx, slot_index);
    car_mod_patches_restore(rdram, ctx);
    track_select_patches_restore(rdram, ctx);
}

extern "C" void vertex_block_mark_80077810(uint8_t* rdram, GameContext* ctx) {
    uint32_t a = a_u32(ctx, reg::a0) | 0x8000'0000u;
    bool mirror = a_u32(ctx, reg::a1) != 0;
    uint16_t flags;
    do {
        flags = game_half(rdram, a + 6);
        if ((flags & 0x4000) == 0) {
            game_half(rdram, a + 6) = uint16_t(flags | 0x4000);
            uint32_t width = flags & 0x1FF;
            if (mirror && width != 0) {
                game_half(rdram, a + 8) = uint16_t(int32_t(width * 32) - s16_at(rdram, a + 8));
            }
        }
        a += 16;
    } while ((flags & 0x8000) != 0);
}

extern "C" void model_display_list_prepare_8007786C(uint8_t* rdram, GameContext* ctx) {
    uint32_t markers = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    display_list_prepare(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_s32(ctx, reg::a2),
                         a_u32(ctx, reg::a3), markers);
}

extern "C" void model_command_area_relocate_80077B38(uint8_t* rdram, GameContext* ctx) {
    uint32_t end = a_u32(ctx, reg::a1);
    uint32_t base = a_u32(ctx, reg::a2);
    for (uint32_t p = a_u32(ctx, reg::a0); p < end; p += 8) {
        uint32_t op = opcode(rdram, p);
        if (skipped_class(op)) {
            continue;
        }
        if (op == 0xFD || (op == 0xE1 && opcode(rdram, p + 8) == 0x04)) {
            relocate_word(rdram, p + 4, base, -1);
        }
    }
}

extern "C" void model_tables_register_80077C38(uint8_t* rdram, GameContext* ctx) {
    uint32_t f = a_u32(ctx, reg::a0);
    uint32_t d = a_u32(ctx, reg::a1);
    auto enter = [&](uint32_t table, uint32_t offset_word, uint32_t count_word) {
        game_word(rdram, table + 8 * f) = d + game_word(rdram, d + offset_word);
        game_word(rdram, table + 8 * f + 4) = game_word(rdram, d + count_word);
    };
    enter(node_bank_table, header::nodes, header::node_count);
    enter(model_name_banks, header::names, header::node_count);
    enter(image_bank_table, header::images, header::image_count);
    enter(record_bank_table, header::palettes, header::palette_count);
}

extern "C" void car_model_setup_80077CC0(uint8_t* rdram, GameContext* ctx) {
    car_model_setup(rdram, ctx, a_u32(ctx, reg::a0));
}

extern "C" void model_loader_thread_80077FE0(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x28);
    os::create_mesg_queue(rdram, ctx, model_load_queue, model_load_queue_slot, 1);
    for (;;) {
        os::recv_message(rdram, ctx, model_load_queue, frame.address(0x24), 1);
        uint32_t slot_index = game_byte(rdram, model_load_request);
        uint32_t s = slot_address(slot_index);
        uint32_t h = game_byte(rdram, s + slot::file_index);
        uint32_t source = game_word(rdram, game_file_offsets + 4 * h);
        uint32_t destination = game_word(rdram, s + slot::model_address);
        if ((h >= 18 && h <= 24) || (h >= 29 && h <= 50)) {
            set_args(ctx, source, destination);
            call_by_address(rdram, ctx, 0x8007'7F84u);   // file_load_unpacked
        } else {
            set_args(ctx, source, destination, 1);
            call_by_address(rdram, ctx, 0x8007'7F20u);   // file_load
        }
        if (game_byte(rdram, model_load_request + 1) != 0) {
            set_args(ctx, slot_index);
            car_model_setup_80077CC0(rdram, ctx);
        }
        game_byte(rdram, model_load_request + 2) = 1;
        for (uint32_t word : {4u, 8u}) {
            uint32_t done = game_word(rdram, model_load_request + word);
            if (done != 0) {
                game_byte(rdram, done) = 1;
            }
        }
        os::send_message(rdram, ctx, model_load_reply, 0, 1);
    }
}
