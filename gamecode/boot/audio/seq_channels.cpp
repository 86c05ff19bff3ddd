// The sequence player's musical core: channel states, the notes sounding (voice states), the
// choice of an instrument's sound for a key and velocity, and the MIDI channel messages that
// turn into voice commands.
//
// midi_message_handle_8000A60C takes the MIDI event in a0 and the player in s1.
#include "boot/audio/player_calls.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

uint32_t channel_at(uint8_t* rdram, uint32_t p, uint32_t channel) {
    return game_word(rdram, p + seq_player::channels) + channel_state::size * channel;
}

struct Seq {
    uint8_t* rdram;
    GameContext* ctx;
    uint32_t p;

    uint32_t synth() const { return game_word(rdram, p + seq_player::synth); }
    uint32_t queue() const { return p + seq_player::queue; }
    uint32_t channel(uint32_t c) const { return channel_at(rdram, p, c); }

    int16_t volume_of(uint32_t s) const {
        set_args(ctx, s, p);
        voice_volume_80009FC4(rdram, ctx);
        return int16_t(v0_u32(ctx));
    }
    int32_t pan_of(uint32_t s) const {
        set_args(ctx, s, p);
        voice_pan_8000A3E4(rdram, ctx);
        return a_s32(ctx, reg::v0);
    }
    // The note's envelope segment left to run, or 1000 when it has passed.
    int32_t remaining(uint32_t s) const {
        int32_t r = int32_t(game_word(rdram, s + voice_state::envelope_end) - game_word(rdram, p + seq_player::current_time));
        return r < 0 ? 1000 : r;
    }
    void set_note_volume(uint32_t s) const {
        voice_set_volume(rdram, ctx, synth(), s + voice_state::voice, volume_of(s), remaining(s));
    }
    void release(uint32_t s, int32_t time) const {
        set_args(ctx, p, s + voice_state::voice, uint32_t(time));
        voice_release_8000A04C(rdram, ctx);
    }
    int32_t release_time(uint32_t s) const {
        uint32_t env = game_word(rdram, game_word(rdram, s + voice_state::sound) + sound::envelope);
        return game_s32(rdram, env + envelope::release_time);
    }
    uint32_t lookup(uint32_t key, uint32_t c) const {
        set_args(ctx, p, key, c);
        voice_lookup_8000A42C(rdram, ctx);
        return v0_u32(ctx);
    }
    // Every note of a channel, in the order the notes started, released ones included.
    template <typename F>
    void for_notes(uint32_t c, F f) const {
        for (uint32_t s = game_word(rdram, p + seq_player::first_voice); s != 0; s = game_word(rdram, s + voice_state::next)) {
            if (game_byte(rdram, s + voice_state::channel) == c) {
                f(s);
            }
        }
    }

    // An oscillator's first value through the configured start routine; posts its first step.
    float start_oscillator(uint32_t s, uint32_t c, int16_t step_type, uint32_t inst, uint32_t fields, float value) const {
        GameStackFrame frame(ctx, 0x30);
        uint32_t osc_state = frame.address(0x20);
        uint32_t value_slot = frame.address(0x24);
        game_float(rdram, value_slot) = value;
        frame.set_stack_arg(rdram, 4, game_byte(rdram, inst + fields + 2));   // depth
        frame.set_stack_arg(rdram, 5, game_byte(rdram, inst + fields + 3));   // delay
        set_args(ctx, osc_state, value_slot, game_byte(rdram, inst + fields), game_byte(rdram, inst + fields + 1));
        call_by_address(rdram, ctx, game_word(rdram, p + seq_player::osc_start));
        int32_t t = a_s32(ctx, reg::v0);
        if (t != 0) {
            FrameEvent event(rdram, ctx);
            event.type(step_type).word(player_event::word1, s).word(player_event::word2, game_word(rdram, osc_state));
            if (step_type == seq_event::vibrato_step) {
                event.byte(player_event::word3, uint8_t(c));
            }
            event.post(queue(), t);
            game_byte(rdram, s + voice_state::flags) |= step_type == seq_event::tremolo_step ? 1 : 2;
        }
        return game_float(rdram, value_slot);
    }

    void note_on(uint32_t key, uint32_t velocity, uint32_t c) const;
};

// A tremolo value as its low byte; below zero or beyond 32 bits it is 255.
uint8_t tremolo_byte(float value) {
    int32_t t = trunc_to_s32(double(value));
    return t < 0 ? 255 : uint8_t(t);
}

void Seq::note_on(uint32_t key, uint32_t velocity, uint32_t c) const {
    if (game_s32(rdram, p + seq_player::state) != 1) {
        return;
    }
    set_args(ctx, p, key, velocity, c);
    sound_lookup_8000A510(rdram, ctx);
    uint32_t snd = v0_u32(ctx);
    if (snd == 0) {
        return;
    }
    uint32_t ch = channel(c);
    int16_t priority = game_byte(rdram, ch + channel_state::priority);
    set_args(ctx, p, key, velocity, c);
    voice_map_8000A4A0(rdram, ctx);
    uint32_t s = v0_u32(ctx);
    if (s == 0) {
        return;   // every voice state is sounding
    }
    voice_alloc(rdram, ctx, synth(), s + voice_state::voice, priority);
    game_word(rdram, s + voice_state::sound) = snd;
    game_byte(rdram, s + voice_state::envelope_phase) = 0;
    game_byte(rdram, s + voice_state::note_phase) = game_byte(rdram, ch + channel_state::sustain) >= 64 ? 2 : 0;
    uint32_t map = game_word(rdram, snd + sound::key_map);
    int16_t cents = int16_t((int32_t(key) - game_byte(rdram, map + key_map::base_key)) * 100 +
                            int8_t(game_byte(rdram, map + key_map::detune)));
    set_args(ctx, uint32_t(int32_t(cents)));
    cents_to_ratio_800127E0(rdram, ctx);
    game_float(rdram, s + voice_state::pitch) = ctx->fpr[0].fl;

    uint32_t env = game_word(rdram, snd + sound::envelope);
    int32_t attack = game_s32(rdram, env + envelope::attack_time);
    game_byte(rdram, s + voice_state::gain) = game_byte(rdram, env + envelope::attack_volume);
    game_byte(rdram, s + voice_state::flags) = 0;
    game_word(rdram, s + voice_state::envelope_end) = uint32_t(attack) + game_word(rdram, p + seq_player::current_time);

    uint32_t inst = game_word(rdram, ch + channel_state::instrument);
    bool oscillators = game_word(rdram, p + seq_player::osc_start) != 0;
    float value = 127.0f;
    if (game_byte(rdram, inst + instrument::tremolo_type) != 0 && oscillators) {
        value = start_oscillator(s, c, seq_event::tremolo_step, inst, instrument::tremolo_type, value);
    }
    game_byte(rdram, s + voice_state::tremolo) = tremolo_byte(value);
    value = 1.0f;
    if (game_byte(rdram, inst + instrument::vibrato_type) != 0 && oscillators) {
        value = start_oscillator(s, c, seq_event::vibrato_step, inst, instrument::vibrato_type, value);
    }
    game_float(rdram, s + voice_state::vibrato) = value;

    float pitch = game_float(rdram, s + voice_state::vibrato) *
                  (game_float(rdram, ch + channel_state::bend_ratio) * game_float(rdram, s + voice_state::pitch));
    uint32_t pitch_bits;
    std::memcpy(&pitch_bits, &pitch, sizeof pitch_bits);
    int32_t fx = game_byte(rdram, ch + channel_state::fx_mix);
    int32_t pan = pan_of(s);
    int16_t volume = volume_of(s);
    {
        GameStackFrame frame(ctx, 0x28);
        frame.set_stack_arg(rdram, 4, uint32_t(int32_t(volume)));
        frame.set_stack_arg(rdram, 5, uint32_t(pan));
        frame.set_stack_arg(rdram, 6, uint32_t(fx));
        frame.set_stack_arg(rdram, 7, uint32_t(attack));
        set_args(ctx, synth(), s + voice_state::voice, game_word(rdram, snd + sound::wave_table), pitch_bits);
        synth_start_voice_params_80012830(rdram, ctx);
    }
    FrameEvent event(rdram, ctx);
    event.type(seq_event::envelope_step)
        .word(player_event::word1, s + voice_state::voice)
        .word(player_event::word2, uint32_t(game_s32(rdram, env + envelope::decay_time)))
        .byte(player_event::word3, game_byte(rdram, env + envelope::decay_volume))
        .post(queue(), attack);
}

} // namespace

extern "C" void channel_set_instrument_80009E10(uint8_t* rdram, GameContext* ctx) {
    uint32_t inst = a_u32(ctx, reg::a1);
    uint32_t ch = channel_at(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a2) & 0xFF);
    game_word(rdram, ch + channel_state::instrument) = inst;
    game_byte(rdram, ch + channel_state::pan) = game_byte(rdram, inst + instrument::pan);
    game_byte(rdram, ch + channel_state::volume) = game_byte(rdram, inst + instrument::volume);
    game_byte(rdram, ch + channel_state::priority) = game_byte(rdram, inst + instrument::priority);
    game_half(rdram, ch + channel_state::bend_range) = game_half(rdram, inst + instrument::bend_range);
}

extern "C" void channel_reset_80009E64(uint8_t* rdram, GameContext* ctx) {
    uint32_t ch = channel_at(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1) & 0xFF);
    game_byte(rdram, ch + channel_state::unused_06) = 0;
    game_byte(rdram, ch + channel_state::fx_mix) = 0;
    game_byte(rdram, ch + channel_state::pan) = 64;
    game_byte(rdram, ch + channel_state::volume) = 127;
    game_byte(rdram, ch + channel_state::priority) = 5;
    game_byte(rdram, ch + channel_state::sustain) = 0;
    game_half(rdram, ch + channel_state::bend_range) = 200;
    game_float(rdram, ch + channel_state::bend_ratio) = 1.0f;
}

extern "C" void channels_init_from_bank_80009EE4(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    uint32_t b = a_u32(ctx, reg::a1);
    if (b == 0) {
        return;   // no bank: the channels keep what they have
    }
    // The first instrument the bank names. The game searches without a bound; a bank that
    // names none leaves the channels' instruments as they are.
    uint32_t inst = 0;
    for (int32_t i = 0; i < game_s16(rdram, b + bank::instrument_count) && inst == 0; ++i) {
        inst = game_word(rdram, b + bank::instruments + 4 * uint32_t(i));
    }
    uint8_t count = game_byte(rdram, p + seq_player::channel_count);
    for (uint32_t c = 0; c < count && inst != 0; ++c) {
        set_args(ctx, p, c);
        channel_reset_80009E64(rdram, ctx);
        set_args(ctx, p, inst, c);
        channel_set_instrument_80009E10(rdram, ctx);
    }
    if (uint32_t percussion = game_word(rdram, b + bank::percussion); percussion != 0) {
        set_args(ctx, p, 9);
        channel_reset_80009E64(rdram, ctx);
        set_args(ctx, p, percussion, 9);
        channel_set_instrument_80009E10(rdram, ctx);
    }
}

extern "C" void empty_routine_80009F98(uint8_t*, GameContext*) {}

extern "C" void voice_envelope_remaining_80009FA0(uint8_t* rdram, GameContext* ctx) {
    int32_t r = int32_t(game_word(rdram, a_u32(ctx, reg::a0) + voice_state::envelope_end) - a_u32(ctx, reg::a1));
    set_reg(ctx, reg::v0, uint32_t(r < 0 ? 1000 : r));
}

extern "C" void voice_volume_80009FC4(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t p = a_u32(ctx, reg::a1);
    uint32_t a = (uint32_t(game_byte(rdram, s + voice_state::tremolo)) * game_byte(rdram, s + voice_state::velocity) *
                  game_byte(rdram, s + voice_state::gain)) >> 6;
    uint32_t ch = channel_at(rdram, p, game_byte(rdram, s + voice_state::channel));
    int32_t b = (int32_t(game_byte(rdram, game_word(rdram, s + voice_state::sound) + sound::volume)) *
                 game_byte(rdram, ch + channel_state::volume) * game_s16(rdram, p + seq_player::volume)) >> 14;
    set_reg(ctx, reg::v0, uint32_t(int32_t(int16_t((a * uint32_t(b)) >> 15))));
}

extern "C" void voice_release_8000A04C(uint8_t* rdram, GameContext* ctx) {
    Seq q{rdram, ctx, a_u32(ctx, reg::a0)};
    uint32_t v = a_u32(ctx, reg::a1);
    int32_t t = a_s32(ctx, reg::a2);
    uint32_t s = game_word(rdram, v + voice::client);
    if (game_byte(rdram, s + voice_state::envelope_phase) == 0) {
        // Released during its attack: the pending decay step must not bring it back.
        uint32_t item = game_word(rdram, q.queue() + event_queue::event_head + link::next);
        while (item != 0) {
            uint32_t successor = game_word(rdram, item + link::next);
            if (game_s16(rdram, item + event_item::event) == seq_event::envelope_step &&
                game_word(rdram, item + event_item::event + player_event::word1) == v) {
                if (successor != 0) {
                    game_word(rdram, successor + event_item::delta) += game_word(rdram, item + event_item::delta);
                }
                list_unlink(rdram, ctx, item);
                list_link(rdram, ctx, item, q.queue() + event_queue::free_head);
            }
            item = successor;
        }
    }
    game_byte(rdram, s + voice_state::velocity) = 0;
    game_byte(rdram, s + voice_state::envelope_phase) = 3;
    game_byte(rdram, s + voice_state::gain) = 0;
    game_word(rdram, s + voice_state::envelope_end) = game_word(rdram, q.p + seq_player::current_time) + uint32_t(t);
    set_args(ctx, q.synth(), v, 0);
    synth_set_priority_80012A50(rdram, ctx);
    voice_set_volume(rdram, ctx, q.synth(), v, 0, t);
    FrameEvent event(rdram, ctx);
    event.type(seq_event::note_end).word(player_event::word1, v).post(q.queue(), t);
}

extern "C" void voice_unmap_8000A220(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    uint32_t v = a_u32(ctx, reg::a1);
    uint32_t previous = 0;
    for (uint32_t s = game_word(rdram, p + seq_player::first_voice); s != 0;
         previous = s, s = game_word(rdram, s + voice_state::next)) {
        if (s + voice_state::voice != v) {
            continue;
        }
        uint32_t next = game_word(rdram, s + voice_state::next);
        if (previous != 0) {
            game_word(rdram, previous + voice_state::next) = next;
        } else {
            game_word(rdram, p + seq_player::first_voice) = next;
        }
        if (game_word(rdram, p + seq_player::last_voice) == s) {
            game_word(rdram, p + seq_player::last_voice) = previous;
        }
        game_word(rdram, s + voice_state::next) = game_word(rdram, p + seq_player::free_voices);
        game_word(rdram, p + seq_player::free_voices) = s;
        return;
    }
}

extern "C" void voice_pan_8000A3E4(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t p = a_u32(ctx, reg::a1);
    uint32_t ch = channel_at(rdram, p, game_byte(rdram, s + voice_state::channel));
    int32_t sum = int32_t(game_byte(rdram, ch + channel_state::pan)) +
                  game_byte(rdram, game_word(rdram, s + voice_state::sound) + sound::pan) - 64;
    set_reg(ctx, reg::v0, uint32_t(sum <= 0 ? 0 : (sum >= 127 ? 127 : sum)));
}

extern "C" void voice_lookup_8000A42C(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    uint8_t key = uint8_t(a_u32(ctx, reg::a1));
    uint8_t c = uint8_t(a_u32(ctx, reg::a2));
    for (uint32_t s = game_word(rdram, p + seq_player::first_voice); s != 0; s = game_word(rdram, s + voice_state::next)) {
        uint8_t phase = game_byte(rdram, s + voice_state::note_phase);
        if (game_byte(rdram, s + voice_state::key) == key && game_byte(rdram, s + voice_state::channel) == c &&
            phase != 3 && phase != 4) {
            set_reg(ctx, reg::v0, s);
            return;
        }
    }
    set_reg(ctx, reg::v0, 0);
}

extern "C" void voice_map_8000A4A0(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    uint32_t s = game_word(rdram, p + seq_player::free_voices);
    if (s != 0) {
        game_word(rdram, p + seq_player::free_voices) = game_word(rdram, s + voice_state::next);
        game_word(rdram, s + voice_state::next) = 0;
        if (uint32_t last = game_word(rdram, p + seq_player::last_voice); last != 0) {
            game_word(rdram, last + voice_state::next) = s;
        } else {
            game_word(rdram, p + seq_player::first_voice) = s;
        }
        game_word(rdram, p + seq_player::last_voice) = s;
        game_byte(rdram, s + voice_state::channel) = uint8_t(a_u32(ctx, reg::a3));
        game_byte(rdram, s + voice_state::key) = uint8_t(a_u32(ctx, reg::a1));
        game_byte(rdram, s + voice_state::velocity) = uint8_t(a_u32(ctx, reg::a2));
        game_word(rdram, s + voice_state::voice + voice::client) = s;
    }
    set_reg(ctx, reg::v0, s);
}

extern "C" void sound_lookup_8000A510(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    int32_t key = int32_t(a_u32(ctx, reg::a1) & 0xFF);
    int32_t velocity = int32_t(a_u32(ctx, reg::a2) & 0xFF);
    uint32_t inst = game_word(rdram, channel_at(rdram, p, a_u32(ctx, reg::a3) & 0xFF) + channel_state::instrument);
    set_reg(ctx, reg::v0, 0);
    if (inst == 0) {
        return;   // a note before the player has a bank: nothing to play
    }
    int32_t l = 1;
    int32_t r = game_s16(rdram, inst + instrument::sound_count);
    while (r >= l) {
        int32_t m = (l + r) / 2;
        uint32_t snd = game_word(rdram, inst + instrument::sounds + 4 * uint32_t(m - 1));
        uint32_t k = game_word(rdram, snd + sound::key_map);
        int32_t key_min = game_byte(rdram, k + key_map::key_min), key_max = game_byte(rdram, k + key_map::key_max);
        int32_t vel_min = game_byte(rdram, k + key_map::velocity_min);
        int32_t vel_max = game_byte(rdram, k + key_map::velocity_max);
        if (key >= key_min && key <= key_max && velocity >= vel_min && velocity <= vel_max) {
            set_reg(ctx, reg::v0, snd);
            return;
        }
        if (key < key_min || (velocity < vel_min && key <= key_max)) {
            r = m - 1;
        } else {
            l = m + 1;
        }
    }
}

extern "C" void midi_message_handle_8000A60C(uint8_t* rdram, GameContext* ctx) {
    uint32_t e = a_u32(ctx, reg::a0);
    Seq q{rdram, ctx, a_u32(ctx, reg::s1)};
    uint8_t status = game_byte(rdram, e + 0x08);
    uint32_t c = status & 0x0F;
    uint32_t b1 = game_byte(rdram, e + 0x09);
    uint32_t b2 = game_byte(rdram, e + 0x0A);
    if (status < 0x80 || status >= 0xF0) {
        return;
    }
    uint32_t ch = q.channel(c);
    switch (status & 0xF0) {
    case 0x90:
        if (b2 != 0) {
            q.note_on(b1, b2, c);
            break;
        }
        [[fallthrough]];   // velocity 0 is a note off
    case 0x80:
        if (uint32_t s = q.lookup(b1, c); s != 0) {
            if (game_byte(rdram, s + voice_state::note_phase) == 2) {
                game_byte(rdram, s + voice_state::note_phase) = 4;   // the pedal holds it
            } else {
                game_byte(rdram, s + voice_state::note_phase) = 3;
                q.release(s, q.release_time(s));
            }
        }
        break;
    case 0xA0:
        if (uint32_t s = q.lookup(b1, c); s != 0) {
            game_byte(rdram, s + voice_state::velocity) = uint8_t(b2);
            q.set_note_volume(s);
        }
        break;
    case 0xB0:
        switch (b1) {
        case 7:
            game_byte(rdram, ch + channel_state::volume) = uint8_t(b2);
            q.for_notes(c, [&](uint32_t s) {
                if (game_byte(rdram, s + voice_state::envelope_phase) != 3) {
                    q.set_note_volume(s);
                }
            });
            break;
        case 10:
            game_byte(rdram, ch + channel_state::pan) = uint8_t(b2);
            q.for_notes(c, [&](uint32_t s) { voice_set_pan(rdram, ctx, q.synth(), s + voice_state::voice, q.pan_of(s)); });
            break;
        case 16:
            game_byte(rdram, ch + channel_state::priority) = uint8_t(b2);
            break;
        case 64:
            game_byte(rdram, ch + channel_state::sustain) = uint8_t(b2);
            q.for_notes(c, [&](uint32_t s) {
                uint8_t phase = game_byte(rdram, s + voice_state::note_phase);
                if (phase == 3) {
                    return;
                }
                if (b2 >= 64) {
                    if (phase == 0) {
                        game_byte(rdram, s + voice_state::note_phase) = 2;
                    }
                } else if (phase == 2) {
                    game_byte(rdram, s + voice_state::note_phase) = 0;
                } else if (phase == 4) {
                    game_byte(rdram, s + voice_state::note_phase) = 3;
                    q.release(s, q.release_time(s));
                }
            });
            break;
        case 91:
            game_byte(rdram, ch + channel_state::fx_mix) = uint8_t(b2);
            q.for_notes(c, [&](uint32_t s) { voice_set_fx_mix(rdram, ctx, q.synth(), s + voice_state::voice, int32_t(b2)); });
            break;
        default:
            break;
        }
        break;
    case 0xC0: {
        // Without a bank, or to an empty slot of the bank's list, the game would read an
        // instrument at address 0; such a change is ignored and the channel keeps its own.
        uint32_t b = game_word(rdram, q.p + seq_player::bank);
        if (b != 0 && int32_t(b1) < game_s16(rdram, b + bank::instrument_count)) {
            if (uint32_t inst = game_word(rdram, b + bank::instruments + 4 * b1); inst != 0) {
                set_args(ctx, q.p, inst, c);
                channel_set_instrument_80009E10(rdram, ctx);
            }
        }
        break;
    }
    case 0xD0:
        q.for_notes(c, [&](uint32_t s) {
            game_byte(rdram, s + voice_state::velocity) = uint8_t(b1);
            q.set_note_volume(s);
        });
        break;
    case 0xE0: {
        int32_t bend = int32_t(b2 * 128 + b1) - 8192;
        int32_t x = game_s16(rdram, ch + channel_state::bend_range) * bend;
        int32_t cents = x < 0 ? (x + 8191) >> 13 : x >> 13;
        set_args(ctx, uint32_t(cents));
        cents_to_ratio_800127E0(rdram, ctx);
        float ratio = ctx->fpr[0].fl;
        game_float(rdram, ch + channel_state::bend_ratio) = ratio;
        q.for_notes(c, [&](uint32_t s) {
            float pitch = game_float(rdram, s + voice_state::vibrato) * (game_float(rdram, s + voice_state::pitch) * ratio);
            voice_set_pitch(rdram, ctx, q.synth(), s + voice_state::voice, pitch);
        });
        break;
    }
    default:
        break;
    }
}
