// Music control: a song is unpacked by the sequence loader thread before the sequence player can
// play it, so playing one takes several calls (request, busy while loading, start).
#include "main_a/sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::sound;

namespace {

inline constexpr uint8_t none = 0xFF;

uint32_t sequence_player_address(uint8_t* rdram) { return game_word(rdram, sound::sequence_player); }
int32_t player_state(uint8_t* rdram, GameContext* ctx) {
    return int32_t(call1(rdram, ctx, routine::sequence_player_get_state, sequence_player_address(rdram)));
}

int32_t music_volume(uint8_t* rdram, uint32_t scale) {
    return trunc_to_s32(game_float(rdram, music_fade) *
                        (game_float(rdram, scale) * setting_factor(rdram, music_volume_setting)));
}

bool loader_lock_try(uint8_t* rdram, GameContext* ctx) {
    return lock_take(rdram, ctx, loader_token_lock, false) == 0;
}

void send_load_request(uint8_t* rdram, GameContext* ctx, uint32_t source, uint32_t destination, uint32_t song) {
    game_byte(rdram, sequence_requested) = uint8_t(song);
    game_word(rdram, load_source) = source;
    game_word(rdram, load_destination) = destination;
    game_word(rdram, load_number) = song;
    os::send_message(rdram, ctx, sequence_load_queue, 0, 0);
}

} // namespace

extern "C" void music_volume_value_80061C10(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(music_volume(rdram, music_value_scale)));
}

extern "C" void music_volume_apply_80061C58(uint8_t* rdram, GameContext* ctx) {
    if (quiet(rdram)) {
        return;
    }
    call2(rdram, ctx, routine::sequence_player_set_volume, sequence_player_address(rdram),
          uint32_t(int32_t(int16_t(music_volume(rdram, music_apply_scale)))));
}

extern "C" void music_nop_80061CE8(uint8_t*, GameContext*) {}

extern "C" void loader_lock_take_80061CF0(uint8_t* rdram, GameContext* ctx) {
    bool wait = a_u32(ctx, reg::a0) != 0;
    int32_t taken = lock_take(rdram, ctx, loader_token_lock, wait);
    set_reg(ctx, reg::v0, wait || taken == 0 ? 1 : 0);
}

extern "C" void sequence_load_request_80061DA0(uint8_t* rdram, GameContext* ctx) {
    uint32_t source = a_u32(ctx, reg::a0);
    uint32_t destination = a_u32(ctx, reg::a1);
    uint32_t song = a_u32(ctx, reg::a2);
    if (loader_lock_try(rdram, ctx)) {
        send_load_request(rdram, ctx, source, destination, song);
    }
}

extern "C" void music_stop_80061E10(uint8_t* rdram, GameContext* ctx) {
    if (off(rdram) || game_byte(rdram, sequence_loaded) == none) {
        return;
    }
    if (player_state(rdram, ctx) == 1) {
        call1(rdram, ctx, routine::sequence_player_stop, sequence_player_address(rdram));
    }
}

extern "C" void music_sequence_play_80061E68(uint8_t* rdram, GameContext* ctx) {
    uint32_t song = a_u32(ctx, reg::a0);
    uint32_t loops = a_u32(ctx, reg::a1);
    set_reg(ctx, reg::v0, 0);
    if (quiet(rdram)) {
        return;
    }
    uint8_t loaded = game_byte(rdram, sequence_loaded);
    if (loaded != game_byte(rdram, sequence_requested)) {
        return;   // a load is under way
    }
    if (loaded != none) {
        int32_t state = player_state(rdram, ctx);
        if (state == 1) {
            if (song == loaded) {
                set_reg(ctx, reg::v0, 2);
                return;
            }
            call0(rdram, ctx, routine::music_stop);
            set_reg(ctx, reg::v0, 0);
            return;
        }
        if (state != 0) {
            set_reg(ctx, reg::v0, 0);
            return;
        }
    }
    uint32_t table = game_word(rdram, song_table);
    if (song >= uint32_t(int32_t(s16_at(rdram, table + 2)))) {
        song = 0;
    }
    if (song == loaded && loaded != game_byte(rdram, sequence_started)) {
        game_half(rdram, fade_active) = 0;
        call1(rdram, ctx, routine::sequence_player_play, sequence_player_address(rdram));
        game_byte(rdram, sequence_started) = loaded;
        set_reg(ctx, reg::v0, 1);
        return;
    }
    game_byte(rdram, sequence_started) = none;
    game_byte(rdram, sequence_loaded) = none;
    game_byte(rdram, sequence_requested) = none;
    uint32_t length = game_word(rdram, table + 4 + 8 * song + 4);
    game_word(rdram, sequence_length) = length + (length & 1);
    game_word(rdram, sequence_loop_count) = loops;
    if (loader_lock_try(rdram, ctx)) {
        send_load_request(rdram, ctx, game_word(rdram, table + 4 + 8 * song), game_word(rdram, sequence_data), song);
    }
    set_reg(ctx, reg::v0, 0);
}

extern "C" void music_sequence_play_once_80062074(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::a1, 0);
    music_sequence_play_80061E68(rdram, ctx);
}

extern "C" void music_sequence_play_forward_80062094(uint8_t* rdram, GameContext* ctx) {
    music_sequence_play_80061E68(rdram, ctx);
}
