#include "host_math.hpp"

#include <cfenv>
#include <cmath>

namespace N64Zarnik::host_math {

namespace {

int32_t to_int32_or_indefinite(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return int32_t(value);
}

const int host_modes[4] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};

} // namespace

int32_t convert_w_s(float value) { return int32_t(std::lrintf(value)); }
int32_t convert_w_d(double value) { return int32_t(std::lrint(value)); }
int64_t convert_l_s(float value) { return std::llrintf(value); }
int64_t convert_l_d(double value) { return std::llrint(value); }
int32_t round_w_s(float value) { return int32_t(std::lroundf(value)); }
int32_t round_w_d(double value) { return int32_t(std::lround(value)); }
int32_t ceil_w_s(float value) { return to_int32_or_indefinite(std::ceil(double(value))); }
int32_t ceil_w_d(double value) { return to_int32_or_indefinite(std::ceil(value)); }
int32_t floor_w_s(float value) { return to_int32_or_indefinite(std::floor(double(value))); }
int32_t floor_w_d(double value) { return to_int32_or_indefinite(std::floor(value)); }

int32_t rounding_mode() {
    switch (std::fegetround()) {
    case FE_TOWARDZERO: return 1;
    case FE_UPWARD: return 2;
    case FE_DOWNWARD: return 3;
    default: return 0;
    }
}

void set_rounding_mode(int32_t mode) { std::fesetround(host_modes[mode & 3]); }

} // namespace N64Zarnik::host_math
