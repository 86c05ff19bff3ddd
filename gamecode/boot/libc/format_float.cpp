// The float conversions of the formatted-output engine: a digit generator built on the
// double-split routine, the round-half-up step on the digit text, and the exponent suffix.
// The digit text lives in the engine's conversion buffer in game memory.
#include "gamecode/boot/library.hpp"
#include "gamecode/game_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_double;
using ozarur::game_word;

namespace {

constexpr uint32_t digit_bias = 0x8001C0B0;       // added to a fraction before it becomes a digit
constexpr uint32_t g_exponent_limit = 0x8001C0B8; // g values below 1 with smaller fractions use e

struct Split {
    double fraction;
    double integral;
};

// double_split_800037D0 with its integral part in a frame word pair.
Split split(uint8_t* rdram, GameContext* ctx, double x) {
    GameStackFrame frame(ctx, 0x20);
    uint32_t slot = frame.address(0x18);
    ctx->fpr[12].d = x;
    set_reg(ctx, reg::a2, slot);
    double_split_800037D0(rdram, ctx);
    return {ctx->fpr[0].d, game_double(rdram, slot)};
}

uint32_t round_digits(uint8_t* rdram, GameContext* ctx, double fraction, uint32_t exponent, uint32_t start,
                      uint32_t last_digit, uint32_t next_char, uint32_t negative_flag) {
    GameStackFrame frame(ctx, 0x20);
    frame.set_stack_arg(rdram, 4, last_digit);
    frame.set_stack_arg(rdram, 5, next_char);
    frame.set_stack_arg(rdram, 6, negative_flag);
    ctx->fpr[12].d = fraction;
    set_reg(ctx, reg::a2, exponent);
    set_reg(ctx, reg::a3, start);
    format_digits_round_800032E4(rdram, ctx);
    return v0_u32(ctx);
}

bool has_exponent_all_ones(const GameContext* ctx, bool& mantissa_zero) {
    uint64_t bits = ctx->fpr[12].u64;
    uint32_t high = uint32_t(bits >> 32);
    mantissa_zero = (high & 0xFFFFF) == 0 && uint32_t(bits) == 0;
    return ((high >> 20) & 0x7FF) == 0x7FF;
}

} // namespace

extern "C" void double_is_nan_80001860(uint8_t*, GameContext* ctx) {
    bool mantissa_zero;
    set_reg(ctx, reg::v0, has_exponent_all_ones(ctx, mantissa_zero) && !mantissa_zero ? 1 : 0);
}

extern "C" void double_is_inf_800018D0(uint8_t*, GameContext* ctx) {
    bool mantissa_zero;
    set_reg(ctx, reg::v0, has_exponent_all_ones(ctx, mantissa_zero) && mantissa_zero ? 1 : 0);
}

extern "C" void format_exponent_800034E8(uint8_t* rdram, GameContext* ctx) {
    uint32_t cursor = a_u32(ctx, reg::a0);
    int32_t exponent = a_s32(ctx, reg::a1);
    game_byte(rdram, cursor++) = uint8_t(a_u32(ctx, reg::a2));
    uint32_t magnitude = uint32_t(exponent);
    if (exponent < 0) {
        game_byte(rdram, cursor++) = '-';
        magnitude = 0u - magnitude;
    } else {
        game_byte(rdram, cursor++) = '+';
    }
    if (magnitude > 9) {
        char digits[12];
        int n = 0;
        while (magnitude != 0) {
            digits[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        }
        while (n > 0) {
            game_byte(rdram, cursor++) = uint8_t(digits[--n]);
        }
    } else {
        game_byte(rdram, cursor++) = '0';
        game_byte(rdram, cursor++) = uint8_t('0' + magnitude);
    }
    set_reg(ctx, reg::v0, cursor);
}

extern "C" void format_digits_round_800032E4(uint8_t* rdram, GameContext* ctx) {
    double fraction = ctx->fpr[12].d;
    uint32_t exponent = a_u32(ctx, reg::a2);
    uint32_t start = a_u32(ctx, reg::a3);
    uint32_t sp = a_u32(ctx, reg::sp);
    uint32_t p = game_word(rdram, sp + 16);
    int32_t next_char = int32_t(game_word(rdram, sp + 20) & 0xFF);
    uint32_t negative_flag = game_word(rdram, sp + 24);

    int32_t next = fraction != 0.0 ? int32_t(split(rdram, ctx, fraction * 10.0).integral) : next_char - '0';
    if (next > 4) {
        // Round half up, carrying to the left over the decimal point.
        for (;;) {
            if (game_byte(rdram, p) == '.') {
                --p;
            }
            uint8_t& digit = game_byte(rdram, p);
            ++digit;
            if (digit <= '9') {
                break;
            }
            digit = '0';
            if (p == start) {
                if (exponent != 0) {
                    digit = '1';
                    game_word(rdram, exponent) += 1;
                } else {
                    game_byte(rdram, start - 1) = '1';
                    --start;
                }
                break;
            }
            --p;
        }
    } else if (game_byte(rdram, negative_flag) == '-') {
        // A negative value that prints as all zeros loses its sign.
        for (;; --p) {
            uint8_t c = game_byte(rdram, p);
            if (c != '.' && c != '0') {
                break;
            }
            if (p == start) {
                game_byte(rdram, negative_flag) = 0;
                break;
            }
        }
    }
    set_reg(ctx, reg::v0, start);
}

// f12 value, a2 precision (0-39), a3 flags, sp+16 negative-flag byte, sp+20 letter,
// sp+24 buffer start (its first byte stays free for a carry), sp+28 buffer end.
extern "C" void format_double_800028AC(uint8_t* rdram, GameContext* ctx) {
    double value = ctx->fpr[12].d;
    int32_t precision = a_s32(ctx, reg::a2);
    uint32_t flags = a_u32(ctx, reg::a3);
    uint32_t sp = a_u32(ctx, reg::sp);
    uint32_t negative_flag = game_word(rdram, sp + 16);
    uint32_t letter = game_word(rdram, sp + 20) & 0xFF;
    uint32_t start = game_word(rdram, sp + 24);
    uint32_t digits_end = game_word(rdram, sp + 28);
    bool alternate = (flags & 8) != 0;

    GameStackFrame frame(ctx, 0x20);
    uint32_t exponent = frame.address(0x18);   // the decimal exponent, which rounding may raise
    game_word(rdram, exponent) = 0;
    auto e10 = [&]() -> int32_t& { return reinterpret_cast<int32_t&>(game_word(rdram, exponent)); };

    if (value < 0.0) {
        value = -value;
        game_byte(rdram, negative_flag) = '-';
    } else {
        game_byte(rdram, negative_flag) = 0;
    }
    Split parts = split(rdram, ctx, value);
    double fraction = parts.fraction;
    double integral = parts.integral;
    ++start;
    uint32_t out = start;

    // Integer digits, generated backwards just below the buffer end.
    uint32_t integer_digits = digits_end;
    if (integral >= 1.0) {
        do {
            Split tenth = split(rdram, ctx, integral / 10.0);
            integral = tenth.integral;
            int32_t digit = trunc_to_s32((tenth.fraction + game_double(rdram, digit_bias)) * 10.0);
            game_byte(rdram, --integer_digits) = uint8_t('0' + digit);
            e10() += 1;
        } while (integral != 0.0);
    }
    const int32_t integer_count = e10();

    auto put = [&](uint8_t c) { game_byte(rdram, out++) = c; };
    auto next_digit = [&]() {
        Split s = split(rdram, ctx, fraction * 10.0);
        fraction = s.fraction;
        return s.integral;
    };
    auto fraction_digits = [&]() {
        while (precision != 0) {
            put(uint8_t('0' + int32_t(next_digit())));
            --precision;
            if (fraction == 0.0) {
                break;
            }
        }
    };
    auto put_zeros = [&]() {
        while (precision > 0) {
            put('0');
            --precision;
        }
    };
    auto strip_zeros = [&]() {
        while (out > start && game_byte(rdram, out - 1) == '0') {
            --out;
        }
        if (out > start && game_byte(rdram, out - 1) == '.') {
            --out;
        }
    };
    bool strip = false;

    auto exponent_form = [&]() {
        if (integer_count > 0) {
            uint32_t digit = integer_digits;
            put(game_byte(rdram, digit++));
            if (precision != 0 || alternate) {
                put('.');
            }
            while (precision != 0 && digit < digits_end) {
                put(game_byte(rdram, digit++));
                --precision;
            }
            if (precision == 0 && digit < digits_end) {
                start = round_digits(rdram, ctx, 0.0, exponent, start, out - 1, game_byte(rdram, digit), negative_flag);
            }
            e10() -= 1;
        } else if (fraction != 0.0) {
            e10() = -1;
            double d;
            while ((d = next_digit()) == 0.0) {
                e10() -= 1;
            }
            put(uint8_t('0' + int32_t(d)));
            if (precision != 0 || alternate) {
                put('.');
            }
        } else {
            put('0');
            if (precision != 0 || alternate) {
                put('.');
            }
        }
        if (fraction != 0.0) {
            fraction_digits();
            if (fraction != 0.0) {
                start = round_digits(rdram, ctx, fraction, exponent, start, out - 1, 0, negative_flag);
            }
        }
        put_zeros();
        if (strip && !alternate) {
            strip_zeros();
        }
        set_args(ctx, out, uint32_t(e10()), letter);
        format_exponent_800034E8(rdram, ctx);
        out = v0_u32(ctx);
    };

    if (letter == 'f') {
        if (integer_count > 0) {
            for (uint32_t d = integer_digits; d < digits_end; ++d) {
                put(game_byte(rdram, d));
            }
        } else {
            put('0');
        }
        if (precision != 0 || alternate) {
            put('.');
        }
        if (fraction != 0.0) {
            fraction_digits();
            if (fraction != 0.0) {
                start = round_digits(rdram, ctx, fraction, 0, start, out - 1, 0, negative_flag);
            }
        }
        put_zeros();
    } else if (letter == 'e' || letter == 'E') {
        exponent_form();
    } else if (letter == 'g' || letter == 'G') {
        if (precision == 0) {
            precision = 1;
        }
        if (precision < integer_count ||
            (integer_count == 0 && fraction != 0.0 && fraction < game_double(rdram, g_exponent_limit))) {
            precision -= 1;
            letter -= 2;
            strip = true;
            exponent_form();
        } else {
            if (integer_count > 0) {
                for (uint32_t d = integer_digits; d < digits_end; ++d) {
                    put(game_byte(rdram, d));
                    --precision;
                }
            } else {
                put('0');
            }
            bool point = false;
            if (precision != 0 || alternate) {
                put('.');
                point = true;
            }
            if (fraction != 0.0) {
                if (precision != 0) {
                    // Leading zeros of the fraction do not count as significant digits.
                    int32_t d;
                    do {
                        d = int32_t(next_digit());
                        put(uint8_t('0' + d));
                    } while (d == 0);
                    --precision;
                    while (precision != 0 && fraction != 0.0) {
                        put(uint8_t('0' + int32_t(next_digit())));
                        --precision;
                    }
                }
                if (fraction != 0.0) {
                    start = round_digits(rdram, ctx, fraction, 0, start, out - 1, 0, negative_flag);
                }
            }
            if (alternate) {
                put_zeros();
            } else if (point) {
                strip_zeros();
            }
        }
    }
    set_reg(ctx, reg::v0, out - start);
}
