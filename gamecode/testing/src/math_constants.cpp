#include "gamecode/testing/math_constants.hpp"

#include <cmath>

namespace gamecode::testing {

void write_boot_math_constants(GameMemory& mem) {
    for (uint32_t base : {0x8001C1A8u, 0x8001C1F8u}) {
        mem.put_f64(base + 0, -1.0 / 6.0);
        mem.put_f64(base + 8, 1.0 / 120.0);
        mem.put_f64(base + 16, -1.0 / 5040.0);
        mem.put_f64(base + 24, 1.0 / 362880.0);
        mem.put_f64(base + 32, 1.0 / M_PI);
        mem.put_f64(base + 40, 3.1415926218032837);
        mem.put_f64(base + 48, M_PI - 3.1415926218032837);
    }
    mem.put_f32(0x8001C1E0, 0.0f);
    mem.put_f32(0x8001C230, 1.0f);
    mem.put_f32(0x8001C570, 12345.0f);
    mem.put_f64(0x8001C240, M_PI / 180.0);
}

void write_engine_math_constants(GameMemory& mem) {
    namespace em = engine_math;
    // Tangent: n = x (2/pi) reduces by pi/2 in two parts; a Padé approximant of degree 7/8.
    mem.put_floats(0x800CF3CC, {em::tan_limit, float(2 / M_PI), 1.5703125f, float(M_PI / 2 - 1.5703125), em::tan_small,
                                -1.776001776e-05f, 0.003418803419f, -0.1333333333f,
                                4.933338267e-07f, -0.0003108003108f, 0.02564102564f, -0.4666666667f});
    // Arc tangent: atan(x) / x as a Padé approximant of degree 4/5 in x^2; reduction at tan(pi/8)
    // and tan(3 pi/8).
    mem.put_floats(0x800CF3FC, {733.15873f, 15.511968f, 242.54875f, 997.82222f, 1492.0423f, 55.0f, 476.66667f,
                                1430.0f, 1736.4286f, em::atan_lower, em::atan_upper, em::half_pi, em::quarter_pi});
    mem.put_floats(0x800CF450, {em::length_min, em::length_min});
    mem.put_f64(0x800CF458, em::fallback_axis_length);
    mem.put_floats(0x800CA2B8, {em::fallback_axis[0], em::fallback_axis[1], em::fallback_axis[2]});
    for (uint32_t band : {0x800CF490u, 0x800CF678u, 0x800CF680u}) {
        mem.put_floats(band, {-em::dead_band, em::dead_band});
    }
    // Arc tangent of two arguments: straight up or down, and the half turns behind.
    mem.put_floats(0x800CF4CC, {em::half_pi, -em::half_pi, em::pi, -em::pi});
    // Arc sine, three times (own copies for the angles of a direction and for the path points'
    // headings): asin(s) / s - 1 over s^2 as a Padé approximant of degree 4/5; offsets 0 and pi/4
    // (added twice).
    for (uint32_t base : {0x800CF4DCu, 0x800CF50Cu, 0x800CF7B8u}) {
        mem.put_floats(base, {em::arcsine_small, em::half_pi, -0.71074693f, 11.643206f, -49.440176f, 75.823227f,
                              -38.073191f, -26.427890f, 181.00309f, -486.43364f, 557.73698f, -228.43915f});
    }
    mem.put_floats(0x800CF384, {0.0f, em::quarter_pi});
}

} // namespace gamecode::testing
