// File loading, the display-list walk, car model set-up and winding, and the two loader threads
// on the runtime with a synthetic cartridge.
#include <set>

#include "gamecode/boot/loaders.hpp"
#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/sound.hpp"
#include "gamecode/main_b/model_loading.hpp"
#include "gamecode/testing/boot_layouts.hpp"
#include "gamecode/testing/deflate_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/model_bank_fixtures.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/threads.hpp"
#include "zarnik/game_registry.hpp"

namespace gamecode::testing {
namespace {

namespace ml = gamecode::model_loading;
namespace snd = gamecode::sound;
namespace reg = ozarur::reg;

constexpr uint32_t end_word = 0xDF000000;
constexpr uint32_t callback = 0x80F7FF00;

void put_list(GameMemory& mem, uint32_t at, std::initializer_list<std::pair<uint32_t, uint32_t>> commands) {
    for (auto [w0, w1] : commands) {
        mem.put_u32(at, w0);
        mem.put_u32(at + 4, w1);
        at += 8;
    }
}

class GameListWalkTest : public GameCodeTest {};

TEST_F(GameListWalkTest, CallsJumpsAndBranchesByFlag) {
    const uint32_t main = 0x80F01000, called = 0x80F01100, target = 0x80F01200, jumper = 0x80F01300;
    const uint32_t empty = 0x80F01400;
    put_list(mem, main, {{0x05000102, 0}, {0xDE000000, called}, {0xE1000000, target & 0x00FFFFFF}, {0x04000000, 0},
                         {0x05000304, 0}, {end_word, 0}});
    put_list(mem, called, {{0x05000506, 0}, {end_word, 0}});
    put_list(mem, target, {{0x05000708, 0}, {end_word, 0}});
    put_list(mem, jumper, {{0xDE010000, called}, {0x05000000, 0}, {end_word, 0}});
    put_list(mem, empty, {{end_word, 0}, {0x05000000, 0}, {end_word, 0}});

    struct Case {
        uint32_t list, flags;
        std::vector<uint32_t> visited;
    };
    const Case cases[] = {
        {main, 0, {main, called, main + 32}},             // branch and its half-word passed over
        {main, 1, {main, called, target, main + 32}},     // branch target entered as a call
        {main, 2, {main, called, target}},                // branch followed
        {main, 4, {main, main + 32}},                     // calls not entered
        {jumper, 4, {called}},                            // jumps still followed
        {empty, 0, {}},
    };
    for (const Case& c : cases) {
        FakeRoutine& cb = fakes.at(callback).returns(2);
        run(display_list_walk_80077518, c.list, c.flags, callback);
        std::vector<uint32_t> seen;
        for (size_t i = 0; i < cb.count(); ++i) {
            seen.push_back(cb.call(i).a(0));
        }
        EXPECT_EQ(seen, c.visited) << "flags " << c.flags;
        fakes.restore();
    }

    // Redirect: the call's word is rewritten, the walk still visits the old target.
    mem.put_u32(ml::redirect_from, called);
    mem.put_u32(ml::redirect_to, target);
    FakeRoutine& cb = fakes.at(callback).returns(2);
    run(display_list_walk_80077518, main, 8u | 4u, callback);
    EXPECT_EQ(mem.u32(main + 12), target);
    EXPECT_EQ(cb.count(), 2u);
}

// A model bank file with two node records (the second with no entries used), one image and one
// palette record, a command area and two lists: one with vertices, a triangle and four
// player-count markers, one with a conditional branch.
constexpr uint32_t model_base = 0x80300000;
namespace model {
constexpr uint32_t nodes = 0x40, names = 0xB0, images = 0xC0, palettes = 0xE0, commands = 0x100, commands_end = 0x120;
constexpr uint32_t list0 = 0x140, list1 = 0x1A0, stop_x = 0x180, stop_y = 0x188, branch_to = 0x1C0, vertices = 0x200;
} // namespace model

std::vector<uint8_t> model_file() {
    std::vector<uint8_t> b(0x240, 0);
    auto u32 = [&](uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    auto list = [&](uint32_t at, std::initializer_list<std::pair<uint32_t, uint32_t>> commands) {
        for (auto [w0, w1] : commands) {
            u32(at, w0);
            u32(at + 4, w1);
            at += 8;
        }
    };
    using namespace model;
    const uint32_t header[] = {nodes, names, images, palettes, 2, 1, 1, commands, commands_end};
    for (uint32_t i = 0; i < 9; ++i) u32(4 * i, header[i]);
    u32(nodes, 2);
    u32(nodes + 4 + 8, list0);
    u32(nodes + 16 + 8, list1);
    u32(nodes + 52, 0);
    u32(nodes + 52 + 4 + 8, model_base + stop_x);   // n = 0: never relocated
    u32(images + 0x18, 0x300);
    u32(palettes + 0x14, 0x320);
    list(commands, {{0xFD000000, 0x340}, {0x05000000, 0x340}, {0xE1000000, 0x360}, {0x04000000, 0}});
    list(list0, {{0x01020040, vertices}, {0x05000102, 0}, {0xE0010001, stop_x}, {0xE0010002, stop_y},
                 {0xE0010003, stop_x}, {0xE0010004, stop_y}, {end_word, 0}});
    list(stop_x, {{end_word, 0}});
    list(stop_y, {{end_word, 0}});
    list(list1, {{0xE1000000, branch_to}, {0x04000000, 0}, {end_word, 0}});
    list(branch_to + 8, {{0xDE000000, stop_x}, {end_word, 0}});
    // A block of two vertices: the first already prepared, the second 32 texels wide.
    u32(vertices + 4, 0x0000C000);
    u32(vertices + 8, 0x00050000);
    u32(vertices + 16 + 4, 0x00000020);
    u32(vertices + 16 + 8, 0x00640000);
    return b;
}

void put_slot(GameMemory& mem, uint32_t s, uint32_t file, int8_t bank, int8_t mirror, uint32_t address) {
    uint32_t a = ml::slot_address(s);
    mem.put_u8(a + ml::slot::file_index, uint8_t(file));
    mem.put_u8(a + ml::slot::bank, uint8_t(bank));
    mem.put_u8(a + ml::slot::mirror_state, uint8_t(mirror));
    mem.put_u32(a + ml::slot::model_address, address);
}

class CarModelTest : public GameCodeTest {};

TEST_F(CarModelTest, SetUpRelocatesPreparesMirrorsAndWindsABank) {
    const uint32_t d = model_base;
    const uint32_t low = d & 0x00FFFFFF;
    mem.put_bytes(d, model_file());
    put_slot(mem, 2, 10, -1, 0, d);
    mem.put_u8(ml::bank_count, 5);
    mem.put_u16(ml::player_count, 1);
    mem.put_u8(ml::track_mirrored, 1);
    run(car_model_setup_80077CC0, 2u);

    EXPECT_EQ(mem.u8(ml::slot_address(2) + ml::slot::bank), 5);
    EXPECT_EQ(mem.u8(ml::bank_count), 6);
    EXPECT_EQ(mem.words(ml::node_bank_table + 40, 2), (std::vector<uint32_t>{d + model::nodes, 2}));
    EXPECT_EQ(mem.words(ml::model_name_banks + 40, 2), (std::vector<uint32_t>{d + model::names, 2}));
    EXPECT_EQ(mem.words(ml::image_bank_table + 40, 2), (std::vector<uint32_t>{d + model::images, 1}));
    EXPECT_EQ(mem.words(ml::record_bank_table + 40, 2), (std::vector<uint32_t>{d + model::palettes, 1}));
    EXPECT_EQ(mem.u32(d + model::images + 0x18), d + 0x300);
    EXPECT_EQ(mem.u32(d + model::palettes + 0x14), d + 0x320);
    // Command area: texture image and branch words relocated (segment nibble kept), others not.
    EXPECT_EQ(mem.words(d + model::commands, 6),
              (std::vector<uint32_t>{0xFD000000, low + 0x340, 0x05000000, 0x340, 0xE1000000, low + 0x360}));
    // Node entries: used ones moved to the file, the unused one left.
    EXPECT_EQ(mem.u32(d + model::nodes + 12), d + model::list0);
    EXPECT_EQ(mem.u32(d + model::nodes + 24), d + model::list1);
    EXPECT_EQ(mem.u32(d + model::nodes + 52 + 12), d + model::stop_x);
    // One player, forward: markers of bits 1 and 3 stay no-ops, 2 and 4 become jumps.
    const uint32_t l0 = d + model::list0;
    EXPECT_EQ(mem.words(l0 + 16, 8), (std::vector<uint32_t>{0xE0010001, model::stop_x, 0xDE010000, low + model::stop_y,
                                                             0xE0010003, model::stop_x, 0xDE010000,
                                                             low + model::stop_y}));
    // Vertices: the prepared one left, the other marked and mirrored (32 x 32 - 100).
    EXPECT_EQ(mem.u32(l0 + 4), low + model::vertices);
    EXPECT_EQ(mem.words(d + model::vertices + 4, 2), (std::vector<uint32_t>{0x0000C000, 0x00050000}));
    EXPECT_EQ(mem.words(d + model::vertices + 20, 2), (std::vector<uint32_t>{0x00004020, 0x039C0000}));
    run(vertex_block_mark_80077810, low + model::vertices, 1u);
    EXPECT_EQ(mem.u32(d + model::vertices + 24), 0x039C0000u);
    // The branch list went on past the branch target (a game address, not the physical word).
    EXPECT_EQ(mem.words(d + model::branch_to + 8, 2), (std::vector<uint32_t>{0xDE000000, low + model::stop_x}));
    // Wound for the mirrored track: the triangle's vertices swapped, the state recorded.
    EXPECT_EQ(mem.u32(l0 + 8), 0x05000201u);
    EXPECT_EQ(mem.u8(ml::slot_address(2) + ml::slot::mirror_state), 1);
}

TEST_F(CarModelTest, MarkerFlagsByPlayerCountAndDirection) {
    struct Case {
        int16_t players;
        int8_t backward;
        std::vector<bool> jumps;   // markers of bits 1 to 4
    };
    const Case cases[] = {
        {1, 0, {false, true, false, true}},
        {2, 0, {true, false, false, true}},
        {3, 1, {true, true, true, false}},
        {4, 0, {true, true, false, true}},
    };
    for (const Case& c : cases) {
        mem.put_bytes(model_base, model_file());
        put_slot(mem, 0, 10, 0, 0, model_base);
        mem.put_u16(ml::player_count, uint16_t(c.players));
        mem.put_u8(ml::track_backward, uint8_t(c.backward));
        run(car_model_setup_80077CC0, 0u);
        std::vector<bool> jumps;
        for (uint32_t k = 0; k < 4; ++k) {
            jumps.push_back(mem.u32(model_base + model::list0 + 16 + 8 * k) == 0xDE010000);
        }
        EXPECT_EQ(jumps, c.jumps) << c.players << " players";
    }
}

TEST_F(CarModelTest, WindingFollowsTheTracksMirrorState) {
    const uint32_t nodes = mem.alloc(52), list = mem.alloc(16);
    put_list(mem, list, {{0x05000102, 0}, {end_word, 0}});
    mem.record(nodes).u32(0, 1).u32(12, list);
    mem.put_u32(ml::node_bank_table + 8 * 3, nodes);
    mem.put_u32(ml::node_bank_table + 8 * 3 + 4, 1);

    struct Case {
        uint32_t file;
        int8_t flip_option, state, track;
        bool flipped;
    };
    const Case cases[] = {
        {10, 0, 0, 1, true},  {10, 0, 1, 1, false}, {10, 0, 1, 0, true},
        {30, 1, 1, 1, true},  {30, 1, 0, 1, false}, {29, 1, 0, 0, true},
        {50, 1, 0, 0, true},  {51, 1, 0, 0, false}, {28, 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        mem.put_u32(list, 0x05000102);
        put_slot(mem, 1, c.file, 3, c.state, 0);
        mem.put_u8(ml::car_flip_option, uint8_t(c.flip_option));
        mem.put_u8(ml::track_mirrored, uint8_t(c.track));
        run(car_model_winding_set_800776DC, 1u);
        EXPECT_EQ(mem.u32(list), c.flipped ? 0x05000201u : 0x05000102u) << "file " << c.file;
        if (c.flipped) {
            EXPECT_EQ(mem.u8(ml::slot_address(1) + ml::slot::mirror_state), c.track != 0 ? 1 : 0);
        }
    }
    // Outside the flip option's range a second call finds the state matching and flips nothing.
    mem.put_u32(list, 0x05000102);
    put_slot(mem, 1, 10, 3, 0, 0);
    mem.put_u8(ml::car_flip_option, 0);
    mem.put_u8(ml::track_mirrored, 1);
    run(car_model_winding_set_800776DC, 1u);
    run(car_model_winding_set_800776DC, 1u);
    EXPECT_EQ(mem.u32(list), 0x05000201u);
}

// The loader threads on the runtime: thread 8 (model loader, priority 3), thread 9 (sequence
// loader, priority 4) and a requester below both.
class LoaderThreadsTest : public GameCodeThreadTest {
protected:
    void TearDown() override {
        GameCodeThreadTest::TearDown();
        zarnik::set_rom_contents({});
    }
    void start_translated(int i, uint32_t entry, int32_t priority) {
        ozarur::create_thread(rdram, threads.thread_record(i), i, entry, 0, threads.stack_top(i), priority);
        threads.adopt(threads.thread_record(i));
        ozarur::start_thread(rdram, threads.thread_record(i));
    }
    // A model request as the game's requesters make it: fill, wake, wait for the reply.
    void request_model(uint32_t slot, bool set_up, uint32_t done_byte) {
        mem.put_u8(ml::model_load_request, uint8_t(slot));
        mem.put_u8(ml::model_load_request + 1, set_up ? 1 : 0);
        mem.put_u8(ml::model_load_request + 2, 0);
        mem.put_u32(ml::model_load_request + 4, done_byte);
        ozarur::send_message(rdram, ml::model_load_queue, 0, 1);
        ozarur::recv_message(rdram, ml::model_load_reply, 0, 1);
    }
};

TEST_F(LoaderThreadsTest, ModelLoaderChoosesTheLoaderByFileIndex) {
    FakeRoutine& packed = fakes.at(0x80077F20).returns(0);
    FakeRoutine& unpacked = fakes.at(0x80077F84).returns(0);
    threads.create(1, 2, [&](uint32_t) {
        ozarur::create_mesg_queue(rdram, ml::model_load_reply, mem.alloc(4), 1);
        start_translated(8, 0x80077FE0, 3);
        const uint32_t done = mem.alloc(4);
        for (uint32_t h : {17u, 18u, 24u, 25u, 28u, 29u, 50u, 51u}) {
            mem.put_u32(ml::game_file_offsets + 4 * h, 0x1000 + h);
            put_slot(mem, 3, h, -1, 0, 0x80300000 + h);
            mem.put_u8(done, 0);
            request_model(3, false, done);
            EXPECT_EQ(mem.u8(ml::model_load_request + 2), 1);
            EXPECT_EQ(mem.u8(done), 1);
        }
        threads.park();
    });
    ozarur::start_thread(rdram, threads.thread_record(1));
    threads.finish();
    std::set<uint32_t> through_unpacker;
    for (size_t i = 0; i < unpacked.count(); ++i) {
        through_unpacker.insert(unpacked.call(i).a(0) - 0x1000);
        EXPECT_EQ(unpacked.call(i).a(1), unpacked.call(i).a(0) - 0x1000 + 0x80300000);
    }
    EXPECT_EQ(through_unpacker, (std::set<uint32_t>{18, 24, 29, 50}));
    ASSERT_EQ(packed.count(), 4u);
    for (size_t i = 0; i < packed.count(); ++i) {
        EXPECT_EQ(packed.call(i).a(2), 1u);
    }
}

TEST_F(LoaderThreadsTest, ModelsAndASongFromTheCartridge) {
    const uint32_t model_rom = 0x1000, data_rom = 0x2000, song_rom = 0x3000;
    const std::vector<uint8_t> model = model_file();
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    const std::vector<uint8_t> song = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    std::vector<uint8_t> rom(0x4000, 0);
    auto place = [&](uint32_t at, const std::vector<uint8_t>& bytes) { std::copy(bytes.begin(), bytes.end(), rom.begin() + at); };
    place(model_rom, lzss_literals(model));
    place(data_rom, raw_deflate(data));
    place(song_rom, lzss_literals(song));
    zarnik::set_rom_contents(std::move(rom));
    boot_layout::write_arena(mem);
    seed_deflate_tables(rdram);
    ozarur::create_mesg_queue(rdram, loaders::transfer_queue, 0x80022960, 8);   // as the boot leaves it
    mem.put_u32(ml::game_file_offsets + 4 * 20, model_rom);
    mem.put_u32(ml::game_file_offsets + 4 * 25, data_rom);
    put_slot(mem, 0, 20, -1, 0, model_base);
    put_slot(mem, 1, 25, -1, 0, 0x80310000);
    mem.put_u16(ml::player_count, 1);

    // The song's records and the music settings.
    const uint32_t record = mem.alloc(0x40), song_data = mem.alloc(0x40), player = mem.alloc(0x40);
    mem.put_u32(ml::sequence_record, record);
    mem.put_u32(snd::sequence_data, song_data);
    mem.put_u32(snd::sequence_player, player);
    mem.put_u32(snd::sequence_loop_count, 3);
    mem.put_f32(snd::music_fade, 1.0f);
    mem.put_f32(ml::sequence_volume_scale, 100.0f);
    FakeRoutine& sequence_new = fakes.at(ml::sequence_routine::sequence_new);
    FakeRoutine& set_sequence = fakes.at(ml::sequence_routine::set_sequence);
    FakeRoutine& set_volume = fakes.at(ml::sequence_routine::set_volume);
    FakeRoutine& marker_new = fakes.at(ml::sequence_routine::marker_new);
    FakeRoutine& loop = fakes.at(ml::sequence_routine::loop);

    threads.create(1, 2, [&](uint32_t) {
        GameContext c = thread_context(1);
        ozarur::create_mesg_queue(rdram, ml::model_load_reply, mem.alloc(4), 1);
        start_translated(8, 0x80077FE0, 3);
        start_translated(9, 0x8007733C, 4);

        request_model(0, true, 0);   // file 20: unpacked, then set up
        request_model(1, false, 0);  // file 25: decoded with a work buffer from the heap
        EXPECT_EQ(mem.bytes(0x80310000, uint32_t(data.size())), data);
        EXPECT_EQ(mem.words(ml::node_bank_table, 2), (std::vector<uint32_t>{model_base + model::nodes, 2}));
        EXPECT_EQ(mem.u32(model_base + model::nodes + 12), model_base + model::list0);
        EXPECT_EQ(mem.u8(ml::slot_address(1) + ml::slot::bank), 0xFF);

        // A song while another reader holds the loader lock never reaches the thread.
        gamecode::set_args(&c, 1);
        loader_lock_take_80061CF0(rdram, &c);
        gamecode::set_args(&c, song_rom, song_data, 7);
        sequence_load_request_80061DA0(rdram, &c);
        EXPECT_EQ(sequence_new.count(), 0u);
        loader_lock_release_80077310(rdram, &c);

        for (uint8_t setting : {20, 0}) {
            mem.put_u8(snd::music_volume_setting, setting);
            gamecode::set_args(&c, song_rom, song_data, 7);
            sequence_load_request_80061DA0(rdram, &c);
        }
        // The thread gave the lock back each time.
        gamecode::set_args(&c, 0);
        loader_lock_take_80061CF0(rdram, &c);
        EXPECT_EQ(c.gpr[reg::v0], 1);
        threads.park();
    });
    ozarur::start_thread(rdram, threads.thread_record(1));
    threads.finish();

    EXPECT_EQ(mem.bytes(song_data, uint32_t(song.size())), song);
    EXPECT_EQ(mem.s32(snd::sequence_length), int32_t(song.size()));
    EXPECT_EQ(mem.u8(snd::sequence_loaded), 7);
    ASSERT_EQ(sequence_new.count(), 2u);
    EXPECT_EQ(sequence_new.last().a(0), record);
    EXPECT_EQ(sequence_new.last().a(1), song_data);
    EXPECT_EQ(sequence_new.last().a(2), song.size());
    EXPECT_EQ(set_sequence.last().a(0), player);
    EXPECT_EQ(set_sequence.last().a(1), record);
    ASSERT_EQ(set_volume.count(), 2u);
    EXPECT_EQ(set_volume.call(0).a(1), 50u);
    EXPECT_EQ(set_volume.call(1).a(1), 0u);
    ASSERT_EQ(marker_new.count(), 4u);
    EXPECT_EQ(marker_new.call(0).a(1), ml::sequence_loop_start);
    EXPECT_EQ(marker_new.call(0).a(2), 0u);
    EXPECT_EQ(marker_new.call(1).a(1), ml::sequence_loop_end);
    EXPECT_EQ(marker_new.call(1).a(2), 0xFFFFFFFFu);
    EXPECT_EQ(loop.last().a(0), player);
    EXPECT_EQ(loop.last().a(1), ml::sequence_loop_start);
    EXPECT_EQ(loop.last().a(2), ml::sequence_loop_end);
    EXPECT_EQ(loop.last().a(3), 3u);
}

} // namespace
} // namespace gamecode::testing
