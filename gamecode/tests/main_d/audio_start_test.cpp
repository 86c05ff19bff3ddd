// The audio start-up on the boot segment's sound library, with the cartridge's files built by
// the test.
#include <map>

#include "boot/audio/bank_builder.hpp"
#include "gamecode/main_d/audio_start.hpp"
#include "main_d/flow_test.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/records.hpp"
#include "ozarur/threads.hpp"

namespace gamecode::main_d::testing {
namespace {

using namespace gamecode::main_d::audio_boot;

constexpr uint32_t low_heap_block = 0x80300000;
constexpr uint32_t sound_player_record = 0x80F30000;

// The cartridge files audio_start reads, by ROM offset.
struct Cartridge {
    std::map<uint32_t, std::vector<uint8_t>> files;

    void install(RoutineFakes& fakes) {
        fakes.at(routine::rom_read).does([this](uint8_t* r, GameContext* c) {
            uint32_t rom = uint32_t(c->gpr[reg::a0]), to = uint32_t(c->gpr[reg::a1]), size = uint32_t(c->gpr[reg::a2]);
            const std::vector<uint8_t>& file = files.at(rom);
            for (uint32_t i = 0; i < size; ++i) ozarur::game_byte(r, to + i) = i < file.size() ? file[i] : 0;
        });
    }
};

std::vector<uint8_t> bank_file(GameMemory& mem) {
    uint32_t scratch = mem.alloc(0x800);
    gamecode::audio::testing::BankFileImage{mem.rdram(), scratch}.build();
    return mem.bytes(scratch, 0x800);
}

std::vector<uint8_t> sequence_header(uint16_t count) {
    std::vector<uint8_t> header = {0, 1, uint8_t(count >> 8), uint8_t(count)};
    for (uint32_t i = 0; i < count && i < 4; ++i) {
        uint32_t offset = 0x100 * (i + 1);
        header.insert(header.end(), {uint8_t(offset >> 24), uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset),
                                     0, 0, 0, 0x40});
    }
    return header;
}

class AudioStartTest : public GameCodeThreadTest,
                       public ::testing::WithParamInterface<std::tuple<uint32_t, uint32_t>> {
protected:
    void SetUp() override {
        GameCodeThreadTest::SetUp();
        fakes.at(routine::heap_alloc).does([](uint8_t* r, GameContext* c) {
            ozarur::game_word(r, low_heap_free) = low_heap_block + 0x55730;
            ozarur::set_gpr32(*c, reg::v0, low_heap_block);
        });
        cartridge.files[music_bank_rom] = bank_file(mem);
        cartridge.files[effects_bank_rom] = bank_file(mem);
        cartridge.files[sequence_header_rom] = sequence_header(3);
        cartridge.install(fakes);
        mem.put_u32(sound_player_ptr, sound_player_record);
        threads.make_queue(0, 1);
        fakes.at(routine::sound_thread).does([this](uint8_t* r, GameContext*) {
            ozarur::recv_message(r, threads.queue_record(0), 0, 1);
        });
        threads.adopt(sound_thread);
    }

    void run_audio_start() {
        threads.create(1, 5, [this](uint32_t) {
            GameContext c;
            ozarur::reset_context(c);
            ozarur::set_gpr32(c, reg::sp, threads.stack_top(1) - 0x100);
            GameCall(rdram, c, audio_start_800B3B78).report_to([](const std::string& p) { ADD_FAILURE() << p; }).run();
            threads.park();
        });
        ozarur::start_thread(rdram, threads.thread_record(1));
        threads.finish();
    }

    Cartridge cartridge;
};

TEST_P(AudioStartTest, SetsUpTheLibraryThePlayersAndTheSoundThread) {
    auto [tv, samples] = GetParam();
    mem.put_u32(television, tv);
    run_audio_start();

    EXPECT_EQ(fakes.at(routine::heap_alloc).last().a(0), heap_size);
    EXPECT_EQ(fakes.at(routine::heap_alloc).last().a(1), 0u);
    EXPECT_EQ(mem.u32(heap_base), low_heap_block);
    EXPECT_EQ(mem.u32(low_heap_mark), low_heap_block + heap_size);
    EXPECT_EQ(mem.u32(low_heap_race_mark), low_heap_block + heap_size);

    EXPECT_EQ(mem.u32(frame_samples), samples);
    EXPECT_EQ(mem.u32(frame_samples_min), samples - 16);
    EXPECT_EQ(mem.u32(frame_samples_max), samples + 96);
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t record = mem.u32(frame_records + 4 * i);
        EXPECT_EQ(mem.u16(record + 0x60), 2);
        EXPECT_EQ(mem.u32(record + 0x64), record);
        EXPECT_EQ(mem.u32(record), record + 0x80);  // its sample buffer right behind it
        if (i < 2) {
            EXPECT_EQ(mem.u32(frame_records + 4 * (i + 1)) - record, 0x80 + (samples + 96) * 4);
        }
    }
    // The sequence header as long as its count says, relocated to the cartridge.
    EXPECT_EQ(mem.u32(sequence_file_size), 3u * 8 + 4);
    EXPECT_EQ(mem.u32(mem.u32(sequence_file) + 4), sequence_header_rom + 0x100);
    // The banks' references became addresses.
    uint32_t effects = mem.u32(effects_bank_file);
    EXPECT_EQ(mem.u32(effects_bank), effects + 0x20);
    EXPECT_EQ(mem.u32(effects_first_instrument), mem.u32(effects + 0x20 + 0x0C));
    EXPECT_NE(mem.u32(sequence_player), 0u);
    EXPECT_EQ(mem.words(sound_player_config, 3), (std::vector<uint32_t>{16, 128, heap_record}));
    EXPECT_EQ(mem.u8(0x8010BCD8), 255);
    EXPECT_EQ(mem.u8(0x800D5441), 255);

    // The channel chain: every node in index order, ending at the tail.
    std::vector<uint32_t> nodes;
    for (uint32_t n = mem.u32(channel_head); n != 0; n = mem.u32(n + 4)) {
        EXPECT_EQ(mem.u16(n), nodes.size());
        EXPECT_EQ(mem.u16(n + 2), 0xFFFF);
        nodes.push_back(n);
    }
    ASSERT_EQ(nodes.size(), 16u);
    EXPECT_EQ(nodes.back(), mem.u32(channel_tail));
    uint32_t table = mem.u32(channel_table);
    EXPECT_EQ(mem.u16(table + 30), 0xFFFF);

    EXPECT_EQ(mem.s32(frame_queue + ozarur::mesg_queue_record::capacity), 8);
    EXPECT_EQ(mem.s32(dma_queue + ozarur::mesg_queue_record::capacity), 32);
    EXPECT_EQ(mem.s32(sound_thread + ozarur::thread_record::id), 3);
    EXPECT_EQ(mem.s32(sound_thread + ozarur::thread_record::priority), 12);
    EXPECT_EQ(fakes.at(routine::sound_thread).count(), 1u);
    EXPECT_EQ(mem.u8(audio_ready), 1);
}

INSTANTIATE_TEST_SUITE_P(Standards, AudioStartTest,
                         ::testing::Values(std::tuple{1u, 368u}, std::tuple{0u, 448u}, std::tuple{2u, 368u}));

class AudioStartLimitsTest : public FlowTest {};

// The audio heap cannot hold a sequence header of 32767 sequences beside the other blocks: the
// game would read the cartridge into game address 0; the program stops with the library's message.
TEST_F(AudioStartLimitsTest, CartridgeDataLargerThanTheAudioHeapStopsTheProgram) {
    fakes.at(routine::heap_alloc).returns(low_heap_block);
    Cartridge cartridge;
    cartridge.files[music_bank_rom] = bank_file(mem);
    cartridge.files[sequence_header_rom] = sequence_header(0x7FFF);
    cartridge.install(fakes);
    EXPECT_EXIT(run(audio_start_800B3B78), ::testing::ExitedWithCode(1),
                "The game's audio heap is too small for its synthesizer.");
}

TEST_F(AudioStartLimitsTest, MusicLevelFullSetsTheLevelAndQueuesTheCommandWithItsTopBit) {
    FakeRoutine& queue = fakes.at(routine::sound_queue_push);
    run(music_level_full_command_800B41CC, 0x0005FFFFu);
    EXPECT_EQ(mem.f32(music_level), 1.0f);
    EXPECT_EQ(queue.last().a(0), 0x8005FFFFu);
}

} // namespace
} // namespace gamecode::main_d::testing
