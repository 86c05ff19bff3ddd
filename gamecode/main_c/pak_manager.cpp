// The Controller Pak manager: every fifth call it polls the controllers' pak status, opens a
// new pak through the runtime's pak natives (a Rumble Pak when it is not a Controller Pak),
// asks the player about a damaged one, identifies the pak by its id and loads the game's note
// into the player's save buffer; and the note routines that create, load and delete that note.
#include <initializer_list>

#include "boot/os_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "main_c/save_data_internal.hpp"
#include "ozarur/replacements.hpp"
#include "zarnik/controller_pak.hpp"

using namespace gamecode;
using namespace gamecode::save_data;
using namespace gamecode::save_data::detail;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t motor_init_routine = 0x8000'CDACu;
constexpr uint32_t writeback_dcache_routine = 0x8001'00E0u;
constexpr uint32_t polls_per_cycle = 30;
constexpr uint32_t local_record = 0xD0;   // the manager's copy of a pak record in its frame
constexpr uint32_t manager_frame = 0x140;
constexpr uint8_t no_note = 0xFF;
constexpr uint32_t id_size = 32;
constexpr uint32_t pak_id = 0x0C;
constexpr uint32_t error_damaged_id = 10, error_not_controller_pak = 11, error_new_pak = 2;

uint32_t stored_record(uint32_t player) { return pak_records + pak_record_size * player; }

bool forgets_saves(uint8_t* rdram) { return game_word(rdram, game_mode) <= 2; }

void copy_bytes(uint8_t* rdram, uint32_t destination, uint32_t source, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) game_byte(rdram, destination + i) = game_byte(rdram, source + i);
}

int32_t compare(uint8_t* rdram, uint32_t a, uint32_t b, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t d = int32_t(game_byte(rdram, a + i)) - int32_t(game_byte(rdram, b + i));
        if (d != 0) return d;
    }
    return 0;
}

// A pak native with a0..a3 and the stack words from sp + 16; its v0.
int32_t pak_call(uint8_t* rdram, GameContext* ctx, void (*native)(uint8_t*, GameContext*), uint32_t a0, uint32_t a1,
                 uint32_t a2, uint32_t a3, std::initializer_list<uint32_t> stack = {}) {
    GameStackFrame frame(ctx, 0x20);
    int n = 4;
    for (uint32_t word : stack) frame.set_stack_arg(rdram, n++, word);
    set_args(ctx, a0, a1, a2, a3);
    native(rdram, ctx);
    return a_s32(ctx, reg::v0);
}

int32_t find_note(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    return pak_call(rdram, ctx, zarnik::cpak_find_file, stored_record(player), company_code, game_code, note_name,
                    {note_extension, found_note});
}

int32_t note_transfer(uint8_t* rdram, GameContext* ctx, uint32_t player, uint32_t note, bool write) {
    return pak_call(rdram, ctx, zarnik::cpak_manager_request, stored_record(player), note, write, 0,
                    {buffer_size, buffer(player)});
}

void refresh_unlocks(uint8_t* rdram, GameContext* ctx) { call_by_address(rdram, ctx, unlock_flags_refresh_routine); }

void forget(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    buffer_reset(rdram, ctx, player);
    game_byte(rdram, buffer_loaded + player) = 0;
    game_byte(rdram, identified + player) = 0;
    game_byte(rdram, note_numbers + player) = no_note;
    set_pak_error(rdram, player, 0);
    refresh_unlocks(rdram, ctx);
}

int32_t stored_error(uint8_t* rdram, uint32_t player, int32_t code) {
    set_pak_error(rdram, player, uint32_t(code));
    return pak_error(rdram, player);
}

int32_t note_create(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    game_word(rdram, found_note) = uint32_t(-1);
    game_byte(rdram, note_numbers + player) = no_note;
    int32_t r = pak_call(rdram, ctx, zarnik::cpak_allocate_file, stored_record(player), company_code, game_code, note_name,
                         {note_extension, buffer_size, found_note});
    if (r != 0) {
        return stored_error(rdram, player, r);
    }
    buffer_reset(rdram, ctx, player);
    checksum_update(rdram, ctx, 63, buffer(player));
    call_args(rdram, ctx, writeback_dcache_routine, buffer(player), buffer_size);
    if ((r = note_transfer(rdram, ctx, player, game_word(rdram, found_note), true)) != 0 ||
        (r = find_note(rdram, ctx, player)) != 0) {
        return stored_error(rdram, player, r);
    }
    mark(rdram, ctx, buffer(player), buffer_size, true);
    game_byte(rdram, buffer_loaded + player) = 1;
    game_byte(rdram, note_numbers + player) = uint8_t(game_word(rdram, found_note));
    return stored_error(rdram, player, 0);
}

int32_t note_delete(uint8_t* rdram, GameContext* ctx, uint32_t player, uint32_t note) {
    const uint32_t state = note_states + 32 * note;
    int32_t r = pak_call(rdram, ctx, zarnik::cpak_check_file, stored_record(player), note, state, 0);
    if (r != 0) {
        return stored_error(rdram, player, r);
    }
    r = pak_call(rdram, ctx, zarnik::cpak_delete_file, stored_record(player), game_half(rdram, state + 8),
                 game_word(rdram, state + 4), state + 0x0E, {state + 0x0A});
    if (r != 0) {
        return stored_error(rdram, player, r);
    }
    set_pak_error(rdram, player, 0);
    if (game_byte(rdram, note_numbers + player) == uint8_t(note)) {
        game_byte(rdram, note_numbers + player) = no_note;
        buffer_reset(rdram, ctx, player);
        best_times_merge(rdram, ctx);
    }
    return 0;
}

// Called with the lock held; holds it again on return.
int32_t note_load(uint8_t* rdram, GameContext* ctx, uint32_t player, uint32_t note) {
    const uint32_t state = note_states + 32 * note;
    const int32_t r = pak_call(rdram, ctx, zarnik::cpak_check_file, stored_record(player), note, state, 0);
    set_pak_error(rdram, player, uint32_t(r));
    if (r != 0 || game_word(rdram, state) != buffer_size) {
        if (note_delete(rdram, ctx, player, note) != 0) {
            return pak_error(rdram, player);
        }
        return note_create(rdram, ctx, player);
    }
    for (;;) {
        game_byte(rdram, buffer_loaded + player) = 0;
        os::invalidate_dcache(rdram, ctx, buffer(player), buffer_size);
        if (const int32_t read = note_transfer(rdram, ctx, player, note, false); read != 0) {
            set_pak_error(rdram, player, uint32_t(read));
            buffer_reset(rdram, ctx, player);
            return pak_error(rdram, player);
        }
        set_pak_error(rdram, player, 0);
        game_byte(rdram, buffer_loaded + player) = 1;
        if (buffer_check(rdram, ctx, player, false) == 0) {
            refresh_unlocks(rdram, ctx);
            return 0;
        }
        // Damaged data: read it again, write the repaired buffer back, or make a new note.
        set_pak_error(rdram, player, uint32_t(-1));
        lock_give(rdram, ctx);
        if (pak_error_box(rdram, ctx, player) == 0) {
            lock_take(rdram, ctx);
            buffer_reset(rdram, ctx, player);
            continue;
        }
        if (buffer_check(rdram, ctx, player, true) != 0) {
            game_byte(rdram, write_box_on_absent) = 1;
            buffer_write(rdram, ctx, int32_t(player));
            lock_take(rdram, ctx);
            refresh_unlocks(rdram, ctx);
            return 0;
        }
        lock_take(rdram, ctx);
        note_delete(rdram, ctx, player, note);
        return note_create(rdram, ctx, player);
    }
}

class Manager {
public:
    Manager(uint8_t* rdram, GameContext* ctx, bool recheck_ids, const GameStackFrame& frame)
        : rdram_(rdram), ctx_(ctx), recheck_ids_(recheck_ids), local_(frame.address(local_record)) {}

    uint32_t poll() {
        lock_take(rdram_, ctx_);
        for (uint32_t p = 0; p < 4; ++p) controller(p);
        lock_give(rdram_, ctx_);
        if (changed_ != 0) {
            best_times_merge(rdram_, ctx_);
        }
        return changed_;
    }

private:
    uint8_t& byte(uint32_t address) { return game_byte(rdram_, address); }

    void controller(uint32_t p) {
        const uint32_t bit = 1u << p;
        const uint8_t status = byte(controller_status + 4 * p + 2);
        const bool answering = (byte(controller_status + 4 * p + 3) & 8) == 0;
        if (answering && !(byte(answer_mask) & bit)) {
            byte(answer_mask) |= bit;
            byte(answers + p) = 1;
            byte(none_answer) = 0;
            changed_ |= bit;
        } else if (!answering && (byte(answer_mask) & bit)) {
            byte(answer_mask) &= uint8_t(~bit);
            byte(answers + p) = 0;
            changed_ |= bit;
            if (byte(answer_mask) == 0) byte(none_answer) = 1;
        }
        const bool inserted = byte(inserted_mask) & bit;
        if (!answering || (status & 1) == 0 || (status & 3) == 3) {
            if (inserted) removed(p);
        } else if (!inserted) {
            inserted_new(p);
        }
    }

    void removed(uint32_t p) {
        const uint32_t bit = 1u << p;
        byte(inserted_mask) &= uint8_t(~bit);
        if (byte(rumble_present + p) == 0) {
            byte(gave_up + p) = 0;
            if (forgets_saves(rdram_)) {
                forget(rdram_, ctx_, p);
                changed_ |= bit;
            }
        } else {
            rumble_clear(p);
            changed_ |= bit;
        }
    }

    void rumble_clear(uint32_t p) {
        byte(rumble_present + p) = 0;
        game_half(rdram_, rumble_state + 2 * p) = 0;
        for (uint32_t address : rumble_bytes) byte(address + p) = 0;
        byte(rumble_mask) &= uint8_t(~(1u << p));
    }

    int32_t open(uint32_t p) {
        game_word(rdram_, local_ + 4) = 0;
        int32_t r = pak_call(rdram_, ctx_, zarnik::cpak_open_file, pak_queue, local_, p, 0);
        if (game_word(rdram_, local_ + 4) == 0) r = 1;
        set_pak_error(rdram_, p, uint32_t(r));
        return r;
    }

    void inserted_new(uint32_t p) {
        const uint32_t bit = 1u << p;
        byte(inserted_mask) |= bit;
        changed_ |= bit;
        copy_bytes(rdram_, local_, stored_record(p), pak_record_size);
        byte(first_init_pass) = 1;
        for (;;) {
            const int32_t r = open(p);
            if (r == int32_t(error_damaged_id) || r == int32_t(error_not_controller_pak)) {
                call_args(rdram_, ctx_, motor_init_routine, pak_queue, local_, p);
                if (a_s32(ctx_, reg::v0) == 0) {
                    return rumble_found(p);
                }
                if (r == int32_t(error_damaged_id)) {
                    if (damaged(p)) continue;
                    return;
                }
            }
            return opened(p, r);
        }
    }

    void rumble_found(uint32_t p) {
        const uint32_t bit = 1u << p;
        copy_bytes(rdram_, rumble_records + pak_record_size * p, local_, pak_record_size);
        if (byte(rumble_present + p) != 0) {
            changed_ &= ~bit;
            return;
        }
        byte(rumble_present + p) = 1;
        set_pak_error(rdram_, p, 0);
        byte(rumble_mask) |= bit;
        byte(gave_up + p) = 0;
        if (forgets_saves(rdram_)) forget(rdram_, ctx_, p);
    }

    // The damaged-pak box, without the lock. True: open the pak again.
    bool damaged(uint32_t p) {
        const uint32_t bit = 1u << p;
        lock_give(rdram_, ctx_);
        for (;;) {
            const uint32_t answer = pak_error_box(rdram_, ctx_, p);
            if (answer == 0 || byte(first_init_pass) != 0) {
                lock_take(rdram_, ctx_);
                if (byte(first_init_pass) != 0) {
                    byte(first_init_pass) = 0;
                    return true;
                }
                changed_ &= ~bit;
                byte(gave_up + p) = 1;
                if (forgets_saves(rdram_)) {
                    forget(rdram_, ctx_, p);
                    changed_ |= bit;
                }
                return false;
            }
            lock_take(rdram_, ctx_);
            set_args(ctx_, local_);
            ozarur::pak_query_stub(rdram_, ctx_);
            const int32_t repair = a_s32(ctx_, reg::v0);
            lock_give(rdram_, ctx_);
            if (repair == 0) {
                byte(first_init_pass) = 0;
                lock_take(rdram_, ctx_);
                return true;
            }
            set_pak_error(rdram_, p, repair == int32_t(error_damaged_id) ? 4 : uint32_t(repair));
        }
    }

    void opened(uint32_t p, int32_t r) {
        byte(manager_enabled) = 1;
        rumble_clear(p);
        if (r != 0 && r != int32_t(error_new_pak)) {
            byte(status_request) = 1;
            byte(init_failed) = 1;
            return;
        }
        if (r == int32_t(error_new_pak)) set_pak_error(rdram_, p, 0);
        {
            SavedRegisters keep(ctx_, reg::s1);
            set_reg(ctx_, reg::s1, p);
            keep_pak_record(rdram_, ctx_);
        }
        identify(p);
    }

    void identify(uint32_t p) {
        const uint32_t bit = 1u << p;
        if (byte(identified + p) == 1) {
            if (!recheck_ids_ || compare(rdram_, stored_record(p) + pak_id, local_ + pak_id, id_size) == 0) {
                changed_ &= ~bit;
                return;
            }
        } else {
            byte(identified + p) = 1;
            byte(identified_mask) |= bit;
        }
        copy_bytes(rdram_, stored_record(p), local_, pak_record_size);
        for (uint32_t q = 0; q < 4; ++q) {
            if (q == p || byte(identified + q) != 1 ||
                compare(rdram_, stored_record(q) + pak_id, stored_record(p) + pak_id, id_size) != 0) {
                continue;
            }
            buffer_reset(rdram_, ctx_, q);
            byte(identified + q) = 0;
            byte(identified_mask) &= uint8_t(~(1u << q));
            byte(note_numbers + q) = no_note;
            changed_ |= 1u << q;
        }
        byte(buffer_loaded + p) = 0;
        byte(note_numbers + p) = no_note;
        buffer_reset(rdram_, ctx_, p);
        const int32_t r = find_note(rdram_, ctx_, p);
        if (r == 0) {
            set_pak_error(rdram_, p, 0);
            const uint32_t note = game_word(rdram_, found_note);
            byte(note_numbers + p) = uint8_t(note);
            set_pak_error(rdram_, p, uint32_t(note_load(rdram_, ctx_, p, note)));
        } else {
            set_pak_error(rdram_, p, r == 5 ? 0 : uint32_t(r));
        }
    }

    uint8_t* rdram_;
    GameContext* ctx_;
    bool recheck_ids_;
    uint32_t local_;
    uint32_t changed_ = 0;
};

} // namespace

extern "C" void pak_save_note_create_800984C4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t player = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x30);
    set_reg(ctx, reg::v0, uint32_t(note_create(rdram, ctx, player)));
}

extern "C" void pak_note_delete_800986B0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t player = a_u32(ctx, reg::a0), note = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x30);
    set_reg(ctx, reg::v0, uint32_t(note_delete(rdram, ctx, player, note)));
}

// Leaves s2 holding the player, as its calls of the buffer reset leave it; its only caller
// expects its saved registers changed.
extern "C" void pak_save_note_load_800987DC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t player = a_u32(ctx, reg::s7), note = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x48);
    const int32_t r = note_load(rdram, ctx, player, note);
    set_reg(ctx, reg::s2, player);
    set_reg(ctx, reg::v0, uint32_t(r));
}

extern "C" void memory_compare_80098B8C(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(compare(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2))));
}

extern "C" void pak_save_forget_80098CB8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t player = a_u32(ctx, reg::s5);
    GameStackFrame frame(ctx, 0x20);
    forget(rdram, ctx, player);
    set_reg(ctx, reg::s2, player);
}

extern "C" void controller_pak_manager_80098D14(uint8_t* rdram, GameContext* ctx) {
    const bool recheck_ids = (a_u32(ctx, reg::a0) & 0xFF) != 0;
    if (game_byte(rdram, manager_enabled) == 0 || int32_t(game_word(rdram, message_box_depth)) >= 2) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    const uint32_t count = game_byte(rdram, manager_counter) + 1u;
    game_byte(rdram, manager_counter) = uint8_t(count);
    if (count == polls_per_cycle) {
        game_byte(rdram, status_request) = 1;
        game_byte(rdram, manager_counter) = 0;
        set_reg(ctx, reg::v0, 0);
        return;
    }
    if (count % 5 != 0) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    GameStackFrame frame(ctx, manager_frame);
    Manager manager(rdram, ctx, recheck_ids, frame);
    set_reg(ctx, reg::v0, manager.poll());
}
