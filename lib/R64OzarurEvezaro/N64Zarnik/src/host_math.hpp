#pragma once
// Small native functions over the host's math library that generated code calls for the
// conversions no single instruction performs. The convert functions, like every floating-point
// operation, follow the calling thread's rounding mode, which `set_rounding_mode` changes.
#include <cstdint>

namespace N64Zarnik::host_math {

// To nearest in the current mode (cvt.w, cvt.l): lrint and llrint, the result's low bits.
int32_t convert_w_s(float value);
int32_t convert_w_d(double value);
int64_t convert_l_s(float value);
int64_t convert_l_d(double value);
// Halfway cases away from zero (round.w): lround.
int32_t round_w_s(float value);
int32_t round_w_d(double value);
// ceil.w and floor.w: the rounded value as int32; NaN and values out of range give the
// integer-indefinite INT32_MIN (the R4300 would trap there).
int32_t ceil_w_s(float value);
int32_t ceil_w_d(double value);
int32_t floor_w_s(float value);
int32_t floor_w_d(double value);

// The FCSR rounding field (0 nearest, 1 toward zero, 2 up, 3 down) of the calling thread.
int32_t rounding_mode();
void set_rounding_mode(int32_t mode);  // only the low 2 bits count

} // namespace N64Zarnik::host_math
