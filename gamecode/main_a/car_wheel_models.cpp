// A car's wheel model, one step per wheel and frame: shown or hidden per view, turned by its spin
// and the steering, lowered by the suspension, scaled per car model, textured by its spin rate,
// shaking the view on rough ground and blinking while the car is marked.
#include <bit>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/car_visuals.hpp"
#include "main_a/effect_calls.hpp"
#include "main_a/game_rand.hpp"

using namespace gamecode;
using namespace gamecode::effects;
namespace cv = gamecode::car_visuals;
namespace es = gamecode::effect_slot;
namespace pl = gamecode::player_record;
namespace wr = gamecode::wheel_record;

namespace {

constexpr uint32_t wheel_word = effect_slot::slot_data;
constexpr int16_t rough_ground = 1;
constexpr int16_t airborne = 8;

// Stack frame of the step: the hooks read the wheel's x at sp + 0xCC.
constexpr uint32_t frame_size = 0xE8;
constexpr uint32_t angles_at = 0x20;     // f32[3]
constexpr uint32_t matrix_at = 0x30;     // f32[9]
constexpr uint32_t position_at = 0xCC;   // f32[3]

} // namespace

extern "C" void car_wheel_model_step_8005A598(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    const int16_t enable = int16_t(a_u32(ctx, reg::a1));
    GameStackFrame frame(ctx, frame_size);
    const int32_t instance = slot_instance(rdram, slot);
    if (enable == 0) {
        hide(rdram, ctx, instance, 1, 3);
        game_word(rdram, slot + es::callback) = 0;
        game_word(rdram, slot + es::frame) = 0;
        game_word(rdram, slot + wheel_word) = 0;
        game_word(rdram, slot + es::instance) = uint32_t(-1);   // last_time keeps its value
        return;
    }
    const uint32_t w = game_word(rdram, slot + wheel_word) & 0xF;
    const int32_t c = slot_car(rdram, slot);
    const uint32_t car = car_of(c), p = player_of(c);
    const uint32_t wheel = car + wr::offset_in_car(w);
    const uint32_t state = state_bits(rdram, p);

    float k = game_float(rdram, car + car_record::suspension_compression + 4 * w);
    const bool blinking = game_byte(rdram, cv::every_car_blinks) != 0 || (state & pl::state_blink) != 0;
    const uint32_t row = game_byte(rdram, car + car_record::driver_type) == car_record::driven_by_player
                             ? uint32_t(s16_at(rdram, car + car_record::car_index) + 1)
                             : 0;
    const bool shown = (state & pl::state_substitute) == 0 && game_byte(rdram, p + pl::pass_flag) == 0;
    mark_all_views(rdram, ctx, shown, slot);
    if (!shown) {
        return;
    }

    const int32_t view = view_of(rdram, p);
    const int32_t views = views_showing(rdram, p);
    const int32_t own_view_shown = online_view_mark_hook(rdram, car, view, views >= 2 ? 1 : 0);
    set_reg(ctx, reg::a2, w);
    set_reg(ctx, reg::a3, slot);
    set_reg(ctx, reg::t2, car);
    wheel_display_list_patch_hook(rdram, ctx);
    mark_view(rdram, ctx, own_view_shown != 0, view, slot);

    const int16_t ground = s16_at(rdram, car + car_record::wheel_material + 2 * w);
    const int32_t bump = s16_at(rdram, p + pl::bump_strength) >> 2;
    if (ground == rough_ground) {
        const float limit = game_float(rdram, cv::bump_limit);
        const float push = game_float(rdram, cv::bump_factor) * float(bump);
        const float r = float(main_a::game_rand_step(rdram));
        k = k + (push < limit ? push : limit) * r / 32768.0f;
    }
    if (k < 0.0f) {
        k = 0.0f;
    } else if (k > 0.5f) {
        k = 0.5f;
    }

    const uint32_t mount = p + pl::wheel_mounts + 12 * w;
    const uint32_t position = frame.address(position_at);
    set_reg(ctx, reg::a2, w);
    set_reg(ctx, reg::a3, slot);
    set_reg(ctx, reg::t2, car);
    game_float(rdram, position) = game_float(rdram, mount);
    front_wheel_offset_hook(rdram, ctx);
    game_float(rdram, position + 4) = (game_float(rdram, mount + 4) + game_float(rdram, wheel + wr::radius)) + k;
    set_freg(ctx, 4, game_float(rdram, mount + 8));
    rear_wheel_z_hook(rdram, ctx);
    game_float(rdram, position + 8) = freg(ctx, 4);

    if (view >= 0 && views == 1 && w == 0) {
        const float s = game_float(rdram, cv::shake_factor) * float(bump);
        float d = 0.0f;
        if (ground != airborne) {
            const float r = float(main_a::game_rand_step(rdram));
            d = (2.0f * r / 32768.0f - 1.0f) * s;
            if (ground != rough_ground) {
                d = d * 0.25f;
            }
        }
        float& shake = game_float(rdram, cv::view_shake + 4 * uint32_t(view));
        shake = shake * 0.75f + d;
    }

    const float spin = game_float(rdram, wheel + wr::spin_rate);
    const float clock = now(rdram);
    const float angle = game_float(rdram, slot + es::frame);
    float a = spin > cv::fast_spin_rate
                  ? float(double(angle) + game_double(rdram, cv::fast_spin_step))
                  : angle + (clock - game_float(rdram, slot + es::last_time)) * spin;
    set_freg(ctx, 0, a);
    set_reg(ctx, reg::a2, w);
    set_reg(ctx, reg::a3, slot);
    set_reg(ctx, reg::t2, car);
    wheel_spin_clamp_hook(rdram, ctx);
    a = freg(ctx, 0);
    game_float(rdram, slot + es::frame) = a;
    game_float(rdram, slot + es::last_time) = clock;

    const bool front = w < 2;
    const uint32_t angles = frame.address(angles_at);
    game_float(rdram, angles) = -a;
    game_float(rdram, angles + 4) = front ? -game_float(rdram, car + car_record::steer_angle) : 0.0f;
    game_float(rdram, angles + 8) = 0.0f;

    const uint32_t model = game_byte(rdram, car + car_record::car_model);
    const uint32_t cell = cv::car_models * row + model;
    if (w == 0) {
        set_reg(ctx, reg::v0, game_byte(rdram, cv::wheel_textures + cell));
        set_reg(ctx, reg::t1, car);
        wheel_texture_override_hook(rdram, ctx);
        const uint32_t t = v0_u32(ctx);
        const uint32_t shown_texture = spin > cv::fast_spin_rate ? game_byte(rdram, cv::fast_wheel_textures + t) : t + 3;
        lod_image_set(rdram, ctx, instance, game_word(rdram, cv::texture_addresses + 4 * shown_texture));
    }

    const uint32_t matrix = frame.address(matrix_at);
    set_args(ctx, matrix, angles);
    call_by_address(rdram, ctx, routine::angles_to_matrix);
    const uint32_t scale_bits =
        game_word(rdram, (front ? cv::front_wheel_scales : cv::rear_wheel_scales) + 4 * cell);
    const uint32_t scale = vessik::cars::mod_car_flag_hook(rdram, model, scale_bits);
    if (std::bit_cast<float>(scale) != 1.0f) {
        set_args(ctx, matrix, matrix, scale);
        call_by_address(rdram, ctx, routine::matrix3_scale);
    }
    transform_set(rdram, ctx, instance, position, matrix);
    blink(rdram, instance, blinking);
}
