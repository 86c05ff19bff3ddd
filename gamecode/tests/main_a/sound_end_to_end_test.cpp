// The sound system on the runtime: the audio thread (thread 3) and the rumble thread run as game
// threads woken by retrace messages, over the boot segment's synthesizer opened on a synthetic
// bank; another game thread pushes effect commands, asks for a song that a stand-in loader
// answers busy and then loaded, and drives a car through the car sound step.
#include <cmath>

#include "gamecode/boot/audio.hpp"
#include "gamecode/boot/audio_records.hpp"
#include "gamecode/main_a/job_flags.hpp"
#include "gamecode/main_a/rumble.hpp"
#include "gamecode/main_a/stunt_scoring.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/car_sounds.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/threads.hpp"
#include "sound_fixture.hpp"

namespace gamecode::testing {
namespace {

namespace rec = gamecode::audio;
namespace reg = ozarur::reg;

constexpr uint32_t heap = 0x80500000, heap_size = 0x80000;
constexpr uint32_t synth_config = 0x80F80100, synth_globals_record = 0x800D03D0;
constexpr uint32_t sound_player_record = 0x80F80200, sound_player_config = 0x80F80300;
constexpr uint32_t sequence_player_record = 0x80F80400, sequence_player_config = 0x80F80500;
constexpr uint32_t sequence_record = 0x80F80600, midi_file = 0x80F80700;
constexpr uint32_t dma_routine = 0x80F7FF00, dma_setup_routine = 0x80F7FF10;
constexpr uint32_t retrace_message = 0x80F80800, scheduler_queue_slots = 0x80F80900;
constexpr uint32_t wave_samples = 0x80F90000;

void sample_window(uint8_t*, GameContext* c) { ozarur::set_gpr32(*c, reg::v0, uint32_t(c->gpr[reg::a0]) & 0x1FFFFFFF); }
void sample_window_setup(uint8_t*, GameContext* c) { ozarur::set_gpr32(*c, reg::v0, dma_routine); }

class SoundEndToEndTest : public GameCodeThreadTest {
protected:
    void SetUp() override {
        GameCodeThreadTest::SetUp();
        zarnik::register_function_at_vram(dma_routine, sample_window);
        zarnik::register_function_at_vram(dma_setup_routine, sample_window_setup);
        motor_start = &fakes.at(0x8000CA90).returns(0);
        fakes.at(0x8000C8F0).returns(0);
        fakes.at(0x8000BEA0);                                      // osAiSetNextBuffer
        fakes.at(0x8000BF50).returns(0);                           // osAiGetLength
        fakes.at(0x80009DA4);                                      // audio_close
    }

    // A context for calls made from a game thread body.
    GameContext thread_context(int i) {
        GameContext c;
        ozarur::reset_context(c);
        ozarur::set_gpr32(c, reg::sp, threads.stack_top(i) - 0x200);
        return c;
    }
    void call_on(GameContext& c, GameFunction* f, std::initializer_list<uint32_t> args) {
        int r = reg::a0;
        for (uint32_t a : args) {
            ozarur::set_gpr32(c, r++, a);
        }
        f(rdram, &c);
    }

    // The synthesizer, the players and the game's sound globals as the audio set-up leaves them.
    void open_audio(GameContext& c) {
        for (uint32_t i = 0; i < 128; ++i) {
            mem.put_u16(rec::equal_power_table + 2 * i, uint16_t(32767 - 256 * i));
        }
        for (uint32_t k = 0; k < 8; ++k) {
            mem.put_f64(rec::env_rate_table + 8 * k, std::log2((8.0 + k) / 16.0));
        }
        mem.put_f64(rec::env_rate_scale, std::log(2.0));
        mem.put_f64(rec::env_fraction_scale, 65536.0);
        mem.put_f64(rec::resample_ratio_limit, 2.0);
        mem.put_f32(rec::resample_ratio_clamp, 2.0f);
        mem.put_f64(rec::time_to_samples_divisor, 1000000.0);
        mem.put_f64(rec::handler_time_divisor, 1000000.0);
        mem.put_f32(rec::cent_up_ratio, std::pow(2.0f, 1.0f / 1200.0f));
        mem.put_f32(rec::cent_down_ratio, 1.0f / std::pow(2.0f, 1.0f / 1200.0f));
        mem.put_f32(rec::tempo_per_quarter, 480000.0f);
        mem.put_f32(rec::pitch_floor, 1.0f / 64.0f);
        mem.put_f64(rec::pitch_floor_threshold, 0.001);
        mem.put_f64(rec::scaled_time_limit, 1.0e8);

        call_on(c, audio_heap_init_80009960, {gamecode::sample_dma::audio_heap, heap, heap_size});
        mem.put_u32(synth_config + rec::synth_config::voice_count, 24);
        mem.put_u32(synth_config + rec::synth_config::parameter_count, 200);
        mem.put_u32(synth_config + rec::synth_config::dma_routine, dma_setup_routine);
        mem.put_u32(synth_config + rec::synth_config::heap, gamecode::sample_dma::audio_heap);
        mem.put_u32(synth_config + rec::synth_config::output_rate, 22050);
        call_on(c, audio_init_80009DDC, {synth_globals_record, synth_config});

        // One looping raw wave sound serves every effect and the song's instrument.
        uint32_t env = mem.alloc(16), map = mem.alloc(8), wave = mem.alloc(20, 8), loop = mem.alloc(16);
        mem.record(env).u32(0, 1000).u32(4, 0xFFFFFFFF).u32(8, 1000);   // held until stopped
        mem.put_u8(env + 12, 127);
        mem.put_u8(env + 13, 100);
        mem.put_u8(map + 1, 127);
        mem.put_u8(map + 3, 127);
        mem.put_u8(map + 4, 60);
        mem.record(wave).u32(0, wave_samples).u32(4, 0x2000).u32(12, loop);
        mem.put_u8(wave + 8, 1);
        mem.record(loop).u32(0, 0).u32(4, 0x800).u32(8, 0xFFFFFFFF);
        sound = mem.alloc(16);
        mem.record(sound).u32(0, env).u32(4, map).u32(8, wave);
        mem.put_u8(sound + 12, 64);
        mem.put_u8(sound + 13, 127);
        uint32_t instrument = mem.alloc(0x10 + 4 * snd::effect_count, 16);
        mem.put_u8(instrument, 100);
        mem.put_u8(instrument + 1, 64);
        mem.put_u8(instrument + 2, 5);
        mem.put_u16(instrument + 0x0C, 200);
        mem.put_u16(instrument + 0x0E, 1);
        for (uint32_t n = 0; n < snd::effect_count; ++n) {
            mem.put_u32(instrument + 0x10 + 4 * n, sound);
            mem.put_f32(snd::effect_table + 12 * n, 1.0f);
        }
        mem.put_u32(snd::effects_instrument, instrument);
        uint32_t bank = mem.alloc(0x20, 16);
        mem.put_u16(bank, 1);
        mem.put_u32(bank + 0x0C, instrument);

        mem.record(sound_player_config).u32(0, 16).u32(4, 128).u32(8, gamecode::sample_dma::audio_heap);
        mem.put_u32(snd::sound_player, sound_player_record);
        call_on(c, sound_player_new_8000BD64, {sound_player_record, sound_player_config});
        mem.record(sequence_player_config).u32(rec::seq_config::voice_states, 8).u32(rec::seq_config::events, 64)
            .u32(rec::seq_config::heap, gamecode::sample_dma::audio_heap);
        mem.put_u8(sequence_player_config + rec::seq_config::channels, 16);
        call_on(c, sequence_player_new_8000B5C4, {sequence_player_record, sequence_player_config});
        call_on(c, sequence_player_set_bank, {sequence_player_record, bank});
        mem.put_u32(snd::sequence_player, sequence_player_record);

        write_voice_slots(mem);
        mem.put_f32(snd::pitch_override, -1.0f);
        mem.put_u16(snd::volume_override, 0xFFFF);
        mem.put_u8(snd::effects_volume_setting, 40);
        mem.put_f32(snd::start_volume_scale, 20000.0f);
        mem.put_u32(snd::sound_effects_on, 1);

        // The audio thread's records, lists and queues; songs 0 and 1 in the song table.
        mem.put_u32(snd::frame_size, 368);
        mem.put_u32(snd::smallest_frame, 352);
        for (uint32_t i = 0; i < 3; ++i) {
            uint32_t info = mem.alloc(0x80, 16);
            mem.put_u32(snd::info_records + 4 * i, info);
            mem.put_u32(info, mem.alloc(4 * 464, 16));
            mem.put_u16(info + 0x60, 2);
            mem.put_u32(info + 0x64, info);
        }
        mem.put_u32(snd::command_lists, mem.alloc(0xA000, 16));
        mem.put_u32(snd::command_lists + 4, mem.alloc(0xA000, 16));
        ozarur::create_mesg_queue(rdram, snd::frame_queue, mem.alloc(32), 8);
        ozarur::create_mesg_queue(rdram, snd::reply_queue, mem.alloc(32), 8);
        ozarur::create_mesg_queue(rdram, snd::scheduler + 120, scheduler_queue_slots, 8);
        ozarur::create_mesg_queue(rdram, snd::sequence_load_queue, mem.alloc(16), 4);
        uint32_t songs = mem.alloc(4 + 16, 8);
        mem.put_u16(songs + 2, 2);
        mem.record(songs).u32(4, 0x00B00000).u32(8, 0x40).u32(12, 0x00B01000).u32(16, 0x40);
        mem.put_u32(snd::song_table, songs);
        mem.put_u32(snd::sequence_data, midi_file);
        for (uint32_t a : {snd::sequence_loaded, snd::sequence_requested, snd::sequence_started}) {
            mem.put_u8(a, 0xFF);
        }
        mem.put_u16(retrace_message, 1);
        mem.put_u8(snd::audio_ready, 1);
    }

    // A retrace: the audio thread (higher priority) runs its whole message pass before the
    // sender goes on.
    void retrace() { ozarur::send_message(rdram, snd::frame_queue, retrace_message, 0); }

    // The player's state of the voice slot that holds `code` (-1 when no slot holds it).
    int32_t voice_state(GameContext& c, int16_t code) {
        for (uint32_t k = 0; k < 16; ++k) {
            uint32_t s = snd::voice_slots + 8 * k;
            if (mem.s16(s + 2) == code) {
                int16_t id = mem.s16(mem.u32(snd::sound_id_table) + 2 * uint32_t(mem.s16(s)));
                call_on(c, sound_player_set_target_80008E40, {sound_player_record, uint32_t(int32_t(id))});
                call_on(c, sound_player_get_state_80008EB0, {sound_player_record});
                return int32_t(c.gpr[reg::v0]);
            }
        }
        return -1;
    }

    FakeRoutine* motor_start = nullptr;
    uint32_t sound = 0;
};

TEST_F(SoundEndToEndTest, EffectsMusicRumbleAndACarsStuntOnGameThreads) {
    // The scheduler's part: each audio task is answered at once.
    threads.create(2, 13, [this](uint32_t) {
        for (;;) {
            uint32_t message = threads.scratch(2);
            ozarur::recv_message(rdram, snd::scheduler + 120, message, 1);
            uint32_t task = mem.u32(message);
            ozarur::send_message(rdram, mem.u32(task + 0x50), mem.u32(task + 0x54), 0);
        }
    });
    // The stand-in loader: it takes requests and reports them loaded when the driver says so.
    threads.make_queue(0, 1);
    threads.create(5, 8, [this](uint32_t) {
        for (;;) {
            ozarur::recv_message(rdram, snd::sequence_load_queue, 0, 1);
            threads.log("load " + std::to_string(mem.s32(snd::load_number)));
            ozarur::recv_message(rdram, threads.queue_record(0), 0, 1);   // busy until told
            GameContext c = thread_context(5);
            const std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k',
                                               0, 0, 0, 9, 0x00, 0x90, 60, 100, 0x83, 0x60, 0xFF, 0x2F, 0x00};
            mem.put_bytes(midi_file, file);
            call_on(c, sequence_new_80009778, {sequence_record, midi_file, uint32_t(file.size())});
            call_on(c, sequence_player_set_sequence_80009850, {sequence_player_record, sequence_record});
            mem.put_u8(snd::sequence_loaded, mem.u8(snd::sequence_requested));
            ozarur::send_message(rdram, snd::loader_lock, 0, 0);
            threads.log("loaded");
        }
    });

    threads.create(1, 5, [this](uint32_t) {
        GameContext c = thread_context(1);
        open_audio(c);
        ozarur::start_thread(rdram, threads.thread_record(2));
        ozarur::start_thread(rdram, threads.thread_record(5));
        ozarur::create_thread(rdram, threads.thread_record(3), 3, 0x800631A4, 0, threads.stack_top(3), 12);
        threads.adopt(threads.thread_record(3));
        ozarur::start_thread(rdram, threads.thread_record(3));
        retrace();

        // Effects from this thread: a play, an update of it and a play of a second effect.
        call_on(c, sound_effect_play_80064908, {0x45});
        call_on(c, sound_effect_play_80064908, {0x46});
        retrace();
        retrace();
        EXPECT_EQ(voice_state(c, 0x45), 1);
        EXPECT_EQ(voice_state(c, 0x46), 1);
        call_on(c, modulated_sound_set_80065E10, {0x45, 1024, 30});
        call_on(c, sound_effect_play_80064908, {0x4046});   // stop 0x46
        retrace();
        retrace();
        EXPECT_EQ(voice_state(c, 0x45), 1);
        uint32_t states = mem.u32(sound_player_record + rec::sound_player::states);
        bool pitch_doubled = false;
        for (uint32_t k = 0; k < 16; ++k) {
            pitch_doubled = pitch_doubled || mem.f32(states + rec::sound_state::size * k + rec::sound_state::pitch) == 2.0f;
        }
        EXPECT_TRUE(pitch_doubled);
        EXPECT_NE(voice_state(c, 0x46), 1);

        // A song: requested, busy while the loader works, started once loaded.
        call_on(c, music_queue_push_80062F50, {0x00010000});
        retrace();
        retrace();
        EXPECT_EQ(music_commands(mem).size(), 1u);
        ozarur::send_message(rdram, threads.queue_record(0), 0, 0);   // the loader finishes
        retrace();
        EXPECT_TRUE(music_commands(mem).empty());
        EXPECT_EQ(mem.u8(snd::sequence_started), 1);
        retrace();
        call_on(c, sequence_player_get_state, {sequence_player_record});
        EXPECT_EQ(c.gpr[reg::v0], 1);

        // Rumble: two retraces make a working tick.
        mem.put_u8(gamecode::rumble::paks_ready, 1);
        mem.put_u8(gamecode::rumble::requested_level, 40);
        mem.put_u16(gamecode::rumble::race_running, 1);
        mem.put_u32(gamecode::rumble::game_mode, 3);
        ozarur::create_thread(rdram, threads.thread_record(4), 4, 0x800640F4, 0, threads.stack_top(4), 11);
        threads.adopt(threads.thread_record(4));
        ozarur::start_thread(rdram, threads.thread_record(4));
        ozarur::send_message(rdram, gamecode::rumble::retrace_queue, 1, 0);
        ozarur::send_message(rdram, gamecode::rumble::retrace_queue, 1, 0);
        EXPECT_EQ(mem.u8(gamecode::rumble::motor_on), 1);

        // A car on its left wheels for 1.6 s, then in the air, then landing, through the car
        // sound step with the heard players' car sounds running every frame.
        namespace cs = gamecode::car_sounds;
        const uint32_t car = car_record::address(0);
        mem.put_u16(cs::sound_player_count, 1);
        mem.put_u16(snd::player_count, 1);
        mem.put_f32(car + car_record::speed, 50.0f);
        mem.put_f32(cs::threshold_scale, 1.0f);
        for (uint32_t ch = 0; ch < 4; ++ch) {
            for (uint32_t k = 0; k < 5; ++k) {
                mem.put_u32(cs::channel_table + 40 * ch + 4 * k, 100 * (k + 1));
            }
        }
        mem.put_u16(car + car_record::drive_wheel_speed, 300);
        mem.put_u32(gamecode::job_flags::descriptors + 12 * 1, 1u << 24);   // record 1 (car sounds), rate 400
        mem.put_u32(gamecode::job_flags::descriptors + 12 * 1 + 8, 400);
        call_on(c, job_flags_schedule_800641C0, {0});
        for (uint32_t s = 0; s < 4; ++s) {
            mem.put_f32(gamecode::stunts::ground_touch + 4 * s, -1.0f);
            mem.put_f32(gamecode::stunts::two_wheel_end + 4 * s, -1.0f);
        }
        auto frame = [&](float t, std::array<uint16_t, 4> wheels) {
            mem.put_f32(snd::timer_game_time, t);
            for (uint32_t k = 0; k < 4; ++k) {
                mem.put_u16(car + car_record::wheel_material + 2 * k, wheels[k]);
            }
            call_on(c, car_sound_step_8006890C, {1, 0});
            retrace();
        };
        frame(0.9f, {0, 0, 0, 0});
        for (float t = 1.0f; t < 2.65f; t += 0.2f) {
            frame(t, {0, 8, 0, 8});
        }
        EXPECT_EQ(voice_state(c, 92), 1);   // the engine loop on plain ground
        EXPECT_EQ(voice_state(c, 93), 1);   // the road loop
        for (float t = 2.8f; t < 4.0f; t += 0.2f) {
            frame(t, {8, 8, 8, 8});
        }
        EXPECT_NE(voice_state(c, 92), 1);   // stopped in the air
        frame(4.0f, {0, 0, 0, 0});
        frame(4.1f, {0, 0, 0, 0});
        EXPECT_EQ(voice_state(c, 9), 1);    // a two-wheel run of 1.5 s or more (1.8 s, to the take-off)
        EXPECT_EQ(mem.u8(gamecode::stunts::result_present), 1);
        EXPECT_EQ(mem.u8(gamecode::stunts::result_kind), 0);
        EXPECT_EQ(mem.u8(gamecode::stunts::result_points), 4);
        threads.park();
    });
    ozarur::start_thread(rdram, threads.thread_record(1));
    threads.finish();
    EXPECT_EQ(threads.log_lines, (std::vector<std::string>{"load 1", "loaded"}));
    EXPECT_EQ(motor_start->count(), 1u);
}

} // namespace
} // namespace gamecode::testing
