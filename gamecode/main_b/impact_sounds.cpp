// Impact, scrape and damage sounds of the heard cars: five peak detectors (four wheel contact
// forces, the body's impact force) that become ready a quiet time after a burst's last peak, a
// scrape loop while a car rubs a wall at speed, and a damage sound when the damage level rises.
#include <algorithm>
#include <cmath>

#include "main_a/float_calls.hpp"
#include "main_b/car_sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::car_sounds;

namespace {

inline constexpr uint32_t scrape_loop = 104;   // 616 for the second player
inline constexpr uint32_t stop_bit = 0x4000;

void request(uint8_t* rdram, GameContext* ctx, uint32_t code, uint32_t a1, uint32_t a2) {
    call3(rdram, ctx, sound::routine::sound_effect_request, code, a1, a2);
}
// The two requests of an impact: its kind, then effect 78 (a1 and a2 go unread).
void request_pair(uint8_t* rdram, GameContext* ctx, uint32_t code, uint32_t a1, uint32_t a2) {
    request(rdram, ctx, code, a1, a2);
    request(rdram, ctx, 78, a1, a2);
}

void clear_detector(uint8_t* rdram, uint32_t r) {
    game_float(rdram, r + detector::peak) = 0.0f;
    game_byte(rdram, r + detector::ready) = 0;
}

// The wheel impact of player p's ready detectors; false when none was loud enough.
bool wheel_impact(uint8_t* rdram, GameContext* ctx, uint32_t p) {
    float m = 0.0f;
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t r = detector_record(i, p);
        if (game_byte(rdram, r + detector::ready) != 0 && game_float(rdram, r + detector::peak) > m) {
            m = game_float(rdram, r + detector::peak);
        }
    }
    float scaled = game_float(rdram, wheel_impact_gain) * m;
    int32_t level = trunc_to_s32(scaled < 150.0f ? 150.0f : std::min(scaled, 235.0f));
    uint32_t mask = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t r = detector_record(i, p);
        if (game_byte(rdram, r + detector::ready) != 0) {
            if (game_float(rdram, r + detector::peak) > 0.5f * m) {
                mask |= 1u << i;
            }
            clear_detector(rdram, r);
        }
    }
    if (mask == 0) {
        return false;
    }
    uint32_t sound_code = game_half(rdram, wheel_impact_sounds + 2 * mask);
    uint32_t time = impact_time + 4 * p;
    if (game_float(rdram, time) != 0.0f) {
        request_pair(rdram, ctx, 4, sound_code, uint32_t(level));
        game_float(rdram, time) = 0.0f;
    } else {
        request_pair(rdram, ctx, 2, sound_code, uint32_t(level));
        game_float(rdram, time) = now(rdram);
    }
    call1(rdram, ctx, routine::scrape_sound_stop, p);
    return true;
}

bool body_impact(uint8_t* rdram, GameContext* ctx, uint32_t p) {
    uint32_t r = detector_record(4, p);
    if (game_byte(rdram, r + detector::ready) == 0) {
        return false;
    }
    float x = game_float(rdram, r + detector::vector), y = game_float(rdram, r + detector::vector + 4),
          z = game_float(rdram, r + detector::vector + 8);
    float m = std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
    float scaled = game_float(rdram, body_impact_gain) * m;
    int32_t level = trunc_to_s32(scaled < 180.0f ? 180.0f : std::min(scaled, 235.0f));
    float h = 0.5f * m;
    uint32_t mask = 0;
    if (std::fabs(x) > h) {
        mask = x < 0.0f ? 1 : 2;
    }
    if (std::fabs(y) > h) {
        mask = y < 0.0f ? mask + 4 : mask | 8;
    }
    if (std::fabs(z) > h) {
        mask |= 1;
    }
    clear_detector(rdram, r);
    if (mask == 0) {
        return false;
    }
    request_pair(rdram, ctx, 4, game_half(rdram, body_impact_sounds + 2 * mask), uint32_t(level));
    call1(rdram, ctx, routine::scrape_sound_stop, p);
    return true;
}

void start_scrape(uint8_t* rdram, GameContext* ctx, uint32_t p, int32_t v) {
    uint32_t loop = scrape_loop + (p != 0 ? 512 : 0);
    switch (v) {
    case 1: request_pair(rdram, ctx, 3, 128, 165); break;
    case 2: request_pair(rdram, ctx, 3, 384, 165); break;
    case 3:
        request_pair(rdram, ctx, 3, 128, 165);
        request_pair(rdram, ctx, 3, 384, 165);
        break;
    case 4: request(rdram, ctx, loop, 128, 165); break;
    case 5: request(rdram, ctx, loop, 384, 165); break;
    case 6:
        request(rdram, ctx, loop, 128, 165);
        request(rdram, ctx, loop, 384, 165);
        break;
    default: break;
    }
}

void scrape(uint8_t* rdram, GameContext* ctx, uint32_t p, uint32_t car) {
    if (game_float(rdram, car + car_record::speed) <= 20.0f) {
        call1(rdram, ctx, routine::scrape_sound_stop, p);
        return;
    }
    auto touches = [&](uint32_t wheel) {
        return game_float(rdram, car + car_record::wheel_contact_force + car_record::vec3 * wheel) != 0.0f;
    };
    int32_t n = ((touches(0) || touches(2)) ? 1 : 0) + ((touches(1) || touches(3)) ? 2 : 0);
    uint32_t state = scrape_state + 2 * p;
    uint32_t time = scrape_time + 4 * p;
    int32_t st = s16_at(rdram, state);
    float t = now(rdram);
    if (st >= 1 && st <= 3) {
        if (n == 0) {
            call1(rdram, ctx, routine::scrape_sound_stop, p);
        } else if (t - game_float(rdram, time) > game_float(rdram, scrape_retry_time) || t < game_float(rdram, time)) {
            game_half(rdram, state) = uint16_t(st + 3);
            start_scrape(rdram, ctx, p, st + 3);
        }
    } else if (st >= 4 && st <= 6) {
        if (n == 0) {
            call1(rdram, ctx, routine::scrape_sound_stop, p);
        }
    } else if (st == 0) {
        game_float(rdram, time) = t;
        game_half(rdram, state) = uint16_t(n);
        start_scrape(rdram, ctx, p, n);
    }
}

void damage(uint8_t* rdram, GameContext* ctx, uint32_t p, uint32_t car) {
    uint32_t time = damage_sound_time + 4 * p;
    float t = now(rdram);
    if (t - game_float(rdram, time) > game_float(rdram, damage_sound_gap) || game_float(rdram, time) > t) {
        game_float(rdram, time) = 0.0f;
    }
    int8_t level = int8_t(game_byte(rdram, car + car_record::bump_level));
    uint8_t& ack = game_byte(rdram, car + car_record::bump_level_ack);
    if (level < int8_t(ack)) {
        ack = uint8_t(level);
    }
    if (level == int8_t(ack)) {
        return;
    }
    ack = uint8_t(level);
    if (game_float(rdram, time) != 0.0f) {
        return;
    }
    game_float(rdram, time) = t;
    if (sound::s32_at(rdram, sound::game_mode) == 10) {
        return;
    }
    uint32_t bump = game_half(rdram, car + car_record::bump_sound);
    switch (level) {
    case 1: request(rdram, ctx, 39, bump, 255); break;
    case 3: request_pair(rdram, ctx, 0, bump, 140); break;
    case 2:
        call1(rdram, ctx, sound::routine::sound_effect_play, 1);
        request(rdram, ctx, 78, bump, 140);
        break;
    default: break;
    }
}

} // namespace

extern "C" void impact_detector_update_80068684(uint8_t* rdram, GameContext* ctx) {
    uint32_t r = detector_record(a_u32(ctx, reg::a0), 0);
    uint32_t v = a_u32(ctx, reg::a1);
    float threshold = main_a::bits_float(a_u32(ctx, reg::a2));
    float t = now(rdram);
    if (game_byte(rdram, r + detector::ready) != 0) {
        return;
    }
    bool zero = game_float(rdram, v) == 0.0f && game_float(rdram, v + 4) == 0.0f && game_float(rdram, v + 8) == 0.0f;
    if (game_float(rdram, r + detector::time) != 0.0f && game_float(rdram, r + detector::peak) == 0.0f) {
        if (!zero) {
            game_float(rdram, r + detector::time) = t;
        } else if (t - game_float(rdram, r + detector::time) > 0.5f) {
            game_float(rdram, r + detector::time) = 0.0f;
        }
        return;
    }
    if (!zero) {
        set_args(ctx, v);
        call_by_address(rdram, ctx, routine::vector_length);
        float s = main_a::freg(ctx, 0);
        if (s > threshold && s > game_float(rdram, r + detector::peak)) {
            game_float(rdram, r + detector::peak) = s;
            for (uint32_t k = 0; k < 12; k += 4) {
                game_word(rdram, r + detector::vector + k) = game_word(rdram, v + k);
            }
            game_float(rdram, r + detector::time) = t;
            return;
        }
    }
    if (game_float(rdram, r + detector::time) != 0.0f &&
        t - game_float(rdram, r + detector::time) > game_float(rdram, impact_quiet_time)) {
        game_byte(rdram, r + detector::ready) = 1;
        game_float(rdram, r + detector::time) = t;
    }
}

extern "C" void impact_detectors_update_80068878(uint8_t* rdram, GameContext* ctx) {
    uint32_t car = a_u32(ctx, reg::a0);
    uint32_t threshold = game_word(rdram, impact_threshold);
    for (uint32_t i = 0; i < 4; ++i) {
        call3(rdram, ctx, routine::impact_detector_update, i, car + car_record::wheel_contact_force + car_record::vec3 * i,
              threshold);
    }
    call3(rdram, ctx, routine::impact_detector_update, 4, car + car_record::impact_force, threshold);
}

extern "C" void impact_record_clear_80067CAC(uint8_t* rdram, GameContext* ctx) {
    uint32_t r = detector_record(a_u32(ctx, reg::a0), a_u32(ctx, reg::a1));
    game_byte(rdram, r + detector::ready) = 0;
    game_float(rdram, r + detector::peak) = 0.0f;
    game_float(rdram, r + detector::time) = 0.0f;
}

// The scrape loop's stop goes through the sound command ring under its lock.
extern "C" void scrape_sound_stop_80067AE8(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    call1(rdram, ctx, sound::routine::sound_command_send, (scrape_loop + (p != 0 ? 512 : 0)) | stop_bit);
    game_half(rdram, scrape_state + 2 * p) = 0;
    game_float(rdram, scrape_time + 4 * p) = 0.0f;
}

extern "C" void impact_sounds_clear_80067D00(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    for (uint32_t i = 0; i < 5; ++i) {
        call2(rdram, ctx, routine::impact_record_clear, i, p);
    }
    call1(rdram, ctx, routine::scrape_sound_stop, p);
    game_float(rdram, impact_time + 4 * p) = 0.0f;
    game_float(rdram, damage_sound_time + 4 * p) = 0.0f;
}

extern "C" void impact_sounds_update_80067D9C(uint8_t* rdram, GameContext* ctx) {
    OnlineHold hold(rdram, ctx);
    int16_t enabled = int16_t(a_u32(ctx, reg::a0));
    for (int32_t pi = 0; pi < heard_players(rdram); ++pi) {
        uint32_t p = uint32_t(pi);
        uint32_t car = car_record::address(player_car(rdram, p));
        if (game_byte(rdram, car + car_record::wrecked) != 0 || enabled == 0) {
            call1(rdram, ctx, routine::impact_sounds_clear, p);
            continue;
        }
        uint32_t time = impact_time + 4 * p;
        float t = now(rdram);
        if (t - game_float(rdram, time) > 1.0f || game_float(rdram, time) > t) {
            game_float(rdram, time) = 0.0f;
        }
        if (!wheel_impact(rdram, ctx, p) && !body_impact(rdram, ctx, p)) {
            scrape(rdram, ctx, p, car);
        }
        damage(rdram, ctx, p, car);
    }
}
