#pragma once
// Bench pieces shared by the sound system's tests: a stand-in sound player that logs every
// control the game routines send it, and readers of the ring and the music queue.
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gamecode/main_a/sound.hpp"
#include "ozarur/replacements.hpp"
#include "gamecode/testing/game_code_test.hpp"

namespace gamecode::testing {

namespace snd = gamecode::sound;

// The sound player's controls (boot segment) as fakes: a log line per control, the state of each
// sound id (a played sound plays until the test says otherwise) and ids handed out in order.
class FakeSoundPlayer {
public:
    FakeSoundPlayer(RoutineFakes& fakes, GameMemory& mem) {
        mem.put_u32(snd::sound_player, 0x80FB0000);
        fakes.at(0x80008E40).does([this](uint8_t*, GameContext* c) { target_ = int16_t(c->gpr[ozarur::reg::a1]); });
        fakes.at(0x80008EB0).does([this](uint8_t*, GameContext* c) {
            ozarur::set_gpr32(*c, ozarur::reg::v0, uint32_t(state[target_]));
        });
        fakes.at(0x80008E60).does([this](uint8_t*, GameContext*) { log_line("stop", target_); });
        fakes.at(0x80008ED0).does([this](uint8_t*, GameContext* c) { log_line("release", int16_t(c->gpr[ozarur::reg::a1])); });
        fakes.at(0x80008F20).does([this](uint8_t*, GameContext* c) {
            int32_t id = next_id_ < id_limit ? next_id_++ : -1;
            log_line("allocate", id);
            ozarur::set_gpr32(*c, ozarur::reg::v0, uint32_t(id));
        });
        fakes.at(0x80008FC0).does([this](uint8_t*, GameContext* c) {
            char text[64];
            std::snprintf(text, sizeof text, "pitch %d %g", target_, double(bits_float(uint32_t(c->gpr[ozarur::reg::a1]))));
            log.emplace_back(text);
        });
        fakes.at(0x80009020).does([this](uint8_t*, GameContext* c) { log_line("mix", target_, int32_t(c->gpr[ozarur::reg::a1])); });
        fakes.at(0x80009080).does([this](uint8_t*, GameContext* c) { log_line("pan", target_, int32_t(c->gpr[ozarur::reg::a1])); });
        fakes.at(0x800090E0).does([this](uint8_t*, GameContext* c) { log_line("volume", target_, int32_t(c->gpr[ozarur::reg::a1])); });
        fakes.at(0x80009140).does([this](uint8_t*, GameContext*) {
            log_line("play", target_);
            state[target_] = 1;
        });
    }

    std::map<int32_t, int32_t> state;   // sound id -> 0 stopped, 1 playing
    std::vector<std::string> log;
    int32_t id_limit = 100;

    std::vector<std::string> take_log() { return std::exchange(log, {}); }

private:
    void log_line(const char* what, int32_t id) { log.push_back(std::string(what) + " " + std::to_string(id)); }
    void log_line(const char* what, int32_t id, int32_t value) {
        log.push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(value));
    }
    int32_t target_ = -1;
    int32_t next_id_ = 0;
};

// The words waiting in the sound command ring, oldest first.
inline std::vector<uint32_t> ring_words(GameMemory& mem) {
    std::vector<uint32_t> out;
    for (uint32_t i = mem.u16(snd::ring_read); i != mem.u16(snd::ring_write); i = (i + 1) & 63) {
        out.push_back(mem.u16(snd::ring_entries + 2 * i));
    }
    return out;
}

// The commands waiting in the music queue, oldest first.
inline std::vector<uint32_t> music_commands(GameMemory& mem) {
    std::vector<uint32_t> out;
    for (uint32_t i = mem.u16(snd::music_read); i != mem.u16(snd::music_write); i = (i + 1) & 15) {
        out.push_back(mem.u32(snd::music_entries + 4 * i));
    }
    return out;
}

// Sixteen effect voice slots linked in order, codes -1, with their sound id table, as the audio
// set-up leaves them.
inline void write_voice_slots(GameMemory& mem) {
    uint32_t table = mem.alloc(32, 16);
    mem.put_u32(snd::sound_id_table, table);
    for (uint32_t k = 0; k < 16; ++k) {
        uint32_t s = snd::voice_slots + 8 * k;
        mem.put_u16(table + 2 * k, 0xFFFF);
        mem.put_u16(s, uint16_t(k));
        mem.put_u16(s + 2, 0xFFFF);
        mem.put_u32(s + 4, k == 15 ? 0 : s + 8);
    }
    mem.put_u32(snd::voice_head, snd::voice_slots);
    mem.put_u32(snd::voice_tail, snd::voice_slots + 8 * 15);
}

// Words put into the ring as producers leave them.
inline void put_ring_words(GameMemory& mem, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) {
        uint32_t i = mem.u16(snd::ring_write);
        mem.put_u16(snd::ring_entries + 2 * i, uint16_t(w));
        mem.put_u16(snd::ring_write, uint16_t((i + 1) & 63));
    }
}

// Runs the audio thread's body on the test's own thread: its frame queue answers with the
// scripted messages and then a quit message, each task it sends the scheduler is answered at
// once, and the synthesizer's frame build, the audio interface and the scheduler client call are
// fakes. The sound lock and every other queue are the runtime's.
class AudioThreadDriver {
public:
    static constexpr uint32_t retrace = 0x80F80000, reset_warning = 0x80F80010, quit = 0x80F80020, other = 0x80F80030;
    static constexpr uint32_t frame_size = 368;   // 22050 Hz at 60 frames a second

    AudioThreadDriver(RoutineFakes& fakes, GameMemory& mem) : fakes_(fakes), mem_(mem) {
        mem.put_u16(retrace, 1);
        mem.put_u16(reset_warning, 4);
        mem.put_u16(quit, 10);
        mem.put_u16(other, 7);
        mem.put_u32(snd::frame_size, frame_size);
        mem.put_u32(snd::smallest_frame, frame_size - 16);
        for (uint32_t i = 0; i < 3; ++i) {
            uint32_t info = mem.alloc(0x80, 16);
            mem.put_u32(snd::info_records + 4 * i, info);
            mem.put_u32(info, mem.alloc(4 * (frame_size + 96), 16));
            mem.put_u16(info + 0x60, 2);
            mem.put_u32(info + 0x64, info);
        }
        mem.put_u32(snd::command_lists, mem.alloc(0x400, 16));
        mem.put_u32(snd::command_lists + 4, mem.alloc(0x400, 16));
        mem.put_u8(snd::audio_ready, 1);

        fakes.at(0x800066A0).does([this](uint8_t* rdram, GameContext* c) { receive(rdram, c); });
        fakes.at(0x80006FD0).does([this](uint8_t* rdram, GameContext* c) {
            if (uint32_t(c->gpr[ozarur::reg::a0]) == snd::scheduler + 120) {
                tasks.push_back(uint32_t(c->gpr[ozarur::reg::a1]));
                ozarur::set_gpr32(*c, ozarur::reg::v0, 0);
            } else {
                ozarur::osSendMesg_zarnik(rdram, c);
            }
        });
        fakes.at(0x8000096C);   // masked_list_insert
        fakes.at(0x80009DA4);   // audio_close
        fakes.at(0x8000BEA0);   // osAiSetNextBuffer
        fakes.at(0x8000BF50).does([this](uint8_t*, GameContext* c) { ozarur::set_gpr32(*c, ozarur::reg::v0, queued_bytes); });
        fakes.at(0x8000C0A8).does([this](uint8_t* rdram, GameContext* c) {
            ozarur::game_word(rdram, uint32_t(c->gpr[ozarur::reg::a1])) = commands;
            built_samples.push_back(int32_t(c->gpr[ozarur::reg::a3]));
            ozarur::set_gpr32(*c, ozarur::reg::v0, uint32_t(c->gpr[ozarur::reg::a0]) + 8 * commands);
        });
    }

    // Runs the thread until it has handled these messages and the quit message after them.
    void run(uint8_t* rdram, GameContext& ctx, std::vector<uint32_t> messages) {
        script_ = std::move(messages);
        next_ = 0;
        set_gpr32(ctx, ozarur::reg::a0, 0);
        audio_thread_main_800631A4(rdram, &ctx);
    }

    // Called as the thread takes message n from its frame queue (n = the script's size for the
    // closing quit message), before it handles it.
    std::function<void(std::size_t n)> on_message;

    std::vector<uint32_t> tasks;        // info + 8 of each task sent
    std::vector<int32_t> built_samples; // samples asked of each frame build
    uint32_t queued_bytes = 0;          // what osAiGetLength answers
    uint32_t commands = 4;              // commands each frame build writes

private:
    void receive(uint8_t* rdram, GameContext* c) {
        uint32_t queue = uint32_t(c->gpr[ozarur::reg::a0]);
        uint32_t out = uint32_t(c->gpr[ozarur::reg::a1]);
        uint32_t message;
        if (queue == snd::frame_queue) {
            if (on_message) {
                on_message(next_);
            }
            message = next_ < script_.size() ? script_[next_] : quit;
            ++next_;
        } else if (queue == snd::reply_queue) {
            message = tasks.back() - 8 + 0x60;
        } else {
            ozarur::osRecvMesg_zarnik(rdram, c);
            return;
        }
        if (out != 0) {
            ozarur::game_word(rdram, out) = message;
        }
        ozarur::set_gpr32(*c, ozarur::reg::v0, 0);
    }

    RoutineFakes& fakes_;
    GameMemory& mem_;
    std::vector<uint32_t> script_;
    std::size_t next_ = 0;
};

} // namespace gamecode::testing
