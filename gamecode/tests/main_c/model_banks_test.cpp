// The game arena, model bank slots and bank regions, and car banks with the real model loader
// thread on a synthetic cartridge.
#include "gamecode/boot/loaders.hpp"
#include "gamecode/game_calls.hpp"
#include "gamecode/main_b/model_loading.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "gamecode/main_c/model_banks.hpp"
#include "gamecode/testing/boot_layouts.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/model_bank_fixtures.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/threads.hpp"
#include "zarnik/game_registry.hpp"

namespace gamecode::testing {
namespace {

namespace ga = gamecode::game_arena;
namespace ml = gamecode::model_loading;
namespace be = gamecode::car_bank_entry;
namespace pr = gamecode::car_palette_record;
namespace reg = ozarur::reg;

constexpr uint32_t low0 = boot_layout::arena_bottom, high0 = boot_layout::arena_top;
constexpr uint32_t file_load = 0x80077F20, file_load_unpacked = 0x80077F84;
constexpr uint32_t bank_set_up = 0x80077CC0, list_relink = 0x800776DC;

uint32_t slot_word(uint32_t s, uint32_t offset) { return ml::slot_address(s) + offset; }

void put_slot(GameMemory& mem, uint32_t s, uint8_t file, uint32_t block, uint32_t size) {
    mem.put_u8(slot_word(s, ml::slot::file_index), file);
    mem.put_u32(slot_word(s, ml::slot::model_address), block);
    mem.put_u32(slot_word(s, ga::slot_size_word), size);
}

class ArenaTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        boot_layout::write_arena(mem);
        mem.put_u32(ga::arena_high_mark, high0);
    }
    uint32_t alloc(int32_t size, uint32_t end) { return run(arena_alloc_80083A0C, uint32_t(size), end).v0(); }
    uint32_t low() { return mem.u32(ga::arena_low); }
    uint32_t high() { return mem.u32(ga::arena_high); }
    uint32_t mark() { return mem.u32(ga::arena_high_mark); }
};

TEST_F(ArenaTest, AllocatesFromEitherEndInSixteenByteSteps) {
    EXPECT_EQ(alloc(0, 0), low0);
    EXPECT_EQ(low(), low0);
    mem.put_u32(ga::arena_high_mark, 0);
    EXPECT_EQ(alloc(0, 1), high0);
    EXPECT_EQ(high(), high0);
    EXPECT_EQ(mark(), high0);
    EXPECT_EQ(alloc(1, 0), low0);
    EXPECT_EQ(low(), low0 + 16);
    EXPECT_EQ(alloc(20, 1), high0 - 32);
    EXPECT_EQ(mark(), high0 - 32);
    EXPECT_EQ(alloc(40, 7), high0 - 80);
    EXPECT_EQ(mark(), high0 - 80);
    // The paint work area's release: -5696 right after 5696.
    EXPECT_EQ(alloc(5696, 0), low0 + 16);
    EXPECT_EQ(alloc(-5696, 0), low0 + 16 + 5696);
    EXPECT_EQ(low(), low0 + 16);
    EXPECT_EQ(run(arena_free_space_80087CCC).v0(), high0 - 80 - (low0 + 16));

    run(arena_release_800839C8, 0x80500000u, 1u, 1u);
    EXPECT_EQ(high(), 0x80500010u);
    EXPECT_EQ(mark(), 0x80500010u);
    run(arena_release_800839C8, low0, 99u, 0u);
    EXPECT_EQ(low(), low0);
}

TEST_F(ArenaTest, AnAllocationCrossingTheOtherEndStops) {
    mem.put_u32(ga::arena_high, low0 + 0x100);
    EXPECT_EQ(alloc(0x100, 0), low0);   // exactly the free space
    mem.put_u32(ga::arena_low, low0);
    EXPECT_EXIT(alloc(0x101, 0), ::testing::ExitedWithCode(1),
                "The game arena has 256 bytes free; an allocation of 257 bytes from its bottom does not fit");
    EXPECT_EXIT(alloc(0x110, 1), ::testing::ExitedWithCode(1), "allocation of 272 bytes from its top does not fit");
}

class BankSlotTest : public ArenaTest {};

TEST_F(BankSlotTest, FreeingGivesBackOnlyTheNewestBottomBlock) {
    // Three banks loaded in order: slots 4, 2, 7.
    put_slot(mem, 4, 30, low0, 0x100);
    put_slot(mem, 2, 31, low0 + 0x100, 0x40);
    put_slot(mem, 7, 31, low0 + 0x140, 0x20);
    mem.put_u32(ga::arena_low, low0 + 0x160);
    mem.put_u8(ml::bank_count, 9);

    run(bank_slot_free_80083600, 4u);   // the oldest: only the slot empties
    EXPECT_EQ(mem.u32(slot_word(4, ml::slot::model_address)), 0u);
    EXPECT_EQ(low(), low0 + 0x160);
    EXPECT_EQ(mem.u8(ml::bank_count), 9);
    run(bank_slot_free_80083600, 4u);   // already free: nothing
    EXPECT_EQ(mem.u8(ml::bank_count), 9);

    // A free slot never matches, whatever its file byte says.
    EXPECT_EQ(run(model_bank_slot_find_8008696C, 30u).v0_s32(), -1);
    EXPECT_EQ(run(model_bank_slot_find_8008696C, 31u).v0(), 2u);
    EXPECT_EQ(run(bank_slot_free_find_800867D4).v0(), 0u);

    // Both holders of bank 31, in slot order 2 then 7: 7 is the newest but comes second, so 2
    // only empties; freeing in the reverse order of loading gives both back.
    run(bank_slots_free_by_id_8008366C, 31u);
    EXPECT_EQ(low(), low0 + 0x140);
    EXPECT_EQ(mem.u8(ml::bank_count), 8);
    put_slot(mem, 2, 31, low0 + 0x100, 0x40);
    put_slot(mem, 7, 31, low0 + 0x140, 0x20);
    mem.put_u32(ga::arena_low, low0 + 0x160);
    run(bank_slot_free_80083600, 7u);
    run(bank_slot_free_80083600, 2u);
    EXPECT_EQ(low(), low0 + 0x100);
    EXPECT_EQ(mem.u8(ml::bank_count), 6);
}

TEST_F(BankSlotTest, LoadsReusesAndReloadsBanks) {
    FakeRoutine& plain = fakes.at(file_load).returns(0x123);
    FakeRoutine& unpacked = fakes.at(file_load_unpacked).returns(0x50);
    FakeRoutine& set_up = fakes.at(bank_set_up);
    FakeRoutine& relink = fakes.at(list_relink);
    put_slot(mem, 0, 5, 0x80300000, 0x10);   // slot 0 taken by another bank
    mem.put_u32(ml::game_file_offsets + 4 * 28, 0xABC0);
    mem.put_u32(ml::game_file_sizes + 4 * 28, 0x123);

    EXPECT_EQ(run(model_bank_load_80086A60, 28u, 0u).v0(), 1u);
    ASSERT_EQ(plain.count(), 1u);
    EXPECT_EQ(plain.last().a(0), 0xABC0u);
    EXPECT_EQ(plain.last().a(1), low0);
    EXPECT_EQ(plain.last().a(2), 1u);
    EXPECT_EQ(mem.bytes(ml::slot_address(1), 3), (std::vector<uint8_t>{28, 0xFF, 0}));
    EXPECT_EQ(mem.u32(slot_word(1, ml::slot::model_address)), low0);
    EXPECT_EQ(mem.u32(slot_word(1, ga::slot_size_word)), 0x130u);
    EXPECT_EQ(low(), low0 + 0x130);
    ASSERT_EQ(set_up.count(), 1u);
    EXPECT_EQ(set_up.last().a(0), 1u);
    EXPECT_EQ(mem.u32(set_up.last().sp()), 1u);   // the slot also at the caller's sp+0

    // Reused: relinked, nothing loaded.
    EXPECT_EQ(run(model_bank_load_80086A60, 28u, 0u).v0(), 1u);
    EXPECT_EQ(plain.count(), 1u);
    EXPECT_EQ(relink.count(), 1u);
    EXPECT_EQ(relink.last().a(0), 1u);
    // Reloaded: a second copy in the next slot; the lower slot is the one found.
    EXPECT_EQ(run(model_bank_load_80086A60, 28u, 1u).v0(), 2u);
    EXPECT_EQ(mem.u32(slot_word(2, ml::slot::model_address)), low0 + 0x130);
    EXPECT_EQ(run(model_bank_slot_find_8008696C, 28u).v0(), 1u);

    // Id ranges whose block address is kept instead of a set-up; files 18 and 29..50 unpacked.
    struct Case {
        uint32_t id, word;
        bool unpacked;
    };
    const Case cases[] = {{75, ga::block_of_ids_75_86, false}, {86, ga::block_of_ids_75_86, false},
                          {87, ga::block_of_ids_87_110, false}, {110, ga::block_of_ids_87_110, false},
                          {111, ga::block_of_ids_111_112, false}, {112, ga::block_of_ids_111_112, false}};
    for (const Case& c : cases) {
        uint32_t before = low();
        uint32_t slot = run(model_bank_load_80086A60, c.id, 1u).v0();
        EXPECT_EQ(mem.u32(c.word), before) << c.id;
        EXPECT_EQ(mem.u32(slot_word(slot, ml::slot::model_address)), before) << c.id;
    }
    EXPECT_EQ(set_up.count(), 2u);
    for (uint32_t id : {18u, 29u, 50u}) {
        run(model_bank_load_80086A60, id, 1u);
    }
    EXPECT_EQ(unpacked.count(), 3u);
    EXPECT_EQ(set_up.count(), 5u);

    // A loader failure still takes a slot, empty, at the bottom.
    plain.returns(0);
    uint32_t slot = run(model_bank_load_80086A60, 60u, 1u).v0();
    EXPECT_EQ(mem.u32(slot_word(slot, ml::slot::model_address)), low());
    EXPECT_EQ(mem.u32(slot_word(slot, ga::slot_size_word)), 0u);
}

TEST_F(BankSlotTest, ALoadThatCannotFitStopsBeforeWriting) {
    fakes.at(file_load).returns(0x100);
    fakes.at(bank_set_up);
    // Every slot taken.
    for (uint32_t s = 0; s < ga::slot_count; ++s) {
        put_slot(mem, s, 1, 0x80300000, 0x10);
    }
    EXPECT_EXIT(run(model_bank_load_80086A60, 40u, 1u), ::testing::ExitedWithCode(1),
                "Model bank file 40 cannot be loaded: all 30 model bank slots are in use");
    put_slot(mem, 9, 0, 0, 0);
    // A plain file larger than the free space, by its size in the file table.
    mem.put_u32(ga::arena_high, low0 + 0x1000);
    mem.put_u32(ml::game_file_sizes + 4 * 60, 0x1001);
    EXPECT_EXIT(run(model_bank_load_80086A60, 60u, 1u), ::testing::ExitedWithCode(1),
                "Model bank file 60 \\(4097 bytes\\) does not fit in the game arena's 4096 free bytes");
}

// A plain file leaves room for the 12000-byte work area its decoder takes from the arena's top; a
// file the override registry redirected is copied as its replacement, of the size table's
// length, whatever loader its index names.
TEST_F(BankSlotTest, FreeSpaceCountsTheDecodersWorkAreaAndReplacements) {
    FakeRoutine& plain = fakes.at(file_load).does([](uint8_t* rdram, GameContext* c) {
        ozarur::set_result(*c, ozarur::game_word(rdram, ml::game_file_sizes + 4 * 60));
    });
    fakes.at(bank_set_up);
    mem.put_u32(ga::arena_high, low0 + 12000 + 0x100);
    mem.put_u32(ml::game_file_sizes + 4 * 60, 0x101);
    EXPECT_EXIT(run(model_bank_load_80086A60, 60u, 1u), ::testing::ExitedWithCode(1),
                "Model bank file 60 \\(257 bytes\\) does not fit in the game arena's 12256 free bytes beside the "
                "12000-byte work area its loader takes from the top\\.");
    mem.put_u32(ml::game_file_sizes + 4 * 60, 0x100);
    run(model_bank_load_80086A60, 60u, 1u);
    EXPECT_EQ(plain.count(), 1u);
    EXPECT_EQ(low(), low0 + 0x100);

    // Redirected: file 30 (an unpacked one) by its replacement's size; file 60 may fill the space.
    mem.put_u32(ga::arena_low, low0);
    mem.put_u32(ml::game_file_offsets + 4 * 30, ml::redirected_address);
    mem.put_u32(ml::game_file_sizes + 4 * 30, 12000 + 0x101);
    EXPECT_EXIT(run(model_bank_load_80086A60, 30u, 1u), ::testing::ExitedWithCode(1),
                "Model bank file 30 \\(12257 bytes\\) does not fit in the game arena's 12256 free bytes\\.");
    mem.put_u32(ml::game_file_offsets + 4 * 60, ml::redirected_address + 0x10);
    mem.put_u32(ml::game_file_sizes + 4 * 60, 12000 + 0x100);
    run(model_bank_load_80086A60, 60u, 1u);
    EXPECT_EQ(low(), high());
}

// The unpacking loader keeps below the limit it is given and reports more than fits.
TEST_F(BankSlotTest, UnpackingStopsAtTheArenasOtherEnd) {
    std::vector<uint8_t> data(0x300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 5 + 1);
    Cartridge cart;
    cart.add_file(mem, 30, data);
    cart.install();
    ozarur::create_mesg_queue(rdram, loaders::transfer_queue, 0x80022960, 8);
    const uint32_t source = mem.u32(ml::game_file_offsets + 4 * 30);
    {
        loaders::UnpackLimit limit(low0 + 0x200);
        EXPECT_EQ(run(lzss_load_80003C6C, source, low0).v0(), 0x201u);
    }
    EXPECT_EQ(mem.bytes(low0, 0x200), std::vector<uint8_t>(data.begin(), data.begin() + 0x200));
    EXPECT_EQ(mem.bytes(low0 + 0x200, 0x100), std::vector<uint8_t>(0x100, 0));
    EXPECT_EQ(run(lzss_load_80003C6C, source, low0).v0(), 0x300u);   // no limit outside its scope

    fakes.at(bank_set_up);
    mem.put_u32(ga::arena_high, low0 + 0x2F0);
    EXPECT_EXIT(run(model_bank_load_80086A60, 30u, 1u), ::testing::ExitedWithCode(1),
                "Model bank file 30 \\(more than 752 bytes\\) does not fit in the game arena's 752 free bytes");
    zarnik::set_rom_contents({});
}

TEST_F(BankSlotTest, ARegionOpensABlockAsTheArenaAndTheCloseReloadsIt) {
    FakeRoutine& unpacked = fakes.at(file_load_unpacked).returns(0x1F0);
    FakeRoutine& set_up = fakes.at(bank_set_up);
    put_slot(mem, 3, 18, low0, 0x200);
    mem.put_u8(slot_word(3, ml::slot::mirror_state), 1);
    mem.put_u32(ml::game_file_offsets + 4 * 18, 0x4440);
    mem.put_u32(ga::arena_low, low0 + 0x200);
    mem.put_u32(ga::arena_high, high0 - 0x40);
    mem.put_u32(ga::arena_high_mark, high0 - 0x20);

    run(bank_region_open_by_id_80086C74, 18u);
    EXPECT_EQ(mem.s32(ga::region_slot), 3);
    EXPECT_EQ(mem.u32(ga::region_base), low0);
    EXPECT_EQ(run(arena_free_space_80087CCC).v0(), 0x200u);
    EXPECT_EQ(alloc(0x30, 0), low0);
    EXPECT_EQ(alloc(0x10, 1), low0 + 0x1F0);
    run(bank_region_open_by_id_80086C74, 77u);   // not loaded: nothing
    EXPECT_EQ(mem.s32(ga::region_slot), 3);

    run(bank_region_close_800834F4);
    ASSERT_EQ(unpacked.count(), 1u);
    EXPECT_EQ(unpacked.last().a(0), 0x4440u);
    EXPECT_EQ(unpacked.last().a(1), low0);
    EXPECT_EQ(mem.u8(slot_word(3, ml::slot::mirror_state)), 0);
    ASSERT_EQ(set_up.count(), 1u);
    EXPECT_EQ(set_up.last().a(0), 3u);
    EXPECT_EQ(mem.u32(set_up.last().sp()), 3u);
    EXPECT_EQ(mem.s32(ga::region_slot), -1);
    EXPECT_EQ(low(), low0 + 0x200);
    EXPECT_EQ(high(), high0 - 0x40);
    EXPECT_EQ(mark(), high0 - 0x20);
}

// --- Car banks ------------------------------------------------------------------------------------

// Car banks 0..7 on slots 10..17 with their palette buffers; the model loader thread (priority 3)
// and a requester thread.
class CarBankTest : public GameCodeThreadTest {
protected:
    void SetUp() override {
        GameCodeThreadTest::SetUp();
        boot_layout::write_arena(mem);
        ozarur::create_mesg_queue(rdram, loaders::transfer_queue, 0x80022960, 8);
        for (uint32_t i = 0; i < be::count; ++i) {
            const uint32_t e = be::address(i);
            mem.put_u8(e + be::slot, uint8_t(10 + i));
            mem.put_u32(e + be::palette, 0x80F80000 + 0x200 * i);
            mem.put_u16(e + be::car, 0xFFFF);
            put_slot(mem, 10 + i, 0, 0x80500000 + 0x10000 * i, 0x10000);
            mem.put_u8(slot_word(10 + i, ml::slot::bank), uint8_t(20 + i));
        }
        mem.put_u16(ml::player_count, 1);
    }
    void TearDown() override {
        GameCodeThreadTest::TearDown();
        zarnik::set_rom_contents({});
    }
    // The loader thread as the flow code starts it, and its ready queue holding its message.
    void start_loader() {
        ozarur::create_mesg_queue(rdram, ml::model_load_reply, mem.alloc(4), 1);
        ozarur::send_message(rdram, ml::model_load_reply, 0, 0);
        ozarur::create_thread(rdram, threads.thread_record(8), 8, 0x80077FE0, 0, threads.stack_top(8), 3);
        threads.adopt(threads.thread_record(8));
        ozarur::start_thread(rdram, threads.thread_record(8));
    }
    uint32_t assign(GameContext& c, uint32_t car, uint32_t id, uint32_t done) {
        gamecode::set_args(&c, car, id, done);
        car_bank_assign_80087E88(rdram, &c);
        return uint32_t(c.gpr[reg::v0]);
    }
};

TEST_F(CarBankTest, AssignLoadsTheCarsFileThroughTheLoaderThread) {
    auto spec_of = [](uint32_t car) {
        return car_bank_spec(car == 0 ? "C3" : "C5", {"A", "B"}, {{"T", 2, 2, 1, 2, {1, 2, 3, 4}}});
    };
    Cartridge cart;
    cart.add_file(mem, 3 + 29, model_bank_file(spec_of(0)));
    cart.add_file(mem, 5 + 29, model_bank_file(spec_of(1)));
    cart.install();
    const uint32_t done = mem.alloc(8);

    threads.create(1, 2, [&](uint32_t) {
        GameContext c = thread_context(1);
        start_loader();
        EXPECT_EQ(assign(c, 0, 3, done), 1u);
        EXPECT_EQ(assign(c, 1, 5, done + 1), 1u);
        EXPECT_EQ(mem.u8(done), 1);
        EXPECT_EQ(mem.u8(done + 1), 1);
        // Already loaded: the flag at once, no request.
        mem.put_u8(done + 2, 0);
        mem.put_u8(ml::model_load_request, 0x55);
        EXPECT_EQ(assign(c, 0, 3, done + 2), 1u);
        EXPECT_EQ(mem.u8(done + 2), 1);
        EXPECT_EQ(mem.u8(ml::model_load_request), 0x55);
        // One player: entries 0..3 only.
        EXPECT_EQ(assign(c, 2, 3, done + 3), 1u);
        EXPECT_EQ(assign(c, 3, 3, done + 4), 1u);
        EXPECT_EQ(assign(c, 4, 3, done + 5), 0u);
        threads.park();
    });
    ozarur::start_thread(rdram, threads.thread_record(1));
    threads.finish();

    for (uint32_t car : {0u, 1u}) {
        const uint32_t e = be::address(car);
        EXPECT_EQ(mem.s16(e + be::car), int16_t(car));
        EXPECT_EQ(mem.u8(e + be::loaded), 1);
        EXPECT_EQ(mem.u8(slot_word(10 + car, ml::slot::file_index)), car == 0 ? 32 : 34);
        // Loaded and set up: the image record relocated to the block, its pixels there.
        const uint32_t block = 0x80500000 + 0x10000 * car;
        const uint32_t images = mem.u32(ml::image_bank_table + 8 * (20 + car));
        EXPECT_EQ(mem.u32(images + 0x18), block + bank_image_pixels(spec_of(car), "T"));
        EXPECT_EQ(mem.bytes(block + bank_image_pixels(spec_of(car), "T"), 4), (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ(mem.s16(be::car_directories + 2 * car), int16_t(20 + car));
        EXPECT_EQ(mem.u32(pr::address(car) + pr::palette), 0x80F80000 + 0x200 * car);
        EXPECT_EQ(mem.bytes(pr::address(car) + 0x10, 4), (std::vector<uint8_t>{0, 0xFF, 0x80, 0}));
    }
    EXPECT_EQ(mem.s16(be::address(4) + be::car), -1);
}

// A car still loading is released once the loader is done, not spun on for ever.
TEST_F(CarBankTest, ReleaseWaitsForALoadInFlight) {
    Cartridge cart;
    cart.add_file(mem, 38, model_bank_file(car_bank_spec("C9", {"A"}, {})));
    cart.install();
    const uint32_t done = mem.alloc(8);

    // Once the loader waits for requests, the requester outranks it, so the load has not run
    // when the release comes.
    threads.create(1, 2, [&](uint32_t) {
        GameContext c = thread_context(1);
        start_loader();
        ozarur::set_thread_priority(rdram, threads.thread_record(1), 5);
        EXPECT_EQ(assign(c, 6, 9, done), 1u);
        EXPECT_EQ(mem.u8(be::address(0) + be::loaded), 0);
        gamecode::set_args(&c, 6);
        car_bank_release_800880DC(rdram, &c);
        EXPECT_EQ(mem.u8(done), 1);
        EXPECT_EQ(mem.s16(be::address(0) + be::car), -1);
        EXPECT_EQ(mem.u8(be::address(0) + be::loaded), 0);
        // The loader is idle again: its message was put back.
        EXPECT_EQ(ozarur::recv_message(rdram, ml::model_load_reply, 0, 0), 0);
        // A car holding no entry: nothing changes.
        gamecode::set_args(&c, 7);
        car_bank_release_800880DC(rdram, &c);
        threads.park();
    });
    ozarur::start_thread(rdram, threads.thread_record(1));
    threads.finish();
    EXPECT_EQ(mem.text(mem.u32(ml::model_name_banks + 8 * 20)), "C9A");
}

// Four players would make sixteen entries of the eight: a ninth car finds none free and nothing
// past the table changes.
class CarBankEntriesTest : public GameCodeTest {};

TEST_F(CarBankEntriesTest, MorePlayersThanEntriesStopAtTheTable) {
    mem.put_u16(ml::player_count, 4);
    for (uint32_t i = 0; i < be::count; ++i) mem.put_u16(be::address(i) + be::car, uint16_t(i));
    const uint32_t after = be::address(be::count);
    mem.put_bytes(after, std::vector<uint8_t>(96, 0xFF));
    const uint32_t done = mem.alloc(4);
    EXPECT_EQ(run(car_bank_assign_80087E88, 9u, 3u, done).v0(), 0u);
    EXPECT_EQ(mem.bytes(after, 96), std::vector<uint8_t>(96, 0xFF));
}

class PaletteRecordTest : public ArenaTest {};

TEST_F(PaletteRecordTest, BufferArenaOrASharedPalette) {
    run(car_palette_record_init_80087CE4, 0u, 3u, 0x80F81000u);
    EXPECT_EQ(mem.u32(pr::address(0) + pr::palette), 0x80F81000u);
    run(car_palette_record_init_80087CE4, 1u, 4u, 0u);
    EXPECT_EQ(mem.u32(pr::address(1) + pr::palette), low0);
    EXPECT_EQ(low(), low0 + 512);

    // No room: car 2 shares the palette and paint of the first earlier car with its id.
    mem.put_u32(ga::arena_high, low() + 511);
    for (uint32_t car : {0u, 1u}) {
        mem.put_u8(car_choice_record::address(car) + car_choice_record::car_id, uint8_t(3 + car));
        mem.put_bytes(car_choice_record::address(car) + car_choice_record::paint,
                      {uint8_t(car + 1), uint8_t(car + 2), uint8_t(car + 3), uint8_t(car + 4)});
    }
    run(car_palette_record_init_80087CE4, 2u, 4u, 0u);
    EXPECT_EQ(mem.u32(pr::address(2) + pr::palette), low0);
    EXPECT_EQ(mem.bytes(car_choice_record::address(2) + car_choice_record::paint, 4), (std::vector<uint8_t>{2, 3, 4, 5}));
    // Car 0 without room keeps its old buffer.
    run(car_palette_record_init_80087CE4, 0u, 4u, 0u);
    EXPECT_EQ(mem.u32(pr::address(0) + pr::palette), 0x80F81000u);
}

} // namespace
} // namespace gamecode::testing
