// The game's formatted-output engine: the printf family's conversions with the game's own
// extensions (b, D, O, U, p with "0x") and deviations (the sign counts against an integer
// precision), writing straight into a buffer in game memory that the caller sized.
#include "gamecode/boot/library.hpp"
#include "gamecode/game_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_dword;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t blank_source = 0x8001BEC0;
constexpr uint32_t zero_source = 0x8001BED0;
constexpr uint32_t hex_lower = 0x8001BF18;
constexpr uint32_t hex_upper = 0x8001BF04;
constexpr uint32_t hex_pointer = 0x8001BEE8;
constexpr uint32_t infinity_text = 0x8001BEE0;
constexpr uint32_t nan_text = 0x8001BEE4;
constexpr uint32_t null_text = 0x8001BEFC;
constexpr uint32_t conversion_buffer_size = 348;

enum Flag : uint32_t {
    flag_long = 0x01, flag_long_double = 0x02, flag_short = 0x04, flag_alternate = 0x08,
    flag_left = 0x10, flag_zero = 0x20, flag_prefix = 0x40,
};

class Arguments {
public:
    Arguments(uint8_t* rdram, uint32_t pointer) : rdram_(rdram), pointer_(pointer) {}
    uint32_t word() {
        pointer_ = (pointer_ + 3) & ~3u;
        uint32_t value = game_word(rdram_, pointer_);
        pointer_ += 4;
        return value;
    }
    // The game compiler's rule for variadic doubles, including its odd-pointer cases.
    double real() {
        uint32_t old = pointer_;
        uint32_t at;
        if (old & 1) {
            pointer_ = old + 7;
            at = old - 23;
        } else if (old & 2) {
            pointer_ = old + 10;
            at = old - 38;
        } else {
            at = (old + 7) & ~7u;
            pointer_ = at + 8;
        }
        return ozarur::game_double(rdram_, at);
    }

private:
    uint8_t* rdram_;
    uint32_t pointer_;
};

} // namespace

extern "C" void format_engine_80001940(uint8_t* rdram, GameContext* ctx) {
    const uint32_t buffer = a_u32(ctx, reg::a0);
    uint32_t format = a_u32(ctx, reg::a1);
    Arguments args(rdram, a_u32(ctx, reg::a2));
    uint32_t cursor = buffer;
    uint32_t count = 0;

    uint8_t pads[2][16];
    for (uint32_t i = 0; i < 16; ++i) {
        pads[0][i] = game_byte(rdram, blank_source + i);
        pads[1][i] = game_byte(rdram, zero_source + i);
    }
    auto pad = [&](int32_t k, bool zeros) {
        for (int32_t i = 0; i < k; ++i) {
            game_byte(rdram, cursor++) = pads[zeros][i % 16];
        }
    };

    // The float conversion buffer and the negative-flag byte live in the engine's frame.
    GameStackFrame frame(ctx, 0x1A0);
    const uint32_t negative_flag = frame.address(0x24);
    const uint32_t conversion = frame.address(0x30);

    for (;;) {
        // Literal run.
        uint32_t run = format;
        while (game_byte(rdram, run) != 0 && game_byte(rdram, run) != '%') {
            ++run;
        }
        for (uint32_t p = format; p < run; ++p) {
            game_byte(rdram, cursor++) = game_byte(rdram, p);
        }
        count += run - format;
        if (game_byte(rdram, run) == 0) {
            break;
        }
        format = run + 1;

        uint32_t flags = 0;
        uint8_t sign = 0;
        int32_t width = 0;
        int32_t precision = -1;
        int32_t integer_precision = 0;
        int32_t extra_zeros = 0;
        uint8_t prefix_letter = 0;
        uint8_t c;
        for (;;) {
            c = game_byte(rdram, format++);
            if (c == ' ') {
                if (sign == 0) sign = ' ';
            } else if (c == '+') {
                sign = '+';
            } else if (c == '-') {
                flags |= flag_left;
            } else if (c == '#') {
                flags |= flag_alternate;
            } else if (c == '0') {
                flags |= flag_zero;
            } else if (c >= '1' && c <= '9') {
                uint32_t n = c - '0';
                while (game_byte(rdram, format) >= '0' && game_byte(rdram, format) <= '9') {
                    n = n * 10 + (game_byte(rdram, format++) - '0');
                }
                width = int32_t(n);
            } else if (c == '*') {
                width = int32_t(args.word());
                if (width < 0) {
                    flags |= flag_left;
                    width = -width;
                }
            } else if (c == '.') {
                if (game_byte(rdram, format) == '*') {
                    ++format;
                    precision = int32_t(args.word());
                } else {
                    uint32_t n = 0;
                    while (game_byte(rdram, format) >= '0' && game_byte(rdram, format) <= '9') {
                        n = n * 10 + (game_byte(rdram, format++) - '0');
                    }
                    precision = int32_t(n);
                }
                if (precision < 0) {
                    precision = -1;
                }
            } else if (c == 'h') {
                flags |= flag_short;
            } else if (c == 'l') {
                flags |= flag_long;
            } else if (c == 'L') {
                flags |= flag_long_double;
            } else {
                break;
            }
        }
        if (c == 0) {
            break;
        }
        if (c == 'D' || c == 'O' || c == 'U') {
            flags |= flag_long;
        }

        // The converted text: `length` bytes, either in the digit area or in game memory.
        char digits[40];
        char* const digits_end = digits + sizeof digits;
        const char* host_text = nullptr;
        uint32_t game_text = 0;
        int32_t length = 0;

        auto integer = [&](uint32_t value, uint32_t base, uint32_t table) {
            integer_precision = precision;
            if (precision >= 0) {
                flags &= ~flag_zero;
            }
            char* p = digits_end;
            if (value != 0 || precision != 0) {
                if (base == 16) {
                    do {
                        *--p = char(game_byte(rdram, table + (value & 15)));
                        value >>= 4;
                    } while (value != 0);
                } else {
                    uint32_t shift = base == 8 ? 3 : 1;
                    if (base == 10) {
                        do {
                            *--p = char('0' + value % 10);
                            value /= 10;
                        } while (value != 0);
                    } else {
                        do {
                            *--p = char('0' + (value & (base - 1)));
                            value >>= shift;
                        } while (value != 0);
                    }
                    if (base == 8 && (flags & flag_alternate) && *p != '0') {
                        *--p = '0';
                    }
                }
            }
            host_text = p;
            length = int32_t(digits_end - p);
        };
        auto unsigned_value = [&]() {
            uint32_t w = args.word();
            return (flags & flag_short) ? (w & 0xFFFF) : w;
        };

        switch (c) {
        case 'd': case 'i': case 'D': {
            uint32_t w = args.word();
            int32_t v = (flags & flag_short) ? int32_t(int16_t(w)) : int32_t(w);
            uint32_t magnitude = uint32_t(v);
            if (v < 0) {
                sign = '-';
                magnitude = 0u - magnitude;
            }
            integer(magnitude, 10, 0);
            break;
        }
        case 'u': case 'U': sign = 0; integer(unsigned_value(), 10, 0); break;
        case 'o': case 'O': sign = 0; integer(unsigned_value(), 8, 0); break;
        case 'b': case 'B': sign = 0; integer(unsigned_value(), 2, 0); break;
        case 'x': case 'X': {
            sign = 0;
            uint32_t v = unsigned_value();
            if ((flags & flag_alternate) && v != 0) {
                flags |= flag_prefix;
                prefix_letter = c;
            }
            integer(v, 16, c == 'x' ? hex_lower : hex_upper);
            break;
        }
        case 'p':
            sign = 0;
            flags |= flag_prefix;
            prefix_letter = 'x';
            integer(args.word(), 16, hex_pointer);
            break;
        case 'c':
            sign = 0;
            digits[0] = char(args.word());
            host_text = digits;
            length = 1;
            break;
        case 's': {
            sign = 0;
            game_text = args.word();
            if (game_text == 0) {
                game_text = null_text;
            }
            if (precision < 0) {
                set_args(ctx, game_text);
                string_length(rdram, ctx);
                length = int32_t(v0_u32(ctx));
            } else {
                set_args(ctx, game_text, 0, uint32_t(precision));
                memory_find_byte_80003660(rdram, ctx);
                uint32_t found = v0_u32(ctx);
                length = found != 0 ? int32_t(found - game_text) : precision;
            }
            break;
        }
        case 'n': {
            uint32_t target = args.word();
            if (!(flags & flag_long) && (flags & flag_short)) {
                game_half(rdram, target) = uint16_t(count);
            } else {
                game_word(rdram, target) = count;
            }
            continue;
        }
        case 'e': case 'E': case 'f': case 'g': case 'G': {
            double value = args.real();
            ctx->fpr[12].d = value;
            double_is_inf_800018D0(rdram, ctx);
            if (v0_u32(ctx) != 0) {
                game_text = infinity_text;
                length = 3;
                if (value < 0.0) sign = '-';
                break;
            }
            double_is_nan_80001860(rdram, ctx);
            if (v0_u32(ctx) != 0) {
                game_text = nan_text;
                length = 3;
                break;
            }
            int32_t p = precision == -1 ? 6 : precision;
            if (p >= 40) {
                if (c == 'e' || c == 'E' || c == 'f' || (flags & flag_alternate)) {
                    extra_zeros = p - 39;
                }
                p = 39;
            }
            game_byte(rdram, conversion) = 0;
            GameStackFrame call_frame(ctx, 0x20);
            call_frame.set_stack_arg(rdram, 4, negative_flag);
            call_frame.set_stack_arg(rdram, 5, c);
            call_frame.set_stack_arg(rdram, 6, conversion);
            call_frame.set_stack_arg(rdram, 7, conversion + conversion_buffer_size);
            ctx->fpr[12].d = value;
            set_reg(ctx, reg::a2, uint32_t(p));
            set_reg(ctx, reg::a3, flags);
            format_double_800028AC(rdram, ctx);
            length = int32_t(v0_u32(ctx));
            if (game_byte(rdram, negative_flag) == '-') sign = '-';
            game_text = game_byte(rdram, conversion) != 0 ? conversion : conversion + 1;
            break;
        }
        default:
            sign = 0;
            digits[0] = char(c);
            host_text = digits;
            length = 1;
            break;
        }

        // Output: padding, sign or prefix, precision zeros, text, extra zeros.
        int32_t total = length + extra_zeros + (sign != 0 ? 1 : (flags & flag_prefix) ? 2 : 0);
        int32_t m = integer_precision > total ? integer_precision : total;
        if (!(flags & (flag_left | flag_zero))) {
            pad(width - m, false);
        }
        if (sign != 0) {
            game_byte(rdram, cursor++) = sign;
        } else if (flags & flag_prefix) {
            game_byte(rdram, cursor++) = '0';
            game_byte(rdram, cursor++) = prefix_letter;
        }
        if ((flags & flag_zero) && !(flags & flag_left)) {
            pad(width - m, true);
        }
        pad(integer_precision - total, true);
        for (int32_t i = 0; i < length; ++i) {
            game_byte(rdram, cursor++) = host_text ? uint8_t(host_text[i]) : game_byte(rdram, game_text + uint32_t(i));
        }
        pad(extra_zeros, true);
        if (flags & flag_left) {
            pad(width - m, false);
        }
        count += uint32_t(width > m ? width : m);
        game_byte(rdram, cursor) = 0;
    }

    game_byte(rdram, cursor) = 0;
    // The result is the text's length up to its first zero byte (a %c of 0 shortens it).
    set_args(ctx, buffer);
    string_length(rdram, ctx);
}

extern "C" void string_format(uint8_t* rdram, GameContext* ctx) {
    uint32_t sp = a_u32(ctx, reg::sp);
    // The argument home slots put a2 and a3 just below the stack arguments, in one run.
    for (int n = 0; n < 4; ++n) {
        game_word(rdram, sp + 4 * n) = a_u32(ctx, reg::a0 + n);
    }
    set_reg(ctx, reg::a2, sp + 8);
    format_engine_80001940(rdram, ctx);
}
