// The sequence loader thread: a requester that holds the loader lock hands it a packed song; the
// thread unpacks it, gives the lock back on the requester's behalf and sets the song up on the
// sequence player with its volume and a loop over the whole song (playing is the music
// control's call).
#include "boot/os_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/model_loading.hpp"
#include "main_a/sound_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_word;

extern "C" void sequence_loader_thread_8007733C(uint8_t* rdram, GameContext* ctx) {
    using namespace gamecode::sound;
    using namespace gamecode::model_loading;
    namespace seq = sequence_routine;
    GameStackFrame frame(ctx, 0x28);
    os::create_mesg_queue(rdram, ctx, sequence_load_queue, sequence_load_queue_slot, 1);
    for (;;) {
        os::recv_message(rdram, ctx, sequence_load_queue, frame.address(0x24), 1);
        uint32_t n = call2(rdram, ctx, rom_unpack, game_word(rdram, load_source),
                           game_word(rdram, load_destination));
        os::send_message(rdram, ctx, loader_lock, 0, 0);
        game_word(rdram, sequence_length) = n;
        uint32_t record = game_word(rdram, sequence_record);
        call3(rdram, ctx, seq::sequence_new, record, game_word(rdram, sequence_data), n);
        music_bank_hook(rdram, ctx);
        uint32_t player = game_word(rdram, sequence_player);
        call2(rdram, ctx, seq::set_sequence, player, record);
        int32_t volume = trunc_to_s32(ozarur::game_float(rdram, music_fade) *
                                      (setting_factor(rdram, music_volume_setting) *
                                       ozarur::game_float(rdram, sequence_volume_scale)));
        call2(rdram, ctx, seq::set_volume, player, uint32_t(int32_t(int16_t(volume))));
        call3(rdram, ctx, seq::marker_new, record, sequence_loop_start, 0);
        call3(rdram, ctx, seq::marker_new, record, sequence_loop_end, uint32_t(-1));
        call4(rdram, ctx, seq::loop, player, sequence_loop_start, sequence_loop_end,
              game_word(rdram, sequence_loop_count));
        game_byte(rdram, sequence_loaded) = uint8_t(game_word(rdram, load_number));
    }
}
