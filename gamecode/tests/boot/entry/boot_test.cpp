// The boot through the runtime's game start, threads, queues and cartridge DMA, from the game's
// entry to its main routine, on a synthetic cartridge: a boot segment and a packed main
// segment. Each boot runs in a child process: the game's threads never end, and the child
// exits from inside the main routine once it has checked what it sees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfenv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "boot/boot_test_support.hpp"
#include "gamecode/testing/deflate_fixtures.hpp"
#include "gamecode/boot/entry.hpp"
#include "gamecode/boot/library.hpp"
#include "gamecode/sections.hpp"
#include "ozarur/events.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/records.hpp"
#include "ozarur/runtime_state.hpp"
#include "ozarur/thread_entry.hpp"
#include "ozarur/threads.hpp"
#include "zarnik/cart_dma.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/game_start.hpp"
#include "zarnik/runtime_start.hpp"
#include "zarnik/sections.hpp"

using namespace boot_test;
using ozarur::game_byte;
using ozarur::game_word;

namespace {

constexpr uint32_t boot_argument = 0x5A5A;
constexpr uint32_t main_segment_bytes = 0x30000;
uint32_t expected_video_mode = 0;
uint32_t television_type = 1;
size_t image_size = 0;

std::vector<uint8_t> synthetic_main_segment() {
    std::vector<uint8_t> code(main_segment_bytes);
    std::mt19937 rng(21);
    for (size_t i = 0; i < code.size(); ++i) code[i] = uint8_t(i % 7 == 0 ? rng() : i / 64);
    return code;
}

#define BOOT_CHECK(condition)                                                        \
    do {                                                                             \
        if (!(condition)) {                                                          \
            std::fprintf(stderr, "boot check failed: %s (line %d)\n", #condition, __LINE__); \
            _exit(1);                                                                \
        }                                                                            \
    } while (0)

// Stands at 0x800B4EB0 in the test's section 1: checks the boot's results on the main thread.
void test_main(uint8_t* m, GameContext* ctx) {
    using namespace ozarur;
    BOOT_CHECK(uint32_t(ctx->gpr[reg::a0]) == boot_argument);
    BOOT_CHECK(current_game_thread() == 0x80022B30);
    BOOT_CHECK(std::fegetround() == FE_TONEAREST);

    struct ThreadCase {
        uint32_t record;
        int32_t id, priority;
        uint16_t started;
    };
    for (ThreadCase t : {ThreadCase{0x80022980, 1, 0, 1}, ThreadCase{0x80022B30, 6, 5, 1},
                         ThreadCase{0x80022CE0, 7, 6, 0}, ThreadCase{0x80023150, 4, 14, 1}}) {
        BOOT_CHECK(int32_t(game_word(m, t.record + thread_record::id)) == t.id);
        BOOT_CHECK(int32_t(game_word(m, t.record + thread_record::priority)) == t.priority);
        BOOT_CHECK(game_half(m, t.record + thread_record::state) == t.started);
    }
    struct QueueCase {
        uint32_t queue, array, capacity;
    };
    for (QueueCase q : {QueueCase{0x80022910, 0x80022928, 8}, QueueCase{0x80022948, 0x80022960, 8},
                        QueueCase{0x80022EC8, 0x80022EE0, 60}, QueueCase{0x80022E90, 0x80022EA8, 8},
                        QueueCase{0x800230E0, 0x800230F8, 8}, QueueCase{0x80023118, 0x80023130, 8}}) {
        BOOT_CHECK(game_word(m, q.queue + mesg_queue_record::capacity) == q.capacity);
        BOOT_CHECK(game_word(m, q.queue + mesg_queue_record::array) == q.array);
    }
    for (uint32_t i = 0; i < 0x18; i += 4) BOOT_CHECK(game_word(m, 0x800228F8 + i) == 0);

    std::vector<uint8_t> expected = synthetic_main_segment();
    BOOT_CHECK(read_bytes(0x800539E0, main_segment_bytes) == expected);
    for (uint32_t a = 0x800D0110; a < 0x80125C90; a += 4) BOOT_CHECK(game_word(m, a) == 0);
    BOOT_CHECK(game_word(m, 0x80125C90) == 0xAAAAAAAAu);
    BOOT_CHECK(game_word(m, 0x80023094) == 1);
    BOOT_CHECK(game_word(m, 0x80022FE8) == 0x42B40000u);

    uint32_t client = game_word(m, 0x800230A0 + 0x260);
    BOOT_CHECK(client != 0 && game_word(m, client + 4) == 0x80022EC8);
    BOOT_CHECK(client >= uint32_t(ctx->gpr[reg::sp]) && client < 0x80020CD8);
    // The main segment's own routines resolve after its registration.
    BOOT_CHECK(zarnik::try_find_function_by_vram(0x800AF36C) != nullptr);

    // A retrace reaches the scheduler thread, which counts it and wakes this client.
    post_host_message(0x800230A0 + 0x40, 666, false, true);
    uint32_t slot = uint32_t(ctx->gpr[reg::sp]) - 0x40;
    set_gpr32(*ctx, reg::a0, 0x80022EC8);
    set_gpr32(*ctx, reg::a1, slot);
    set_gpr32(*ctx, reg::a2, 1);
    zarnik::find_function_by_vram(0x800066A0)(m, ctx);
    BOOT_CHECK(game_word(m, slot) == 0x800230A0);
    BOOT_CHECK(game_word(m, 0x800230A0 + 0x27C) == 1);

    // The video mode chosen from the television type.
    BOOT_CHECK(vi_next_state().mode ==
               reinterpret_cast<const uint32_t*>(game_pointer(m, 0x8001AC60 + 80 * expected_video_mode)));

    // The loaders read one chunk ahead, past the end of the image here: the runtime's read gives
    // zeros there, never host memory beyond the image.
    uint32_t last_offset = game_word(m, 0x800233B4);
    uint32_t last_buffer = game_word(m, 0x800233B8) == 0 ? 0x8004A1E0 : 0x800491E0;
    BOOT_CHECK(last_offset + 4096 > image_size);
    for (uint32_t j = 0; j < 4096; ++j) {
        if (last_offset + j >= image_size) BOOT_CHECK(game_byte(m, last_buffer + j) == 0);
    }
    _exit(0);
}

void set_television_type(uint8_t* m, GameContext*) { game_word(m, 0x80000300) = television_type; }

std::filesystem::path data_folder(int owner) {
    return std::filesystem::temp_directory_path() / ("vessik-boot-test-" + std::to_string(owner));
}

// Runs in a child of the test process: the game starts through the runtime's game start, as
// the Game Start Thread runs it after the launcher's request.
[[noreturn]] void boot_in_child(uint32_t television, uint32_t video_mode) {
    alarm(20);
    expected_video_mode = video_mode;
    television_type = television;
    uint8_t* m = rdram();
    for (uint32_t a = 0x80000400; a < 0x80130000; a += 4) game_word(m, a) = 0xAAAAAAAA;

    // The cartridge: the boot segment from ROM 0x1000 (its data holds the decoder's tables;
    // everything else reads 0xAA), and the packed main segment at its offset.
    seed_deflate_tables();
    std::vector<uint8_t> image(0x1000 + 0x100000, 0xAA);
    const uint8_t magic[4] = {0x80, 0x37, 0x12, 0x40};
    std::copy(magic, magic + 4, image.begin());
    ozarur::copy_from_game(m, image.data() + 0x1000 + (0x8001AAA0 - 0x80000400), 0x8001AAA0, 0x170);
    image.resize(0xAFD0C0, 0);
    std::vector<uint8_t> stream = gamecode::testing::raw_deflate(synthetic_main_segment());
    image.insert(image.end(), stream.begin(), stream.end());
    image_size = image.size();

    // The game as the registry knows it, its ROM stored in the data folder.
    std::filesystem::path folder = data_folder(getppid());
    std::filesystem::create_directories(folder);
    zarnik::set_data_folder(folder);
    zarnik::GameEntry game;
    game.game_id = "vessik.boot-test";
    game.display_name = "Boot test";
    game.rom_digest = zarnik::rom_digest(image);
    game.entry_address = int32_t(0x80000400);
    game.entry_function = boot_entry_80000400;
    game.pre_entry_callback = set_television_type;
    zarnik::register_game(game);
    {
        std::ofstream file(zarnik::stored_rom_path(game), std::ios::binary);
        file.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }

    // The game's section table, with the test's main routine in section 1.
    static zarnik::OverlayConfig config = gamecode::game_overlay_config();
    static zarnik::SectionTableEntry sections[3] = {config.sections[0], config.sections[1], config.sections[2]};
    static std::vector<zarnik::FuncEntry> main_functions(sections[1].functions,
                                                         sections[1].functions + sections[1].num_functions);
    for (auto& f : main_functions) {
        if (f.offset == 0x800B4EB0 - 0x800539E0) f.function = test_main;
    }
    sections[1].functions = main_functions.data();
    config.sections = sections;
    zarnik::register_overlays(config, gamecode::game_overlays_by_index());

    ozarur::set_thread_entry_runner(zarnik::run_thread_function);
    ozarur::start_thread_cleanup();
    zarnik::request_game_start(game.game_id, "");
    GameContext ctx;
    ozarur::reset_context(ctx);
    ozarur::set_gpr32(ctx, ozarur::reg::a0, boot_argument);
    if (!zarnik::start_game(m, ctx)) {
        std::fprintf(stderr, "the game did not start\n");
        _exit(1);
    }
    // The Game Start Thread's part ends here; the game's threads go on.
    for (;;) pause();
}

} // namespace

TEST(BootTest, EntryClearsItsMemoryAndTailCallsBootMain) {
    static bool called = false;
    zarnik::register_function_at_vram(0x80000450, [](uint8_t* m, GameContext* ctx) {
        called = uint32_t(ctx->gpr[ozarur::reg::sp]) == 0x8004B1E0 && uint32_t(ctx->gpr[ozarur::reg::a0]) == 7;
    });
    for (uint32_t a = 0x800201D0; a < 0x800539F0; a += 4) game_word(rdram(), a) = 0xAAAAAAAA;
    GameContext ctx = fresh_context();
    call(boot_entry_80000400, ctx, {7});
    EXPECT_TRUE(called);
    EXPECT_EQ(game_word(rdram(), 0x800201DC), 0xAAAAAAAAu);
    bool all_zero = true;
    for (uint32_t a = 0x800201E0; a < 0x800539E0; a += 4) all_zero &= game_word(rdram(), a) == 0;
    EXPECT_TRUE(all_zero);
    EXPECT_EQ(game_byte(rdram(), 0x800539E0), 0xAAu);
}

TEST(BootTest, SectionTablesListEveryBuiltRoutineInOrder) {
    const zarnik::OverlayConfig& config = gamecode::game_overlay_config();
    ASSERT_EQ(config.num_sections, 3u);
    EXPECT_EQ(config.total_sections, 3u);
    const zarnik::SectionTableEntry& boot = config.sections[0];
    EXPECT_EQ(boot.rom, 0x1000u);
    EXPECT_EQ(boot.vram, 0x80000400u);
    size_t replacements = 0;
    for (uint64_t i = 0; i < boot.num_functions; ++i) {
        // Ascending and never overlapping the row before.
        if (i > 0) EXPECT_LE(boot.functions[i - 1].offset + boot.functions[i - 1].rom_size, boot.functions[i].offset);
        if (i > 0) EXPECT_LT(boot.functions[i - 1].offset, boot.functions[i].offset);
        EXPECT_LE(boot.functions[i].offset + boot.functions[i].rom_size, boot.size);
        replacements += boot.functions[i].rom_size == 0;
    }
    EXPECT_EQ(replacements, 57u);
    EXPECT_LE(boot.num_functions, 274u);
    EXPECT_EQ(config.sections[1].vram, 0x800539E0u);
    EXPECT_EQ(config.sections[1].rom, 0x1000000u);
    EXPECT_EQ(config.sections[2].rom, 0x1080000u);
    EXPECT_EQ(gamecode::game_overlays_by_index().count, 1u);
    EXPECT_EQ(gamecode::game_overlays_by_index().indices[0], -1);
}

TEST(BootTest, GameStartBootsToTheMainRoutine) {
    EXPECT_EXIT(boot_in_child(1, 2), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(boot_in_child(0, 16), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(boot_in_child(2, 30), ::testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(data_folder(getpid()));
}
