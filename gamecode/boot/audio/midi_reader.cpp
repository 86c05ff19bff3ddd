// The MIDI sequence reader: one-track Standard MIDI Files read event by event with running
// status, markers that save and restore read positions, and tick/second conversions.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

constexpr uint32_t header_magic = 0x4D546864; // "MThd"
constexpr uint32_t track_magic = 0x4D54726B;  // "MTrk"
constexpr int16_t event_midi = 1;
constexpr int16_t event_tempo = 3;
constexpr int16_t event_end_of_track = 4;

uint8_t next_byte(uint8_t* rdram, uint32_t seq) {
    uint32_t pointer = game_word(rdram, seq + sequence::read_pointer);
    game_word(rdram, seq + sequence::read_pointer) = pointer + 1;
    return game_byte(rdram, pointer);
}

uint32_t read_var_length(uint8_t* rdram, uint32_t seq) {
    uint32_t value = next_byte(rdram, seq);
    if (value & 0x80) {
        value &= 0x7F;
        uint8_t b;
        do {
            b = next_byte(rdram, seq);
            value = (value << 7) + (b & 0x7F);
        } while (b & 0x80);
    }
    return value;
}

uint32_t read_u32(uint8_t* rdram, uint32_t seq) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | next_byte(rdram, seq);
    }
    return value;
}

int16_t read_s16(uint8_t* rdram, uint32_t seq) {
    uint16_t high = next_byte(rdram, seq);
    return int16_t((high << 8) | next_byte(rdram, seq));
}

struct Position {
    uint32_t read_pointer;
    uint16_t running_status;
    uint32_t last_ticks;
};

Position save_position(uint8_t* rdram, uint32_t seq) {
    return {game_word(rdram, seq + sequence::read_pointer), game_half(rdram, seq + sequence::running_status),
            game_word(rdram, seq + sequence::last_ticks)};
}

void restore_position(uint8_t* rdram, uint32_t seq, const Position& p) {
    game_word(rdram, seq + sequence::read_pointer) = p.read_pointer;
    game_half(rdram, seq + sequence::running_status) = p.running_status;
    game_word(rdram, seq + sequence::last_ticks) = p.last_ticks;
}

} // namespace

extern "C" void sequence_get_location_80009230(uint8_t* rdram, GameContext* ctx) {
    uint32_t seq = a_u32(ctx, reg::a0);
    uint32_t m = a_u32(ctx, reg::a1);
    game_word(rdram, m + marker::read_pointer) = game_word(rdram, seq + sequence::read_pointer);
    game_half(rdram, m + marker::running_status) = game_half(rdram, seq + sequence::running_status);
    game_word(rdram, m + marker::last_ticks) = game_word(rdram, seq + sequence::last_ticks);
}

extern "C" void sequence_set_location_8000924C(uint8_t* rdram, GameContext* ctx) {
    uint32_t seq = a_u32(ctx, reg::a0);
    uint32_t m = a_u32(ctx, reg::a1);
    game_word(rdram, seq + sequence::read_pointer) = game_word(rdram, m + marker::read_pointer);
    game_half(rdram, seq + sequence::running_status) = game_half(rdram, m + marker::running_status);
    game_word(rdram, seq + sequence::last_ticks) = game_word(rdram, m + marker::last_ticks);
}

extern "C" void sequence_get_ticks_80009268(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, game_word(rdram, a_u32(ctx, reg::a0) + sequence::last_ticks));
}

extern "C" void empty_routine_80009270(uint8_t*, GameContext*) {}

extern "C" void sequence_read_var_length_80009278(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, read_var_length(rdram, a_u32(ctx, reg::a0)));
}

extern "C" void sequence_next_event_800092C4(uint8_t* rdram, GameContext* ctx) {
    uint32_t seq = a_u32(ctx, reg::a0);
    uint32_t ev = a_u32(ctx, reg::a1);
    uint32_t delta = read_var_length(rdram, seq);
    game_word(rdram, seq + sequence::last_ticks) += delta;
    uint8_t status = next_byte(rdram, seq);

    if (status == 0xFF) {
        uint8_t meta = next_byte(rdram, seq);
        if (meta == 0x51) {
            game_half(rdram, ev + 0x00) = uint16_t(event_tempo);
            game_word(rdram, ev + 0x04) = delta;
            game_byte(rdram, ev + 0x08) = 0xFF;
            game_byte(rdram, ev + 0x09) = 0x51;
            for (uint32_t i = 0; i < 4; ++i) {
                game_byte(rdram, ev + 0x0A + i) = next_byte(rdram, seq);
            }
        } else if (meta == 0x2F) {
            game_half(rdram, ev + 0x00) = uint16_t(event_end_of_track);
            game_word(rdram, ev + 0x04) = delta;
            game_byte(rdram, ev + 0x08) = 0xFF;
            game_byte(rdram, ev + 0x09) = 0x2F;
            game_byte(rdram, ev + 0x0A) = next_byte(rdram, seq);
        }
        // Other meta events are neither recorded nor skipped, as in the game.
        game_half(rdram, seq + sequence::running_status) = 0;
        return;
    }

    game_half(rdram, ev + 0x00) = uint16_t(event_midi);
    game_word(rdram, ev + 0x04) = delta;
    if (status & 0x80) {
        game_byte(rdram, ev + 0x08) = status;
        game_byte(rdram, ev + 0x09) = next_byte(rdram, seq);
        game_half(rdram, seq + sequence::running_status) = status;
    } else {
        game_byte(rdram, ev + 0x08) = uint8_t(game_half(rdram, seq + sequence::running_status));
        game_byte(rdram, ev + 0x09) = status;
    }
    uint8_t kind = game_byte(rdram, ev + 0x08) & 0xF0;
    game_byte(rdram, ev + 0x0A) = (kind == 0xC0 || kind == 0xD0) ? 0 : next_byte(rdram, seq);
}

extern "C" void sequence_new_marker_80009448(uint8_t* rdram, GameContext* ctx) {
    uint32_t seq = a_u32(ctx, reg::a0);
    uint32_t m = a_u32(ctx, reg::a1);
    uint32_t ticks = a_u32(ctx, reg::a2);
    uint32_t track_start = game_word(rdram, seq + sequence::track_start);

    if (ticks == 0) {
        game_word(rdram, m + marker::read_pointer) = track_start;
        game_word(rdram, m + marker::last_ticks) = 0;
        game_word(rdram, m + marker::current_ticks) = 0;
        game_half(rdram, m + marker::running_status) = 0;
        return;
    }

    Position saved = save_position(rdram, seq);
    restore_position(rdram, seq, {track_start, 0, 0});

    GameStackFrame frame(ctx, 0x38);
    uint32_t ev = frame.address(0x20);
    // The game leaves this record uninitialised, so a first meta event that writes nothing
    // could read a stale end-of-track type; start it clear instead.
    game_half(rdram, ev + 0x00) = 0;
    uint32_t previous = 0;
    Position at{};
    uint32_t before = 0;
    do {
        at = save_position(rdram, seq);
        before = previous;
        set_args(ctx, seq, ev);
        sequence_next_event_800092C4(rdram, ctx);
        if (game_s16(rdram, ev + 0x00) == event_end_of_track) {
            at = save_position(rdram, seq);
            before = at.last_ticks;
            break;
        }
        previous = game_word(rdram, seq + sequence::last_ticks);
    } while (previous < ticks);

    game_word(rdram, m + marker::read_pointer) = at.read_pointer;
    game_word(rdram, m + marker::last_ticks) = before;
    game_word(rdram, m + marker::current_ticks) = game_word(rdram, seq + sequence::last_ticks);
    game_half(rdram, m + marker::running_status) = at.running_status;
    restore_position(rdram, seq, saved);
}

extern "C" void sequence_seconds_to_ticks_80009568(uint8_t* rdram, GameContext* ctx) {
    uint32_t seq = a_u32(ctx, reg::a0);
    float seconds;
    uint32_t bits = a_u32(ctx, reg::a1);
    std::memcpy(&seconds, &bits, sizeof seconds);
    uint32_t tempo = a_u32(ctx, reg::a2);
    double k = ozarur::game_double(rdram, ticks_per_second_k);
    double q = (k * double(seconds) * double(game_s16(rdram, seq + sequence::division))) / double(tempo);
    // Truncated toward zero; negative (or beyond 32 bits) gives -1.
    uint32_t ticks = (q >= 0.0 && q < 4294967296.0) ? uint32_t(q) : 0xFFFFFFFFu;
    set_reg(ctx, reg::v0, ticks);
}

extern "C" void sequence_ticks_to_seconds_8000964C(uint8_t* rdram, GameContext* ctx) {
    uint32_t seq = a_u32(ctx, reg::a0);
    int32_t ticks = a_s32(ctx, reg::a1);
    uint32_t tempo = a_u32(ctx, reg::a2);
    float product = float(ticks) * float(tempo);
    double k2 = ozarur::game_double(rdram, seconds_per_tick_k);
    ctx->fpr[0].fl = float(double(product) / (k2 * double(game_s16(rdram, seq + sequence::division))));
}

extern "C" void sequence_peek_delta_800096A0(uint8_t* rdram, GameContext* ctx) {
    uint32_t seq = a_u32(ctx, reg::a0);
    uint32_t out = a_u32(ctx, reg::a1);
    uint32_t pointer = game_word(rdram, seq + sequence::read_pointer);
    uint32_t end = game_word(rdram, seq + sequence::base) + game_word(rdram, seq + sequence::length);
    if (pointer >= end) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    game_word(rdram, out) = read_var_length(rdram, seq);
    game_word(rdram, seq + sequence::read_pointer) = pointer;
    set_reg(ctx, reg::v0, 1);
}

extern "C" void sequence_read_u32_800096F8(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, read_u32(rdram, a_u32(ctx, reg::a0)));
}

extern "C" void sequence_read_s16_80009748(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(int32_t(read_s16(rdram, a_u32(ctx, reg::a0)))));
}

extern "C" void sequence_new_80009778(uint8_t* rdram, GameContext* ctx) {
    uint32_t seq = a_u32(ctx, reg::a0);
    uint32_t image = a_u32(ctx, reg::a1);
    game_word(rdram, seq + sequence::base) = image;
    game_word(rdram, seq + sequence::length) = a_u32(ctx, reg::a2);
    game_half(rdram, seq + sequence::running_status) = 0;
    game_word(rdram, seq + sequence::last_ticks) = 0;
    game_word(rdram, seq + sequence::read_pointer) = image;

    if (read_u32(rdram, seq) != header_magic) {
        return;
    }
    read_u32(rdram, seq); // header length: the header is taken as six bytes
    if (read_s16(rdram, seq) != 0) {
        return;
    }
    if (read_s16(rdram, seq) != 1) {
        return;
    }
    int16_t division = read_s16(rdram, seq);
    game_half(rdram, seq + sequence::division) = uint16_t(division);
    if (division < 0) {
        return;
    }
    game_float(rdram, seq + sequence::quarter_per_tick) = float(1.0 / double(division));
    if (read_u32(rdram, seq) != track_magic) {
        return;
    }
    read_u32(rdram, seq); // track length, not used
    game_word(rdram, seq + sequence::track_start) = game_word(rdram, seq + sequence::read_pointer);
}
