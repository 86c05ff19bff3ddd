#pragma once
// The game's two engine slots (local players 0 and 1, and on car select the car each is looking
// at), taken over where the game cannot play the right engine: the sequel's cars through the
// sequel's engine, Brimlow's cars and the warp core through the program's mixer. Also the
// car-select and unlock-screen engine previews with their own rev sequence.
//
// The natives the game code calls are declared in game_natives.hpp; this is the rest.
// Threads: game threads, one at a time. engine_hook_mutex guards the four PellixEngineVoice
// records and is never held together with mixer_mutex; under it the hooks may take
// brimlow_bank_mutex and the sequel engine's own lock, in that order.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "ozarur/game_context.hpp"

namespace vessik::audio {

// Game addresses the slots and previews use.
namespace engine_slots {
inline constexpr uint32_t start_car = 0x8008C61C;    // engine_sound_start_car (a0 engine, a1 slot)
inline constexpr uint32_t stop_all = 0x8008C49C;     // engine_sounds_stop
inline constexpr uint32_t send_message = 0x80006FD0; // osSendMesg
inline constexpr uint32_t sound_mutex_queue = 0x800D3E48;
inline constexpr uint32_t slot_words = 0x800D56F8;   // + 4 x slot
inline constexpr uint32_t revs = 0x800FF3C0;         // float + 4 x slot
inline constexpr uint32_t load = 0x8010BCD0;         // float + 4 x slot
inline constexpr uint32_t values_a = 0x8010C0B8;     // + 4 x slot
inline constexpr uint32_t values_b = 0x8010C0C8;
} // namespace engine_slots

struct PreviewSlot {
    bool active = false;
    bool pellix = false;  // plays through the sequel's engine
    bool warp = false;    // plays the warp-core voice
    int64_t start_ns = 0;
};

// A player's car (armed: it is a Pellix car) or a preview (armed) played through the sequel's
// engine at its level, layer 0 and 1 on their handles (-1 none).
struct PellixEngineVoice {
    bool active = false;
    int32_t level = -1;
    int32_t handles[2] = {-1, -1};
};

struct EngineHookState {
    PreviewSlot previews[2];              // game threads only
    PellixEngineVoice players[2];         // under engine_hook_mutex
    PellixEngineVoice preview_voices[2];  // under engine_hook_mutex
    std::atomic<uint8_t> preview_frame{0};     // set by the preview screens every frame
    std::atomic<uint8_t> preview_active{0};    // what the last tick took
    std::atomic<uint8_t> preview_starting{0};  // a preview starts a game engine
    int64_t (*now_ns)() = nullptr;             // the preview clock; null: the steady clock

    void reset();
};
EngineHookState& engine_hook_state();
extern std::mutex engine_hook_mutex;

// The warp-core voice of engine slot 0 or 1 (others ignored) at level 0..1, or silent.
void set_warp_engine_voice(uint8_t* rdram, uint32_t slot, bool on, float level);

// Stops both of a voice's sequel handles (its level and whether it is armed stay). Caller holds
// engine_hook_mutex.
void stop_pellix_voice(PellixEngineVoice& voice);
// Drives a voice through the sequel's engine; a new level stops what it played. Caller holds
// engine_hook_mutex.
void update_pellix_engine_voices(uint8_t* rdram, PellixEngineVoice& voice, int32_t level, float revs, float load,
                                 float volume);

// The previews' sequel voices of slot 0 or 1 (others ignored); each takes engine_hook_mutex.
void start_preview_pellix_engine(uint32_t slot, int32_t level);
void drive_preview_pellix_engine(uint8_t* rdram, uint32_t slot, float revs, float load);
void stop_preview_pellix_engine(uint32_t slot);

// Stops every running preview (a game engine through the game's own stop routine, called with
// `context` saved around it).
void stop_engine_previews(uint8_t* rdram, ozarur::GameContext* context);
// Whether the last tick ran the previews (the car registry treats that frame as a preview's).
bool engine_preview_was_active();

// The unlock screen: its mark every frame, and a car item's Pellix engine level previewed on
// slot 0 when the item shown changes to one.
void mark_engine_preview_frame_from_unlocks();
void start_unlock_engine_preview(uint8_t* rdram, ozarur::GameContext* context, int32_t level);

} // namespace vessik::audio
