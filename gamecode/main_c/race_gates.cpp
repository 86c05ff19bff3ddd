// Gates, laps, race times and the finish: crediting a car's next gate (laps, gate and finish
// sounds, the finish camera, the time bonus, the player's race time shown), lap times, the
// finishing order, decimal digits for the HUD, the track's finish models and the time limit.
//
// A player's lap time table holds 8 laps; the game writes the laps of a longer race into the next
// player's table. Here only the first 8 laps are recorded.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_route.hpp"
#include "main_a/float_calls.hpp"
#include "main_c/race_rules.hpp"

using namespace gamecode;
using namespace gamecode::race_rules;
using main_a::bits_float;
using main_a::float_bits;

namespace {

constexpr uint32_t finish_camera_state = 0x800B'FC50u, finish_camera_start = 0x800B'FC30u;
constexpr uint32_t laps_recorded = 0x8024'07F0u, lap_times = 0x800D'3DF8u, lap_table_size = 8;
constexpr uint32_t race_time_digits = 0x8024'0760u, race_time_shown_until = 0x8024'06C0u;
constexpr uint32_t bonus_shown_until = 0x8010'C3C4u;
constexpr uint32_t checkpoint_flag = 0x8010'C020u, checkpoint_word = 0x8010'C038u;
constexpr uint32_t checkpoint_event_flag = 0x8010'C171u, finish_models_loaded = 0x8010'C05Eu;
constexpr uint32_t gates_add_time = 0x8010'C17Bu, checkpoint_difficulty = 0x8010'C211u;
constexpr uint32_t total_places = 0x8010'C158u;
constexpr uint32_t computer_time_offset = 0x800C'FBE8u, bonus_step = 0x800C'FBECu;
constexpr uint32_t finish_format_second = 0x800C'B530u, finish_format = 0x800C'B53Cu;
constexpr uint32_t finish_object_a = 0x800C'B548u, finish_object_b = 0x800C'B550u;
constexpr uint32_t finish_word_a = 0x8011'1880u, finish_word_b = 0x8011'1938u;
constexpr uint32_t track_names = 0x800C'182Cu, bank_count = 0x800D'5788u, model_tables = 0x8011'8D78u;
constexpr uint32_t string_format_routine = 0x8000'3600u, model_attach_routine = 0x8005'BE3Cu;
constexpr uint32_t display_list_walk_routine = 0x8007'7518u;
constexpr uint32_t finish_models_load_routine = 0x8008'F080u;  // through the lookup: the program's test race calls it too
constexpr uint32_t sound_gate = 0x60, sound_lap = 0x4B, sound_other_place = 0x38;

// Car record fields of the gates.
constexpr uint32_t armed = 0x7FC, laps_done = 0x7FD;
constexpr uint32_t finish_place = 0x0E9, finish_time = 0x0EC, progress = 0x0FC, gates_passed = 0x345;

void play(uint8_t* rdram, GameContext* ctx, uint32_t sound) { call_args(rdram, ctx, sound_effect_play_routine, sound); }

} // namespace

namespace gamecode::race_rules {

float race_time(uint8_t* rdram) {
    const float clock = game_float(rdram, race_clock);
    if (game_float(rdram, race_time_accum) > clock) {
        game_float(rdram, race_time_accum) = 0.0f;
        return clock;
    }
    return clock - game_float(rdram, race_time_accum);
}

} // namespace gamecode::race_rules

extern "C" void car_checkpoint_pass_8008F220(uint8_t* rdram, GameContext* ctx) {
    const uint32_t c = a_u32(ctx, reg::a0);
    const int32_t k = s16_at(rdram, c + car_record::car_index);
    const uint32_t o = player_record::address(uint32_t(k));
    GameStackFrame frame(ctx, 0x28);
    const int32_t lap_gate = route::flag1_gate(rdram), laps = s16_at(rdram, race_laps);
    bool lap = false;

    const int32_t g = s16_at(rdram, c + car_record::next_path_node);
    game_half(rdram, c + car_record::path_node) = uint16_t(g);
    const int32_t n = route::gate_next(rdram, g);
    game_half(rdram, c + car_record::next_path_node) = uint16_t(n);
    const int32_t mode = race_mode_word(rdram);
    if (g == lap_gate && game_byte(rdram, c + armed) != 0 && mode != 2 && game_byte(rdram, fixed_respawn_race) == 0) {
        lap = mode != 3;
        game_byte(rdram, c + laps_done) = uint8_t(s8_at(rdram, c + laps_done) + 1);
    }
    if (game_byte(rdram, c + armed) == 0 && g == route::flag2_gate(rdram)) {
        game_byte(rdram, c + armed) = 1;
    }
    auto finishing = [&] {
        return s8_at(rdram, c + laps_done) == laps && s8_at(rdram, o + finished) != -1;
    };

    if (car_choice_mode(rdram, k) == route_respawn_mode) {
        uint32_t sound = sound_gate;
        if (lap) {
            const int32_t to_go = laps - s8_at(rdram, c + laps_done);
            game_byte(rdram, checkpoint_flag) = uint8_t(std::min(s8_at(rdram, checkpoint_flag), to_go));
            if (s8_at(rdram, checkpoint_flag) != 1 && finishing()) {
                game_byte(rdram, finish_camera_state + uint32_t(k)) = 1;
                game_float(rdram, finish_camera_start + 4 * uint32_t(k)) = game_float(rdram, race_clock);
                const int32_t place = s8_at(rdram, o + finish_place);
                sound = place >= 0 && place <= 2 ? 0x33 + uint32_t(place) : sound_other_place;
                end_blink(rdram, c, o);
            }
        }
        set_reg(ctx, reg::a3, sound);
        if (time_sprint_checkpoint_hook(rdram, ctx) == 0 && game_byte(rdram, fixed_respawn_race) == 0 &&
            game_byte(rdram, partner_race) == 0) {
            if (!finishing()) {
                play(rdram, ctx, sound_lap);
            }
            play(rdram, ctx, sound);
        }
        if (n == lap_gate && s8_at(rdram, c + laps_done) + 1 == laps) {
            game_byte(rdram, checkpoint_event_flag) = 1;
            if (game_byte(rdram, finish_models_loaded) == 0) {
                call_by_address(rdram, ctx, finish_models_load_routine);
                game_byte(rdram, finish_models_loaded) = 1;
            }
        } else {
            game_byte(rdram, checkpoint_event_flag) = 0;
        }
        if (game_byte(rdram, fixed_respawn_race) == 0 && mode != 2 && mode != 3) {
            game_byte(rdram, o + gates_passed) = uint8_t(s8_at(rdram, o + gates_passed) + 1);
            if (int32_t(game_word(rdram, checkpoint_word)) < s8_at(rdram, o + gates_passed)) {
                game_word(rdram, checkpoint_word) = uint32_t(s8_at(rdram, o + gates_passed));
                const bool finish_gate = g == lap_gate && s8_at(rdram, c + laps_done) == laps;
                if (!finish_gate && game_byte(rdram, gates_add_time) != 0) {
                    const uint32_t time_field = s8_at(rdram, c + laps_done) == 0 ? path_checkpoint::first_lap_time
                                                                                 : path_checkpoint::later_lap_time;
                    const float b = float(s16_at(rdram, route::gate(g) + time_field));
                    set_reg(ctx, reg::t7, uint32_t(s8_at(rdram, checkpoint_difficulty)));
                    checkpoint_difficulty_hook(rdram, ctx, reg::t7);
                    const int32_t d = a_s32(ctx, reg::t7);
                    if (time_sprint_active_hook(rdram, ctx) == 0) {
                        game_float(rdram, race_time_float) += (float(5 - d) * game_float(rdram, bonus_step) + 1.0f) * b;
                        game_float(rdram, bonus_shown_until) = game_float(rdram, race_clock) + 3.0f;
                    }
                }
            }
            set_args(ctx, uint32_t(k));
            player_race_time_show_8008EFF4(rdram, ctx);
        }
    }
    if (lap) {
        set_args(ctx, uint32_t(k));
        player_lap_time_record_8008EBE0(rdram, ctx);
        if (s8_at(rdram, c + laps_done) == laps && s8_at(rdram, o + finished) == 0) {
            set_args(ctx, uint32_t(k), float_bits(race_time(rdram)));
            car_finish_record_8008E8EC(rdram, ctx);
        }
    }
}

extern "C" void car_finish_record_8008E8EC(uint8_t* rdram, GameContext* ctx) {
    const int32_t k = int16_t(a_u32(ctx, reg::a0));
    const uint32_t ok = player_record::address(uint32_t(k));
    game_byte(rdram, ok + finished) = 1;
    game_word(rdram, ok + finish_time) = a_u32(ctx, reg::a1);

    struct Entry {
        int32_t car;
        float time;
    };
    Entry list[8];
    int32_t n = 0, humans = 0;
    for (int32_t i = 0; i < s8_at(rdram, car_count) && n < 8; ++i) {
        const int32_t j = s16_at(rdram, car_record::address(uint32_t(i)) + car_record::car_index);
        const uint32_t o = player_record::address(uint32_t(j));
        if (s8_at(rdram, o + finished) != 1) {
            continue;
        }
        float time = game_float(rdram, o + finish_time);
        if (s8_at(rdram, o + computer_driven) > 0) {
            time = float(trunc_to_s32(9.0f * game_float(rdram, route::rg::lap_length))) +
                   game_float(rdram, computer_time_offset) - game_float(rdram, o + progress);
        }
        list[n++] = {j, time};
        if (game_byte(rdram, car_record::address(uint32_t(j)) + car_record::driver_type) == 2) {
            ++humans;
        }
    }
    if (game_byte(rdram, car_record::address(uint32_t(k)) + car_record::driver_type) == 2 &&
        humans == s16_at(rdram, player_slot::count) && game_byte(rdram, race_finished_flag) == 0) {
        game_byte(rdram, race_finished_flag) = 1;
        game_float(rdram, race_time_float) = 1.0f;
    }
    for (int32_t pass = 0; pass < n; ++pass) {
        for (int32_t j = 0; j + 1 < n; ++j) {
            if (list[j + 1].time < list[j].time) {
                std::swap(list[j], list[j + 1]);
            }
        }
    }
    for (int32_t j = 0; j < n; ++j) {
        const uint32_t o = player_record::address(uint32_t(list[j].car));
        const int32_t place = s8_at(rdram, o + computer_driven) > 0 ? j + s16_at(rdram, total_places) - n : j;
        game_byte(rdram, o + finish_place) = uint8_t(place);
    }
}

extern "C" void player_lap_time_record_8008EBE0(uint8_t* rdram, GameContext* ctx) {
    const int32_t p = a_s32(ctx, reg::a0);
    const float t = race_time(rdram);
    const int32_t mode = race_mode_word(rdram);
    if (game_byte(rdram, fixed_respawn_race) != 0 || mode == 2 || mode == 3 || p >= s16_at(rdram, player_slot::count)) {
        return;
    }
    const uint32_t m = game_byte(rdram, laps_recorded + uint32_t(p));
    if (m >= lap_table_size) {
        return;
    }
    const uint32_t table = lap_times + 32 * uint32_t(p);
    float before = 0.0f;
    for (uint32_t i = 0; i < m; ++i) {
        before += game_float(rdram, table + 4 * i);
    }
    game_float(rdram, table + 4 * m) = t - before;
    game_byte(rdram, laps_recorded + uint32_t(p)) = uint8_t(m + 1);
}

extern "C" void number_to_digits_8008ECC4(uint8_t* rdram, GameContext* ctx) {
    float x = main_a::freg(ctx, 12);
    if (x < 0.0f) {
        x = 0.0f;
    }
    const uint32_t d = a_u32(ctx, reg::a1);
    auto digit = [&](uint32_t i, int32_t v) { game_byte(rdram, d + i) = uint8_t(v); };
    switch (a_u32(ctx, reg::a2) & 0xFF) {
    case 'c': {
        const int32_t n = std::min(trunc_to_s32(x), 999);
        digit(0, n / 100), digit(1, n / 10 % 10), digit(2, n % 10), digit(3, 0);
        set_reg(ctx, reg::v0, 3);
        break;
    }
    case 'f': {
        const int32_t s = trunc_to_s32(x), m = s / 60, r = s % 60;
        digit(0, m / 10 % 10), digit(1, m % 10), digit(2, r / 10), digit(3, r % 10);
        const uint32_t hundredths = uint32_t(trunc_to_s32(100.0f * x)) % 100;
        digit(4, int32_t(hundredths / 10)), digit(5, int32_t(hundredths % 10)), digit(6, 0);
        set_reg(ctx, reg::v0, 6);
        break;
    }
    default:
        set_reg(ctx, reg::v0, 0);
    }
}

extern "C" void player_race_time_show_8008EFF4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t p = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x18);
    game_float(rdram, race_time_shown_until + 4 * p) = game_float(rdram, race_clock) + 3.0f;
    main_a::set_freg(ctx, 12, race_time(rdram));
    set_reg(ctx, reg::a1, race_time_digits + 8 * p);
    set_reg(ctx, reg::a2, 'f');
    number_to_digits_8008ECC4(rdram, ctx);
}

extern "C" void finish_models_load_8008F080(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x68);
    const uint32_t buffer = frame.address(0x20);
    const uint32_t name = game_word(rdram, track_names + 4 * uint32_t(game_byte(rdram, track_number)));
    const uint32_t bank = uint32_t(int32_t(game_byte(rdram, bank_count)) - 1);
    auto attach = [&](uint32_t format, uint32_t load) {
        call_args(rdram, ctx, string_format_routine, buffer, format, name);
        call_args(rdram, ctx, model_attach_routine, buffer, 0, bank, load);
        return v0_u32(ctx) & 0xFFFF;
    };
    uint32_t h = 0xFFFF;
    if (game_byte(rdram, reverse_race) != 0) {
        h = attach(finish_format_second, 0);
    }
    if (h == 0xFFFF) {
        h = attach(finish_format, 1);
    }
    const uint32_t record = game_word(rdram, model_tables + 8 * (h >> 10)) + 52 * (h & 0x3FF);
    const uint32_t w = game_word(rdram, record + 0x0C);
    for (auto [object, word] : {std::pair{finish_object_a, finish_word_a}, {finish_object_b, finish_word_b}}) {
        frame.set_stack_arg(rdram, 4, 1);
        call_args(rdram, ctx, routine_address::object_spawn, object, buffer, 0, bank);
        game_word(rdram, word) = game_word(rdram, v0_u32(ctx) + 0x18);
    }
    call_args(rdram, ctx, display_list_walk_routine, w, 10, 0);
}

extern "C" void race_time_nearly_out_8008F788(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, game_float(rdram, race_time_float) - race_time(rdram) <= 0.5f ? 1 : 0);
}
