// The sound player: a fixed array of sound states, each playing one sound of a bank on one
// voice, driven by the events of its queue. Its envelope times are divided by the sound's
// pitch ratio, so a sound played an octave down also lasts twice as long.
//
// sound_events_remove_8000B790 takes the queue in s2 and the sound state in s3.
#include "boot/audio/player_calls.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

constexpr int32_t tick_period = 16000;

struct SoundPlayer {
    uint8_t* rdram;
    GameContext* ctx;
    uint32_t p;

    uint32_t synth() const { return game_word(rdram, p + sound_player::synth); }
    uint32_t queue() const { return p + sound_player::queue; }

    // An envelope time divided by the pitch ratio; beyond the limit in game data it is the
    // largest time.
    int32_t scaled(uint32_t st, int32_t time) const {
        float q = float(time) / game_float(rdram, st + sound_state::pitch);
        if (double(q) > ozarur::game_double(rdram, scaled_time_limit)) {
            return 0x7FFFFFFF;
        }
        return trunc_to_s32(double(q));
    }
    int32_t pan(uint32_t st, uint32_t snd) const {
        int32_t sum = int32_t(game_byte(rdram, st + sound_state::pan)) + game_byte(rdram, snd + sound::pan) - 64;
        return sum <= 0 ? 0 : (sum >= 127 ? 127 : sum);
    }
    static int16_t level(int32_t envelope_volume, int32_t volume) { return int16_t(envelope_volume * volume / 127); }

    void post(int16_t type, uint32_t st, int32_t delta) const {
        FrameEvent event(rdram, ctx);
        event.type(type).word(player_event::word1, st).post(queue(), delta);
    }

    void play(uint32_t st, uint32_t snd) const {
        voice_alloc(rdram, ctx, synth(), st, game_s16(rdram, st + sound_state::priority));
        uint32_t env = game_word(rdram, snd + sound::envelope);
        int16_t volume = level(game_byte(rdram, env + envelope::attack_volume), game_s16(rdram, st + sound_state::volume));
        set_args(ctx, synth(), st, game_word(rdram, snd + sound::wave_table));
        synth_start_voice_80012A60(rdram, ctx);
        game_word(rdram, st + sound_state::state) = 1;
        voice_set_pan(rdram, ctx, synth(), st, pan(st, snd));
        // The attack ramp itself keeps its stored length; only the decay event is scaled.
        int32_t attack = game_s32(rdram, env + envelope::attack_time);
        voice_set_volume(rdram, ctx, synth(), st, volume, attack);
        voice_set_pitch(rdram, ctx, synth(), st, game_float(rdram, st + sound_state::pitch));
        voice_set_fx_mix(rdram, ctx, synth(), st, game_byte(rdram, st + sound_state::fx_mix));
        post(sound_event::decay, st, scaled(st, attack));
    }

    void end(uint32_t st) const {
        voice_stop(rdram, ctx, synth(), st);
        voice_free(rdram, ctx, synth(), st);
        {
            SavedRegisters saved(ctx, reg::s2, reg::s3);
            set_reg(ctx, reg::s2, queue());
            set_reg(ctx, reg::s3, st);
            sound_events_remove_8000B790(rdram, ctx);
        }
        game_word(rdram, st + sound_state::state) = 0;
    }
};

} // namespace

extern "C" void sound_events_remove_8000B790(uint8_t* rdram, GameContext* ctx) {
    uint32_t queue = a_u32(ctx, reg::s2);
    uint32_t st = a_u32(ctx, reg::s3);
    uint32_t mask = mask_interrupts(rdram, ctx);
    uint32_t item = game_word(rdram, queue + event_queue::event_head + link::next);
    while (item != 0) {
        uint32_t successor = game_word(rdram, item + link::next);
        if (game_word(rdram, item + event_item::event + player_event::word1) == st) {
            if (successor != 0) {
                game_word(rdram, successor + event_item::delta) += game_word(rdram, item + event_item::delta);
            }
            list_unlink(rdram, ctx, item);
            list_link(rdram, ctx, item, queue + event_queue::free_head);
        }
        item = successor;
    }
    restore_interrupts(rdram, ctx, mask);
}

extern "C" void empty_routine_8000B80C(uint8_t*, GameContext*) {}
extern "C" void empty_routine_8000B814(uint8_t*, GameContext*) {}

extern "C" void sound_player_handler_8000B81C(uint8_t* rdram, GameContext* ctx) {
    SoundPlayer sp{rdram, ctx, a_u32(ctx, reg::a0)};
    uint32_t p = sp.p;
    uint32_t event = p + sound_player::event;
    for (;;) {
        int16_t type = game_s16(rdram, event + player_event::type);
        if (type == sound_event::tick) {
            sp.post(sound_event::tick, 0, game_s32(rdram, p + sound_player::tick_period));
        } else {
            uint32_t st = game_word(rdram, event + player_event::word1);
            uint32_t snd = game_word(rdram, st + sound_state::sound);
            int32_t state = game_s32(rdram, st + sound_state::state);
            bool playing = state == 1 && snd != 0;
            switch (type) {
            case sound_event::play:
                if (state == 0 && snd != 0) {
                    sp.play(st, snd);
                }
                break;
            case sound_event::stop:
                if (playing) {
                    uint32_t env = game_word(rdram, snd + sound::envelope);
                    int32_t t = sp.scaled(st, game_s32(rdram, env + envelope::release_time));
                    voice_set_volume(rdram, ctx, sp.synth(), st, 0, t);
                    if (t == 0) {
                        sp.end(st);
                    } else {
                        sp.post(sound_event::end, st, t);
                        game_word(rdram, st + sound_state::state) = 2;
                    }
                }
                break;
            case sound_event::pan:
                game_byte(rdram, st + sound_state::pan) = game_byte(rdram, event + player_event::word2);
                if (playing) {
                    voice_set_pan(rdram, ctx, sp.synth(), st, sp.pan(st, snd));
                }
                break;
            case sound_event::volume:
                game_half(rdram, st + sound_state::volume) = game_half(rdram, event + player_event::word2);
                if (playing) {
                    uint32_t env = game_word(rdram, snd + sound::envelope);
                    voice_set_volume(rdram, ctx, sp.synth(), st,
                                     SoundPlayer::level(game_byte(rdram, env + envelope::decay_volume),
                                                        game_s16(rdram, st + sound_state::volume)),
                                     1000);
                }
                break;
            case sound_event::pitch:
                game_word(rdram, st + sound_state::pitch) = game_word(rdram, event + player_event::word2);
                // A ratio near 0 would make the scaled times unbounded.
                if (double(game_float(rdram, st + sound_state::pitch)) < ozarur::game_double(rdram, pitch_floor_threshold)) {
                    game_float(rdram, st + sound_state::pitch) = game_float(rdram, pitch_floor);
                }
                if (state == 1) {
                    voice_set_pitch(rdram, ctx, sp.synth(), st, game_float(rdram, st + sound_state::pitch));
                }
                break;
            case sound_event::decay: {
                uint32_t env = game_word(rdram, snd + sound::envelope);
                int32_t decay = game_s32(rdram, env + envelope::decay_time);
                if (decay != -1) {   // -1 holds the decay level until the game stops the sound
                    int16_t volume = SoundPlayer::level(game_s16(rdram, st + sound_state::volume),
                                                        game_byte(rdram, env + envelope::decay_volume));
                    int32_t t = sp.scaled(st, decay);
                    voice_set_volume(rdram, ctx, sp.synth(), st, volume, t);
                    sp.post(sound_event::stop, st, t);
                }
                break;
            }
            case sound_event::end:
                sp.end(st);
                break;
            case sound_event::fx_mix:
                game_byte(rdram, st + sound_state::fx_mix) = game_byte(rdram, event + player_event::word2);
                if (state == 1) {
                    voice_set_fx_mix(rdram, ctx, sp.synth(), st, game_byte(rdram, st + sound_state::fx_mix));
                }
                break;
            default:
                break;
            }
        }
        int32_t d = int32_t(queue_next(rdram, ctx, sp.queue(), event));
        game_word(rdram, p + sound_player::next_delta) = uint32_t(d);
        if (d != 0) {
            game_word(rdram, p + sound_player::current_time) += uint32_t(d);
            set_reg(ctx, reg::v0, uint32_t(d));
            return;
        }
    }
}

extern "C" void sound_player_new_8000BD64(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    uint32_t c = a_u32(ctx, reg::a1);
    uint32_t heap_record = game_word(rdram, c + sound_player_config::heap);
    int32_t count = game_s32(rdram, c + sound_player_config::states);
    game_word(rdram, p + sound_player::target) = uint32_t(-1);
    game_word(rdram, p + sound_player::tick_period) = tick_period;
    game_word(rdram, p + sound_player::state_count) = uint32_t(count);
    uint32_t states = heap_alloc(rdram, ctx, heap_record, 1, count * int32_t(sound_state::size));
    game_word(rdram, p + sound_player::states) = states;
    for (int32_t i = 0; i < count; ++i) {
        game_word(rdram, states + sound_state::size * uint32_t(i) + sound_state::sound) = 0;
    }
    int32_t events = game_s32(rdram, c + sound_player_config::events);
    uint32_t items = heap_alloc(rdram, ctx, heap_record, 1, events * int32_t(event_item::size));
    set_args(ctx, p + sound_player::queue, items, uint32_t(events));
    event_queue_init_8001227C(rdram, ctx);
    game_word(rdram, p + player::next) = 0;
    game_word(rdram, p + player::handler) = handlers::sound_player;
    game_word(rdram, p + player::client) = p;
    uint32_t synth = game_word(rdram, audio_globals);
    game_word(rdram, p + sound_player::synth) = synth;
    set_args(ctx, synth, p);
    synth_add_player_80012300(rdram, ctx);
    {
        FrameEvent event(rdram, ctx);
        event.type(sound_event::tick).post(p + sound_player::queue, tick_period);
    }
    game_word(rdram, p + sound_player::next_delta) = queue_next(rdram, ctx, p + sound_player::queue, p + sound_player::event);
}
