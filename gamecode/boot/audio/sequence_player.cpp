// The sequence player: a MIDI sequence read event by event and played through a bank's
// instruments. Everything it does is an event of its queue (sequence events, note ends,
// envelope steps, the game's requests), and a tick every 16 ms keeps its handler running.
#include "boot/audio/player_calls.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

constexpr int32_t tick_period = 16000;
constexpr int32_t ticks_without_sequence = 488;
constexpr int32_t stop_release_time = 50000;

struct Player {
    uint8_t* rdram;
    GameContext* ctx;
    uint32_t p;

    uint32_t synth() const { return game_word(rdram, p + seq_player::synth); }
    uint32_t queue() const { return p + seq_player::queue; }
    int32_t state() const { return game_s32(rdram, p + seq_player::state); }
    void set_state(int32_t s) const { game_word(rdram, p + seq_player::state) = uint32_t(s); }

    void post(int16_t type, int32_t delta) const {
        FrameEvent event(rdram, ctx);
        event.type(type).post(queue(), delta);
    }
    void post_next() const {
        set_args(ctx, p);
        sequence_post_next_event_8000A290(rdram, ctx);
    }
    void midi(uint32_t event) const {
        SavedRegisters saved(ctx, reg::s1);
        set_reg(ctx, reg::s1, p);
        set_reg(ctx, reg::a0, event);
        midi_message_handle_8000A60C(rdram, ctx);
    }
    void tempo(uint32_t event) const {
        set_args(ctx, event, p);
        sequence_tempo_event_8000A36C(rdram, ctx);
    }
    int16_t volume_of(uint32_t s) const {
        set_args(ctx, s, p);
        voice_volume_80009FC4(rdram, ctx);
        return int16_t(v0_u32(ctx));
    }
    int32_t remaining(uint32_t s) const {
        int32_t r = int32_t(game_word(rdram, s + voice_state::envelope_end) - game_word(rdram, p + seq_player::current_time));
        return r < 0 ? 1000 : r;
    }
    void end_note(uint32_t s) const {
        uint32_t v = s + voice_state::voice;
        voice_stop(rdram, ctx, synth(), v);
        voice_free(rdram, ctx, synth(), v);
        if (game_byte(rdram, s + voice_state::flags) != 0) {
            set_args(ctx, p, s);
            voice_oscillators_stop_8000B450(rdram, ctx);
        }
        set_args(ctx, p, v);
        voice_unmap_8000A220(rdram, ctx);
    }
    void init_from_bank(uint32_t bank_record) const {
        set_args(ctx, p, bank_record);
        channels_init_from_bank_80009EE4(rdram, ctx);
    }
    // The next value of a tremolo or vibrato oscillator; returns the time to its next step.
    int32_t oscillator_step(uint32_t osc_state, float& value) const {
        GameStackFrame frame(ctx, 0x20);
        uint32_t slot = frame.address(0x18);
        set_args(ctx, osc_state, slot);
        call_by_address(rdram, ctx, game_word(rdram, p + seq_player::osc_update));
        value = game_float(rdram, slot);
        return a_s32(ctx, reg::v0);
    }

    void handle(uint32_t e) const;
};

void Player::handle(uint32_t e) const {
    int16_t type = game_s16(rdram, e + player_event::type);
    uint32_t word1 = game_word(rdram, e + player_event::word1);
    switch (type) {
    case seq_event::next_sequence_event: {
        uint32_t target = game_word(rdram, p + seq_player::target);
        if (target == 0) {
            break;
        }
        GameStackFrame frame(ctx, 0x28);
        uint32_t read = frame.address(0x18);
        // A meta event the reader does not know writes nothing into the record; starting it
        // with no type makes that end the chain of sequence events instead of acting on
        // whatever the frame held.
        game_half(rdram, read) = 0xFFFF;
        set_args(ctx, target, read);
        sequence_next_event_800092C4(rdram, ctx);
        switch (game_s16(rdram, read)) {
        case seq_event::sequence_midi:
            midi(read);
            post_next();
            break;
        case seq_event::sequence_tempo:
            tempo(read);
            post_next();
            break;
        case seq_event::sequence_end:
            set_state(2);
            post(seq_event::stopped, event_end_marker);
            break;
        default:
            break;   // any other kind ends the chain of sequence events
        }
        break;
    }
    case seq_event::midi:
        midi(e);
        break;
    case seq_event::note_end:
        end_note(game_word(rdram, word1 + voice::client));
        break;
    case seq_event::envelope_step: {
        uint32_t s = game_word(rdram, word1 + voice::client);
        if (game_byte(rdram, s + voice_state::envelope_phase) == 0) {
            game_byte(rdram, s + voice_state::envelope_phase) = 1;
        }
        int32_t segment = game_s32(rdram, e + player_event::word2);
        game_byte(rdram, s + voice_state::gain) = game_byte(rdram, e + player_event::word3);
        game_word(rdram, s + voice_state::envelope_end) = game_word(rdram, p + seq_player::current_time) + uint32_t(segment);
        voice_set_volume(rdram, ctx, synth(), word1, volume_of(s), segment);
        break;
    }
    case seq_event::meta:
        tempo(e);
        break;
    case seq_event::tick:
        post(seq_event::tick, game_s32(rdram, p + seq_player::tick_period));
        break;
    case seq_event::volume:
        game_half(rdram, p + seq_player::volume) = game_half(rdram, e + player_event::word1);
        for (uint32_t s = game_word(rdram, p + seq_player::first_voice); s != 0; s = game_word(rdram, s + voice_state::next)) {
            voice_set_volume(rdram, ctx, synth(), s + voice_state::voice, volume_of(s), remaining(s));
        }
        break;
    case seq_event::loop:
        game_word(rdram, p + seq_player::loop_start) = word1;
        game_word(rdram, p + seq_player::loop_end) = game_word(rdram, e + player_event::word2);
        game_word(rdram, p + seq_player::loop_count) = game_word(rdram, e + player_event::word3);
        break;
    case seq_event::channel_priority: {
        uint32_t ch = game_word(rdram, p + seq_player::channels) + channel_state::size * game_byte(rdram, e + 0x04);
        game_byte(rdram, ch + channel_state::priority) = game_byte(rdram, e + 0x05);
        break;
    }
    case seq_event::sequence: {
        game_word(rdram, p + seq_player::target) = word1;
        int32_t usec = ticks_without_sequence;
        if (word1 != 0) {
            float product = game_float(rdram, word1 + sequence::quarter_per_tick) * game_float(rdram, tempo_per_quarter);
            usec = trunc_to_s32(double(product));
        }
        game_word(rdram, p + seq_player::usec_per_tick) = uint32_t(usec);
        if (uint32_t b = game_word(rdram, p + seq_player::bank); b != 0) {
            init_from_bank(b);
        }
        break;
    }
    case seq_event::bank:
        game_word(rdram, p + seq_player::bank) = word1;
        init_from_bank(word1);
        break;
    case seq_event::play:
        if (state() != 1) {
            set_state(1);
            post_next();
        }
        break;
    case seq_event::stopped:
        if (state() == 2) {
            while (uint32_t s = game_word(rdram, p + seq_player::first_voice)) {
                end_note(s);
            }
            game_word(rdram, p + seq_player::current_time) = 0;
            set_state(0);
        }
        break;
    case seq_event::stop:
        if (state() == 1) {
            for (int16_t flushed : {seq_event::next_sequence_event, seq_event::midi}) {
                set_args(ctx, queue(), uint32_t(int32_t(flushed)));
                event_queue_flush_type_80011FB0(rdram, ctx);
            }
            for (uint32_t s = game_word(rdram, p + seq_player::first_voice); s != 0;
                 s = game_word(rdram, s + voice_state::next)) {
                set_args(ctx, p, s + voice_state::voice, stop_release_time);
                voice_note_kill_needed_8000A178(rdram, ctx);
                if (v0_u32(ctx) != 0) {
                    set_args(ctx, p, s + voice_state::voice, stop_release_time);
                    voice_release_8000A04C(rdram, ctx);
                }
            }
            set_state(2);
            post(seq_event::stopped, event_end_marker);
        }
        break;
    case seq_event::tremolo_step:
    case seq_event::vibrato_step: {
        uint32_t s = word1;
        uint32_t osc = game_word(rdram, e + player_event::word2);
        uint8_t channel = game_byte(rdram, e + player_event::word3);
        float value = 0.0f;
        int32_t t = oscillator_step(osc, value);
        if (type == seq_event::tremolo_step) {
            int32_t w = trunc_to_s32(double(value));
            game_byte(rdram, s + voice_state::tremolo) = w < 0 ? 255 : uint8_t(w);
            voice_set_volume(rdram, ctx, synth(), s + voice_state::voice, volume_of(s), remaining(s));
        } else {
            game_float(rdram, s + voice_state::vibrato) = value;
            uint32_t ch = game_word(rdram, p + seq_player::channels) + channel_state::size * channel;
            float pitch = game_float(rdram, ch + channel_state::bend_ratio) *
                          (game_float(rdram, s + voice_state::vibrato) * game_float(rdram, s + voice_state::pitch));
            voice_set_pitch(rdram, ctx, synth(), s + voice_state::voice, pitch);
        }
        FrameEvent event(rdram, ctx);
        event.type(type).word(player_event::word1, s).word(player_event::word2, osc);
        if (type == seq_event::vibrato_step) {
            event.byte(player_event::word3, channel);
        }
        event.post(queue(), t);
        break;
    }
    default:
        break;
    }
}

} // namespace

extern "C" void sequence_post_next_event_8000A290(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    uint32_t target = game_word(rdram, p + seq_player::target);
    if (game_s32(rdram, p + seq_player::state) != 1 || target == 0) {
        return;
    }
    GameStackFrame frame(ctx, 0x20);
    uint32_t delta_word = frame.address(0x18);
    set_args(ctx, target, delta_word);
    sequence_peek_delta_800096A0(rdram, ctx);
    if (v0_u32(ctx) == 0) {
        return;   // no further event
    }
    uint32_t delta = game_word(rdram, delta_word);
    int32_t count = game_s32(rdram, p + seq_player::loop_count);
    if (count != 0) {
        set_args(ctx, target);
        sequence_get_ticks_80009268(rdram, ctx);
        int32_t ticks = a_s32(ctx, reg::v0);
        uint32_t loop_end = game_word(rdram, p + seq_player::loop_end);
        if (int32_t(uint32_t(ticks) + delta) >= game_s32(rdram, loop_end + marker::current_ticks)) {
            set_args(ctx, target, game_word(rdram, p + seq_player::loop_start));
            sequence_set_location_8000924C(rdram, ctx);
            if (count != -1) {
                game_word(rdram, p + seq_player::loop_count) = uint32_t(count - 1);
            }
        }
    }
    FrameEvent event(rdram, ctx);
    event.type(seq_event::next_sequence_event)
        .post(p + seq_player::queue, int32_t(delta * game_word(rdram, p + seq_player::usec_per_tick)));
}

extern "C" void sequence_tempo_event_8000A36C(uint8_t* rdram, GameContext* ctx) {
    uint32_t e = a_u32(ctx, reg::a0);
    uint32_t p = a_u32(ctx, reg::a1);
    if (game_byte(rdram, e + 0x08) != 0xFF || game_byte(rdram, e + 0x09) != 0x51) {
        return;
    }
    uint32_t tempo = uint32_t(game_byte(rdram, e + 0x0B)) << 16 | uint32_t(game_byte(rdram, e + 0x0C)) << 8 |
                     game_byte(rdram, e + 0x0D);
    uint32_t target = game_word(rdram, p + seq_player::target);
    int32_t usec = ticks_without_sequence;
    if (target != 0) {
        usec = trunc_to_s32(double(float(tempo) * game_float(rdram, target + sequence::quarter_per_tick)));
    }
    game_word(rdram, p + seq_player::usec_per_tick) = uint32_t(usec);
}

extern "C" void voice_note_kill_needed_8000A178(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    uint32_t v = a_u32(ctx, reg::a1);
    int32_t kill = a_s32(ctx, reg::a2);
    uint32_t queue = p + seq_player::queue;
    uint32_t total = 0;
    for (uint32_t item = game_word(rdram, queue + event_queue::event_head + link::next); item != 0;
         item = game_word(rdram, item + link::next)) {
        total += game_word(rdram, item + event_item::delta);
        if (game_s16(rdram, item + event_item::event) != seq_event::note_end ||
            game_word(rdram, item + event_item::event + player_event::word1) != v) {
            continue;
        }
        if (kill >= int32_t(total)) {
            set_reg(ctx, reg::v0, 0);   // it ends by itself within the kill time
            return;
        }
        if (uint32_t successor = game_word(rdram, item + link::next); successor != 0) {
            game_word(rdram, successor + event_item::delta) += game_word(rdram, item + event_item::delta);
        }
        list_unlink(rdram, ctx, item);
        list_link(rdram, ctx, item, queue + event_queue::free_head);
        set_reg(ctx, reg::v0, 1);
        return;
    }
    set_reg(ctx, reg::v0, 1);
}

extern "C" void empty_routine_8000AE24(uint8_t*, GameContext*) {}

extern "C" void sequence_player_handler_8000AE2C(uint8_t* rdram, GameContext* ctx) {
    Player player{rdram, ctx, a_u32(ctx, reg::a0)};
    uint32_t p = player.p;
    for (;;) {
        player.handle(p + seq_player::event);
        int32_t d = int32_t(queue_next(rdram, ctx, player.queue(), p + seq_player::event));
        game_word(rdram, p + seq_player::next_delta) = uint32_t(d);
        if (d != 0) {
            game_word(rdram, p + seq_player::current_time) += uint32_t(d);
            set_reg(ctx, reg::v0, uint32_t(d));
            return;
        }
    }
}

extern "C" void voice_oscillators_stop_8000B450(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    uint32_t s = a_u32(ctx, reg::a1);
    uint32_t queue = p + seq_player::queue;
    uint32_t item = game_word(rdram, queue + event_queue::event_head + link::next);
    while (item != 0) {
        uint32_t successor = game_word(rdram, item + link::next);
        int16_t type = game_s16(rdram, item + event_item::event);
        if ((type == seq_event::tremolo_step || type == seq_event::vibrato_step) &&
            game_word(rdram, item + event_item::event + player_event::word1) == s) {
            set_args(ctx, game_word(rdram, item + event_item::event + player_event::word2));
            call_by_address(rdram, ctx, game_word(rdram, p + seq_player::osc_stop));
            list_unlink(rdram, ctx, item);
            if (successor != 0) {
                game_word(rdram, successor + event_item::delta) += game_word(rdram, item + event_item::delta);
            }
            list_link(rdram, ctx, item, queue + event_queue::free_head);
            uint8_t flags = game_byte(rdram, s + voice_state::flags) & (type == seq_event::tremolo_step ? ~1 : ~2);
            game_byte(rdram, s + voice_state::flags) = flags;
            if (flags == 0) {
                return;
            }
        }
        item = successor;
    }
}

extern "C" void channels_init_8000B554(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    uint8_t count = game_byte(rdram, p + seq_player::channel_count);
    for (uint32_t c = 0; c < count; ++c) {
        game_word(rdram, game_word(rdram, p + seq_player::channels) + channel_state::size * c + channel_state::instrument) = 0;
        set_args(ctx, p, c);
        channel_reset_80009E64(rdram, ctx);
    }
}

extern "C" void sequence_player_new_8000B5C4(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    uint32_t c = a_u32(ctx, reg::a1);
    uint32_t heap_record = game_word(rdram, c + seq_config::heap);
    game_word(rdram, p + seq_player::bank) = 0;
    game_word(rdram, p + seq_player::target) = 0;
    game_word(rdram, p + seq_player::synth) = game_word(rdram, audio_globals);
    game_half(rdram, p + seq_player::channel_mask) = 0xFF;
    game_word(rdram, p + seq_player::usec_per_tick) = ticks_without_sequence;
    game_word(rdram, p + seq_player::next_delta) = 0;
    game_word(rdram, p + seq_player::state) = 0;
    game_half(rdram, p + seq_player::volume) = 0x7FFF;
    game_byte(rdram, p + seq_player::debug_flags) = game_byte(rdram, c + seq_config::debug_flags);
    game_word(rdram, p + seq_player::tick_period) = tick_period;
    game_word(rdram, p + seq_player::current_time) = 0;
    game_word(rdram, p + seq_player::osc_start) = game_word(rdram, c + seq_config::osc_start);
    game_word(rdram, p + seq_player::osc_update) = game_word(rdram, c + seq_config::osc_update);
    game_word(rdram, p + seq_player::osc_stop) = game_word(rdram, c + seq_config::osc_stop);
    game_word(rdram, p + seq_player::loop_start) = 0;
    game_word(rdram, p + seq_player::loop_end) = 0;
    game_word(rdram, p + seq_player::loop_count) = 0;
    // The first handler call finds a tick and starts the ticking.
    game_half(rdram, p + seq_player::event + player_event::type) = uint16_t(seq_event::tick);

    uint8_t channels = game_byte(rdram, c + seq_config::channels);
    game_byte(rdram, p + seq_player::channel_count) = channels;
    game_word(rdram, p + seq_player::channels) = heap_alloc(rdram, ctx, heap_record, channels, int32_t(channel_state::size));
    set_args(ctx, p);
    channels_init_8000B554(rdram, ctx);

    int32_t voices = game_s32(rdram, c + seq_config::voice_states);
    uint32_t states = heap_alloc(rdram, ctx, heap_record, voices, int32_t(voice_state::size));
    uint32_t free_list = 0;
    for (int32_t i = 0; i < voices; ++i) {
        uint32_t s = states + voice_state::size * uint32_t(i);
        game_word(rdram, s + voice_state::next) = free_list;
        free_list = s;
    }
    game_word(rdram, p + seq_player::free_voices) = free_list;
    game_word(rdram, p + seq_player::first_voice) = 0;
    game_word(rdram, p + seq_player::last_voice) = 0;

    int32_t events = game_s32(rdram, c + seq_config::events);
    uint32_t items = heap_alloc(rdram, ctx, heap_record, events, int32_t(event_item::size));
    set_args(ctx, p + seq_player::queue, items, uint32_t(events));
    event_queue_init_8001227C(rdram, ctx);

    game_word(rdram, p + player::next) = 0;
    game_word(rdram, p + player::handler) = handlers::seq_player;
    game_word(rdram, p + player::client) = p;
    set_args(ctx, game_word(rdram, audio_globals), p);
    synth_add_player_80012300(rdram, ctx);
}

extern "C" void sequence_player_set_bank(uint8_t* rdram, GameContext* ctx) {
    FrameEvent event(rdram, ctx);
    event.type(seq_event::bank).word(player_event::word1, a_u32(ctx, reg::a1));
    event.post(a_u32(ctx, reg::a0) + seq_player::queue, 0);
}
