#pragma once
// Calls that the players make of the voice commands and the event queue, with each routine's
// argument registers, and the small event record the players build in their frames.
#include "boot/audio/audio_common.hpp"

namespace gamecode::audio {

inline void voice_set_volume(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t v, int32_t volume, int32_t time) {
    set_args(ctx, s, v, uint32_t(volume), uint32_t(time));
    synth_set_volume_80012480(rdram, ctx);
}
inline void voice_set_pitch(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t v, float ratio) {
    uint32_t bits;
    std::memcpy(&bits, &ratio, sizeof bits);
    set_args(ctx, s, v, bits);
    synth_set_pitch_80012520(rdram, ctx);
}
inline void voice_set_pan(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t v, int32_t pan) {
    set_args(ctx, s, v, uint32_t(pan));
    synth_set_pan_80012920(rdram, ctx);
}
inline void voice_set_fx_mix(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t v, int32_t mix) {
    set_args(ctx, s, v, uint32_t(mix));
    synth_set_fx_mix_800129B0(rdram, ctx);
}
inline void voice_stop(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t v) {
    set_args(ctx, s, v);
    synth_stop_voice_80012350(rdram, ctx);
}
inline void voice_free(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t v) {
    set_args(ctx, s, v);
    synth_free_voice_800123D0(rdram, ctx);
}
// synth_alloc_voice_80012698 with a configuration built in a frame: priority, effect bus 0,
// unity 0.
inline void voice_alloc(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t v, int16_t priority) {
    GameStackFrame frame(ctx, 0x20);
    uint32_t config = frame.address(0x18);
    game_half(rdram, config + voice_config::priority) = uint16_t(priority);
    game_half(rdram, config + voice_config::effect_bus) = 0;
    game_byte(rdram, config + voice_config::unity) = 0;
    set_args(ctx, s, v, config);
    synth_alloc_voice_80012698(rdram, ctx);
}

inline uint32_t queue_next(uint8_t* rdram, GameContext* ctx, uint32_t queue, uint32_t event) {
    set_args(ctx, queue, event);
    event_queue_next_800121F0(rdram, ctx);
    return v0_u32(ctx);
}

// A 16-byte event in the caller's frame; only the fields written are defined, as in the game.
class FrameEvent {
public:
    FrameEvent(uint8_t* rdram, GameContext* ctx) : rdram_(rdram), ctx_(ctx), frame_(ctx, 0x28) {}
    FrameEvent& type(int16_t t) {
        game_half(rdram_, at()) = uint16_t(t);
        return *this;
    }
    FrameEvent& word(uint32_t offset, uint32_t value) {
        game_word(rdram_, at() + offset) = value;
        return *this;
    }
    FrameEvent& byte(uint32_t offset, uint8_t value) {
        game_byte(rdram_, at() + offset) = value;
        return *this;
    }
    FrameEvent& half(uint32_t offset, uint16_t value) {
        game_half(rdram_, at() + offset) = value;
        return *this;
    }
    void post(uint32_t queue, int32_t delta) { post_event(rdram_, ctx_, queue, at(), delta); }
    uint32_t at() const { return frame_.address(0x18); }

private:
    uint8_t* rdram_;
    GameContext* ctx_;
    GameStackFrame frame_;
};

} // namespace gamecode::audio
