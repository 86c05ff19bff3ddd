// The race's front ends to the sound thread: the two engine slots (started, stopped, given the
// values of the car shown or driven), the music of a race or a screen, the sound-effect switch
// and the serial ids. Ring commands are pushed one at a time under the sound command guard.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_sounds.hpp"
#include "main_a/sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::race_sounds;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
using sound::lock_give;
using sound::lock_take;
using sound::sound_command_lock;

namespace {

constexpr uint32_t sound_command_push_routine = 0x8005'DF30u;   // a0 command; the caller holds the guard
constexpr uint32_t sound_queue_push_routine = 0x8006'2F50u;     // a0 music word
constexpr uint32_t sound_request_b_routine = 0x8006'45F4u;       // a0 looped sound id
constexpr uint32_t sound_request_pair_routine = 0x8006'60CCu;    // a0 kind, a1, a2 levels, a3 player
constexpr uint32_t channel_sound_a_routine = 0x8006'7064u;       // a0 value, a1 level, a2 player
constexpr uint32_t channel_sound_b_routine = 0x8006'6F70u;

void push_command(uint8_t* rdram, GameContext* ctx, uint32_t command) {
    set_args(ctx, command);
    call_by_address(rdram, ctx, sound_command_push_routine);
}

// Takes the guard, pushes one command and gives the guard back.
void guarded_command(uint8_t* rdram, GameContext* ctx, uint32_t command) {
    lock_take(rdram, ctx, sound_command_lock, true);
    push_command(rdram, ctx, command);
    lock_give(rdram, ctx, sound_command_lock);
}

void music_word(uint8_t* rdram, GameContext* ctx, uint32_t word) {
    set_args(ctx, word);
    call_by_address(rdram, ctx, sound_queue_push_routine);
}

void song_start(uint8_t* rdram, GameContext* ctx, uint32_t song) {
    game_float(rdram, music_volume_scale) = 1.0f;
    music_word(rdram, ctx, song << 16 | 0xFFFF);
}

} // namespace

extern "C" void sound_effects_enable_8008C2CC(uint8_t* rdram, GameContext*) { game_word(rdram, effects_enabled) = 1; }

extern "C" void serial_id_next_8008C2DC(uint8_t* rdram, GameContext* ctx) { set_reg(ctx, reg::v0, serial_take(rdram)); }

extern "C" void serial_ids_fill_8008C2F4(uint8_t* rdram, GameContext*) {
    for (uint32_t i = 0; i < 9; ++i) game_byte(rdram, serial_table + i) = serial_take(rdram);
}

extern "C" void music_word_push_8008C338(uint8_t* rdram, GameContext* ctx) {
    const uint32_t song = a_u32(ctx, reg::a0), parameter = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x18);
    game_float(rdram, music_volume_scale) = 1.0f;
    music_word(rdram, ctx, song << 16 | (parameter & 0xFFFF));
}

extern "C" void music_start_8008C370(uint8_t* rdram, GameContext* ctx) {
    const int32_t mode = int16_t(a_u32(ctx, reg::a0));
    const uint32_t selector = a_u32(ctx, reg::a1) & 0xFF;
    GameStackFrame frame(ctx, 0x20);
    music_choose_race_song(rdram, ctx);
    if (mode == 3 || (mode == 2 && selector == 0)) {
        music_word(rdram, ctx, music_stop_word);
        return;
    }
    if (mode != 2) {
        return;
    }
    uint32_t index;
    if (selector >= 2) {
        index = selector - 2;
    } else if (const uint32_t track = game_byte(rdram, track_number); track < 12) {
        index = uint32_t(s16_at(rdram, track_song_index + 2 * track));
    } else {
        const uint32_t r = sound::game_rand(rdram);
        index = uint32_t(trunc_to_s32(float(r) * 8.0f / 32768.0f));
    }
    set_reg(ctx, reg::v0, uint32_t(s16_at(rdram, song_numbers + 2 * index)));
    music_song_override_hook(rdram, ctx);
    song_start(rdram, ctx, v0_u32(ctx));
}

extern "C" void engine_sounds_stop_8008C49C(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x28);
    engine_voices_stop_hook(rdram, ctx);
    for (uint32_t slot = 0; slot < 2; ++slot) {
        const uint32_t word = game_word(rdram, slot_words + 4 * slot);
        if (word == 0) {
            continue;
        }
        const uint32_t entry = voice_table + 8 * (word - 1);
        for (uint32_t j = 0; j < 2; ++j) {
            const int32_t id = int32_t(game_word(rdram, entry + 4 * j));
            if (id != -1) {
                guarded_command(rdram, ctx, stop_bit | (uint32_t(id) & 0xFFFF));
            }
        }
    }
    for (uint32_t slot = 0; slot < 2; ++slot) {
        game_word(rdram, slot_words + 4 * slot) = 0;
        game_word(rdram, slot_companions + 4 * slot) = 0;
    }
}

extern "C" void engine_sounds_stop_entry_8008C5FC(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    engine_sounds_stop_8008C49C(rdram, ctx);
}

// The 48-byte frame and the slot word at sp + 0x34 are the engine hook's: a converted car's
// voice takes the slot over, gives the guard back and removes the frame itself.
extern "C" void engine_sound_start_car_8008C61C(uint8_t* rdram, GameContext* ctx) {
    const int32_t type = a_s32(ctx, reg::a0);
    const int32_t slot = int16_t(a_u32(ctx, reg::a1));
    GameStackFrame frame(ctx, 0x30);
    game_word(rdram, frame.address(0x34)) = a_u32(ctx, reg::a1);
    lock_take(rdram, ctx, sound_command_lock, true);
    if (engine_slot_assign_hook(rdram, ctx) != 0) {
        return;
    }
    push_command(rdram, ctx, uint32_t(engine_start_command + slot));
    game_word(rdram, slot_words + 4 * uint32_t(slot)) = uint32_t(type + 10 * slot + 1);
    lock_give(rdram, ctx, sound_command_lock);
}

extern "C" void player_engine_sound_set_8008C6E8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t a = a_u32(ctx, reg::a1) & 0xFFFF, b = a_u32(ctx, reg::a2) & 0xFFFF;
    const uint32_t slot = a_u32(ctx, reg::a3) & 0xFFFF;
    GameStackFrame frame(ctx, 0x20);
    const uint32_t type_address = slot_engine_types + 2 * slot;
    // The toggle hook reads the slot from t8 (its owner's contract) or a3; both hold it.
    set_reg(ctx, reg::t0, uint32_t(s16_at(rdram, type_address)));
    set_reg(ctx, reg::t8, slot);
    set_reg(ctx, reg::a3, slot);
    engine_slot_warp_hook(rdram, ctx);
    int32_t type = int16_t(a_u32(ctx, reg::t0));
    if (type >= 10) {
        game_half(rdram, type_address) = 0;
        type = 0;
    }
    game_float(rdram, slot_cleared_b + 4 * slot) = 0.0f;
    game_float(rdram, slot_cleared_a + 4 * slot) = 0.0f;
    float value_a = float(a & 0x7FFF);
    float value_b = b == 0xFFFF ? 0.0f : float(b & 0x7FFF);
    const uint32_t car = game_byte(rdram, car_setup_record::address(slot) + car_setup_record::car_index);
    if (s8_at(rdram, player_record::address(car) + player_record::finish_state) > 0) {
        value_a = 0.0f;   // the computer drives this player's car
        value_b = 0.0f;
    }
    game_float(rdram, slot_values_a + 4 * slot) = value_a;
    game_float(rdram, slot_values_b + 4 * slot) = value_b;
    set_args(ctx, uint32_t(type), slot);
    engine_sound_start_car_8008C61C(rdram, ctx);
}

extern "C" void player_car_sounds_stop_8008C820(uint8_t* rdram, GameContext* ctx) {
    const int32_t car = int16_t(a_u32(ctx, reg::a0));
    GameStackFrame frame(ctx, 0x20);
    for (uint32_t id : {79u, 81u, 82u}) {
        call_args(rdram, ctx, sound_request_b_routine, id);
    }
    guarded_command(rdram, ctx, 0x806E);
    guarded_command(rdram, ctx, 0x806D);
    const uint32_t player = game_byte(rdram, car_setup_record::address(0) + car_setup_record::car_index) == uint32_t(car) ? 0 : 1;
    call_args(rdram, ctx, sound_request_pair_routine, 0, 0, 0, player);
    call_args(rdram, ctx, sound_request_pair_routine, 3, 0, 0, player);
    call_args(rdram, ctx, channel_sound_a_routine, 0, 0, player);
    call_args(rdram, ctx, channel_sound_b_routine, 0, 0, player);
}
