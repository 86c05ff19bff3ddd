#include "zarnik/controller_pak.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <iterator>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "testsupport/child_check.hpp"
#include "zarnik/safe_file.hpp"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using ozarur::GameContext;
using ozarur::game_byte;
using ozarur::game_word;
namespace reg = ozarur::reg;

// Game memory for the natives: a small block standing for 0x80000000 onwards.
constexpr uint32_t record = 0x80001000;
constexpr uint32_t stack = 0x80002000;
constexpr uint32_t name_address = 0x80003000;
constexpr uint32_t ext_address = 0x80003010;
constexpr uint32_t out_address = 0x80003020;
constexpr uint32_t buffer = 0x80004000;
constexpr uint32_t game_code = 0x4E514C45;
constexpr uint32_t company = 0x3031;

class ControllerPakTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vessik_pak_" + std::to_string(getpid()));
        fs::remove_all(dir);
        memory.assign(0x10000, 0);
        set_pak_save_path_source([this] { return dir / "saves" / "game.bin"; });
        uint32_t seed = 1;
        set_pak_random_source([seed]() mutable { return seed = seed * 1103515245u + 12345u; });
        const char name[16] = "GHOST DATA";
        ozarur::copy_to_game(rdram(), name_address, name, 16);
        ozarur::copy_to_game(rdram(), ext_address, "A\0\0\0", 4);
    }
    void TearDown() override {
        set_pak_save_path_source(nullptr);
        fs::remove_all(dir);
    }
    uint8_t* rdram() { return memory.data(); }
    // Calls a native with a0..a3 and stack words from sp + 16.
    uint32_t call(void (*native)(uint8_t*, GameContext*), std::vector<uint32_t> args) {
        GameContext context{};
        ozarur::set_gpr32(context, reg::sp, stack);
        for (std::size_t i = 0; i < args.size(); i++) {
            if (i < 4) ozarur::set_gpr32(context, reg::a0 + int(i), args[i]);
            else game_word(rdram(), stack + 16 + 4 * uint32_t(i - 4)) = args[i];
        }
        native(rdram(), &context);
        EXPECT_EQ(context.gpr[reg::v0], int64_t(int32_t(uint32_t(context.gpr[reg::v0]))));
        return uint32_t(context.gpr[reg::v0]);
    }
    uint32_t open() { return call(cpak_open_file, {0x80005000, record, 0}); }
    uint32_t allocate(int32_t length) {
        return call(cpak_allocate_file, {record, company, game_code, name_address, ext_address, uint32_t(length), out_address});
    }
    std::vector<uint8_t> file_bytes() {
        std::ifstream in(dir / "saves" / "game.mpk", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write_image(const PakImage& image) {
        fs::create_directories(dir / "saves");
        std::ofstream(dir / "saves" / "game.mpk", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), image.size());
    }
    fs::path dir;
    std::vector<uint8_t> memory;
};

TEST_F(ControllerPakTest, OpeningWithoutAFileCreatesAFreshPak) {
    testing::internal::CaptureStdout();
    ASSERT_EQ(open(), pak_ok);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[Controller Pak] Creating " + (dir / "saves" / "game.mpk").string() + "\n");
    std::vector<uint8_t> file = file_bytes();
    ASSERT_EQ(file.size(), pak_image_size);
    PakImage image;
    std::copy(file.begin(), file.end(), image.begin());
    for (uint32_t offset : pak_id_block_offsets) {
        EXPECT_TRUE(pak_id_block_valid(image, offset));
        EXPECT_EQ(image[offset], 0xFF);
        EXPECT_EQ(image[offset + 25], 0x01);
    }
    for (uint32_t page = 5; page < 128; page++) ASSERT_EQ(pak_entry(image, page), 3u);
    EXPECT_EQ(image[0x101], 0x71);
    EXPECT_TRUE(std::equal(image.begin() + 0x100, image.begin() + 0x200, image.begin() + 0x200));
    EXPECT_TRUE(std::all_of(image.begin() + 0x300, image.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(game_word(rdram(), record + pak_record::status), 1u);
    EXPECT_EQ(game_word(rdram(), record + pak_record::queue), 0x80005000u);
    EXPECT_EQ(game_word(rdram(), record + pak_record::dir_table), 24u);
    EXPECT_EQ(game_byte(rdram(), record + pak_record::id_block), 0xFF);
    EXPECT_EQ(game_byte(rdram(), record + pak_record::banks), 1);
    EXPECT_EQ(call(cpak_free_bytes, {record, out_address}), pak_ok);
    EXPECT_EQ(game_word(rdram(), out_address), 31488u);
}

TEST_F(ControllerPakTest, OnlyChannelZeroHasAPak) {
    EXPECT_EQ(call(cpak_open_file, {0, record, 1}), pak_device);
    EXPECT_EQ(game_word(rdram(), record + pak_record::status), 0u);
    for (auto native : {cpak_repair, cpak_free_bytes, cpak_find_file, cpak_allocate_file, cpak_delete_file,
                        cpak_check_file, cpak_manager_request}) {
        EXPECT_EQ(call(native, {record, 0, 0, 0, 0, 0, 0}), pak_no_pack);
    }
}

TEST_F(ControllerPakTest, RepairRemovesBrokenAndSharedChains) {
    PakImage image{};
    auto note = [&](uint32_t n, uint16_t first) {
        uint32_t o = pak_note_offset(n);
        image[o + 3] = 1;        // game code 1
        image[o + 5] = 1;        // company 1
        image[o + 7] = uint8_t(first);
    };
    note(0, 5);  // 5 -> 6 -> 5: a loop
    set_pak_entry(image, 5, 6);
    set_pak_entry(image, 6, 5);
    note(1, 7);  // 7 -> 8 (last)
    set_pak_entry(image, 7, 8);
    set_pak_entry(image, 8, 1);
    note(2, 9);  // 9 -> 8: shares page 8 with note 1
    set_pak_entry(image, 9, 8);
    pak_seal_page_table(image);
    write_image(image);
    testing::internal::CaptureStderr();
    ASSERT_EQ(open(), pak_ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Controller Pak] Removing file 0 with a broken page chain\n"
              "[Controller Pak] Removing file 2 with a broken page chain\n");
    PakImage repaired = pak_image_snapshot();
    EXPECT_FALSE(pak_note_in_use(repaired, 0));
    EXPECT_TRUE(pak_note_in_use(repaired, 1));
    EXPECT_FALSE(pak_note_in_use(repaired, 2));
    EXPECT_EQ(pak_entry(repaired, 5), 3u);
    EXPECT_EQ(pak_entry(repaired, 6), 3u);
    EXPECT_EQ(pak_entry(repaired, 7), 8u);
    EXPECT_EQ(pak_entry(repaired, 9), 3u);
    EXPECT_EQ(std::vector<uint8_t>(repaired.begin(), repaired.end()), file_bytes());  // written back
    // A second repair finds nothing to do.
    EXPECT_FALSE(pak_check_page_chains(repaired, [] { return 0u; }));
}

TEST_F(ControllerPakTest, IdentityComesFromAValidCopyAndTableFromItsCopy) {
    PakImage image{};
    pak_check_page_chains(image, [] { return 0x12345678u; });
    std::fill(image.begin() + 0x20, image.begin() + 0x40, 0);      // main id block broken
    std::fill(image.begin() + 0x60, image.begin() + 0x80, 0xEE);   // first copy broken
    PakImage good_table = image;
    image[0x150] = 0x77;                                           // table damaged, copy intact
    ASSERT_TRUE(pak_check_page_chains(image, [] { return 0u; }));
    EXPECT_TRUE(std::equal(image.begin() + 0x20, image.begin() + 0x40, good_table.begin() + 0x80));
    EXPECT_TRUE(std::equal(image.begin() + 0x100, image.begin() + 0x200, good_table.begin() + 0x100));
}

TEST_F(ControllerPakTest, AllocateFindCheckAndDelete) {
    ASSERT_EQ(open(), pak_ok);
    ASSERT_EQ(allocate(257), pak_ok);
    EXPECT_EQ(game_word(rdram(), out_address), 0u);
    EXPECT_EQ(allocate(10), pak_exists);
    EXPECT_EQ(call(cpak_allocate_file, {record, 0x10000, game_code, name_address, ext_address, 10, out_address}),
              pak_invalid);  // company's low 16 bits are 0
    EXPECT_EQ(call(cpak_allocate_file, {record, company, game_code, name_address, ext_address, 0, out_address}),
              pak_invalid);
    EXPECT_EQ(call(cpak_find_file, {record, company, game_code, name_address, ext_address, out_address}), pak_ok);
    EXPECT_EQ(game_word(rdram(), out_address), 0u);
    EXPECT_EQ(call(cpak_check_file, {record, 0, buffer}), pak_ok);
    EXPECT_EQ(game_word(rdram(), buffer), 512u);
    EXPECT_EQ(game_word(rdram(), buffer + 4), game_code);
    EXPECT_EQ(ozarur::game_half(rdram(), buffer + 8), company);
    EXPECT_EQ(game_byte(rdram(), buffer + 0x0A), 'A');
    EXPECT_EQ(game_byte(rdram(), buffer + 0x0E), 'G');
    EXPECT_EQ(call(cpak_free_bytes, {record, out_address}), pak_ok);
    EXPECT_EQ(game_word(rdram(), out_address), 121u * 256);
    EXPECT_EQ(call(cpak_delete_file, {record, company, game_code, name_address, ext_address}), pak_ok);
    EXPECT_EQ(call(cpak_find_file, {record, company, game_code, name_address, ext_address, out_address}), pak_invalid);
    EXPECT_EQ(game_word(rdram(), out_address), 0xFFFFFFFFu);
    EXPECT_EQ(call(cpak_free_bytes, {record, out_address}), pak_ok);
    EXPECT_EQ(game_word(rdram(), out_address), 31488u);
}

TEST_F(ControllerPakTest, FullPakAndFullDirectory) {
    ASSERT_EQ(open(), pak_ok);
    ASSERT_EQ(allocate(122 * 256), pak_ok);  // one page left
    PakImage before = pak_image_snapshot();
    ozarur::copy_to_game(rdram(), name_address, "OTHER\0\0\0\0\0\0\0\0\0\0\0", 16);
    EXPECT_EQ(allocate(257), pak_data_full);
    EXPECT_EQ(pak_image_snapshot(), before);
    for (int n = 1; n < 16; n++) {
        game_byte(rdram(), name_address + 15) = uint8_t(n);
        ASSERT_EQ(allocate(1), n == 1 ? pak_ok : pak_data_full) << n;
    }
}

TEST_F(ControllerPakTest, ReadAndWriteFileBytes) {
    ASSERT_EQ(open(), pak_ok);
    ASSERT_EQ(allocate(256), pak_ok);
    for (uint32_t i = 0; i < 64; i++) game_byte(rdram(), buffer + i) = uint8_t(i * 7);
    ASSERT_EQ(call(cpak_manager_request, {record, 0, 1, 32, 64, buffer}), pak_ok);
    std::vector<uint8_t> file = file_bytes();
    EXPECT_EQ(file[5 * 256 + 32 + 3], 21);
    for (uint32_t i = 0; i < 64; i++) game_byte(rdram(), buffer + i) = 0;
    ASSERT_EQ(call(cpak_manager_request, {record, 0, 0, 32, 64, buffer}), pak_ok);
    EXPECT_EQ(game_byte(rdram(), buffer + 63), uint8_t(63 * 7));
    struct Case {
        uint32_t file, offset, length, expected;
    } cases[] = {
        {0, 0, 512, pak_invalid},           // past the file's one page
        {0, 0, 48, pak_invalid},            // not a multiple of 32
        {0, 0xFFFFFFE0, 32, pak_invalid},   // negative offset
        {1, 0, 32, pak_invalid},            // no such file
        {0xFFFFFFFF, 0, 32, pak_invalid},   // a negative file number reaches no note
        {0x80000000, 0, 32, pak_invalid},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(cpak_manager_request, {record, c.file, 0, c.offset, c.length, buffer}), c.expected) << c.file;
    }
    EXPECT_EQ(call(cpak_check_file, {record, 0xFFFFFFFF, buffer}), pak_invalid);
}

// A write that cannot reach the file is reported to the game, and the image keeps what the
// file holds.
TEST_F(ControllerPakTest, FailedWriteIsReportedAndUndone) {
    ASSERT_EQ(open(), pak_ok);
    PakImage before = pak_image_snapshot();
    fs::create_directories(dir / "saves" / "game.mpk.temp");
    testing::internal::CaptureStderr();
    EXPECT_EQ(allocate(256), pak_transfer_failed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Controller Pak] Failed to write " + (dir / "saves" / "game.mpk").string() + "\n");
    EXPECT_EQ(pak_image_snapshot(), before);
    fs::remove(dir / "saves" / "game.mpk.temp");
    EXPECT_EQ(allocate(256), pak_ok);
}

TEST_F(ControllerPakTest, ReopeningReadsTheFileOrItsBackup) {
    ASSERT_EQ(open(), pak_ok);
    ASSERT_EQ(allocate(256), pak_ok);
    ASSERT_EQ(open(), pak_ok);
    EXPECT_TRUE(pak_note_in_use(pak_image_snapshot(), 0));
    // The file is gone but its backup (the state before the allocation) remains.
    fs::remove(dir / "saves" / "game.mpk");
    ASSERT_EQ(open(), pak_ok);
    EXPECT_FALSE(pak_note_in_use(pak_image_snapshot(), 0));
}

// A pak file of the wrong length (a torn copy, another tool's format) gives way to a whole
// backup, and the damaged file never becomes the backup when the pak is written back.
TEST_F(ControllerPakTest, AShortOrLongPakFileGivesWayToAWholeBackup) {
    fs::path pak_path = dir / "saves" / "game.mpk";
    for (std::size_t damaged_size : {std::size_t(100), std::size_t(pak_image_size + 1)}) {
        SCOPED_TRACE(damaged_size);
        fs::remove_all(dir);
        ASSERT_EQ(open(), pak_ok);
        ASSERT_EQ(allocate(256), pak_ok);
        std::vector<uint8_t> good = file_bytes();
        fs::rename(pak_path, backup_twin(pak_path));
        std::vector<uint8_t> damaged(damaged_size, 0x5A);
        std::ofstream(pak_path, std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), damaged.size());

        testing::internal::CaptureStderr();
        ASSERT_EQ(open(), pak_ok);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // nothing lost, nothing to tell
        EXPECT_TRUE(pak_note_in_use(pak_image_snapshot(), 0));
        EXPECT_EQ(file_bytes(), good);  // written back whole
        ASSERT_EQ(call(cpak_delete_file, {record, company, game_code, name_address, ext_address}), pak_ok);
        std::ifstream backup(backup_twin(pak_path), std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(backup), {}), good);
        EXPECT_FALSE(fs::exists(corrupt_twin(pak_path)));
    }
}

// With no whole copy at all, the damaged file is kept aside before anything is written, the
// game goes on with what could be read, and the player is told once.
TEST_F(ControllerPakTest, ADamagedPakWithoutBackupIsKeptAsideAndToldOnce) {
    fs::path pak_path = dir / "saves" / "game.pak.mpk";
    set_pak_save_path_source([this] { return dir / "saves" / "game.pak.bin"; });
    ASSERT_EQ(open(), pak_ok);
    ASSERT_EQ(allocate(256), pak_ok);
    auto read_all = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<uint8_t> short_file = read_all(pak_path);
    ASSERT_EQ(short_file.size(), pak_image_size);
    short_file.resize(0x600);  // the directory and the file's first page survive
    fs::remove(backup_twin(pak_path));
    std::ofstream(pak_path, std::ios::binary).write(reinterpret_cast<const char*>(short_file.data()), short_file.size());

    testing::internal::CaptureStderr();
    ASSERT_EQ(open(), pak_ok);
    ASSERT_EQ(open(), pak_ok);
    std::string told = testing::internal::GetCapturedStderr();
    std::string message = "The Controller Pak file " + pak_path.string() + " was damaged";
    EXPECT_NE(told.find(message), std::string::npos) << told;
    EXPECT_EQ(told.find(message), told.rfind(message)) << "told more than once: " << told;
    EXPECT_TRUE(pak_note_in_use(pak_image_snapshot(), 0));
    EXPECT_EQ(read_all(corrupt_twin(pak_path)), short_file);
    EXPECT_EQ(read_all(pak_path).size(), pak_image_size);
}

ReplaceStep g_kill_at;
void kill_at_step(ReplaceStep step) {
    if (step == g_kill_at) ::raise(SIGKILL);
}

// The pak writer killed right after each step of its replacement: the next open finds the pak
// as it was before the change or after it, never damaged.
TEST_F(ControllerPakTest, AWriterKilledAfterAnyStepLeavesTheOldOrNewPak) {
    for (ReplaceStep step : {ReplaceStep::backup_copied, ReplaceStep::backup_in_place, ReplaceStep::file_in_place}) {
        SCOPED_TRACE(int(step));
        fs::remove_all(dir);
        ASSERT_EQ(open(), pak_ok);
        ASSERT_EQ(allocate(256), pak_ok);  // the file and its backup both exist now
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_kill_at = step;
            set_replace_step_hook(kill_at_step);
            CHILD_CHECK(call(cpak_delete_file, {record, company, game_code, name_address, ext_address}) == pak_ok);
            std::_Exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        testing::internal::CaptureStderr();
        ASSERT_EQ(open(), pak_ok);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        bool old_pak = pak_note_in_use(pak_image_snapshot(), 0);
        EXPECT_EQ(old_pak, step != ReplaceStep::file_in_place);
    }
}

TEST(PakIdChecksumTest, ZeroWords) {
    PakImage image{};
    uint16_t sum = 1, complement = 1;
    pak_id_checksum(image, 0x20, sum, complement);
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(complement, 0xFFF2);
}

} // namespace
} // namespace zarnik
