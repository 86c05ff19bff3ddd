// The audio interface: buffers of the game's 16-bit stereo samples go to the host's output.
#include <atomic>

#include "ozarur/callbacks.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/replacements.hpp"

namespace ozarur {

namespace {
std::atomic<uint32_t> g_audio_rate{48000};
}

void init_audio_interface() {
    if (auto set = callbacks().audio.set_frequency) {
        set(48000);
    }
    g_audio_rate = 48000;
}

void osAiSetFrequency_zarnik(uint8_t*, GameContext* ctx) {
    uint32_t rate = arg_u32(*ctx, reg::a0);
    if (auto set = callbacks().audio.set_frequency) {
        set(rate);
    }
    g_audio_rate = rate;
    set_result(*ctx, rate);
}

void osAiSetNextBuffer_zarnik(uint8_t* rdram, GameContext* ctx) {
    uint32_t count = arg_u32(*ctx, reg::a1) / 2;  // 16-bit samples, both channels interleaved
    auto queue = callbacks().audio.queue_samples;
    if (count != 0 && queue != nullptr) {
        // Passed in place; the host reads them in game memory's word order.
        queue(reinterpret_cast<int16_t*>(game_pointer(rdram, arg_u32(*ctx, reg::a0))), count);
    }
    set_result(*ctx, 0);
}

void osAiGetLength_zarnik(uint8_t*, GameContext* ctx) {
    auto remaining = callbacks().audio.get_frames_remaining;
    int64_t queued = remaining ? int64_t(remaining()) * 4 : 100;
    int64_t length = queued - int64_t(g_audio_rate.load() / 60);
    set_result(*ctx, uint32_t(length < 0 ? 0 : length));
}

} // namespace ozarur
