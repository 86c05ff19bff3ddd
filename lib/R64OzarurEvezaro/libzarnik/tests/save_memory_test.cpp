#include "zarnik/save_memory.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <vector>

#include "ozarur/callbacks.hpp"
#include "ozarur/error.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/runtime_state.hpp"
#include "zarnik/cart_dma.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/game_start.hpp"
#include "zarnik/safe_file.hpp"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using ozarur::game_byte;

constexpr uint32_t source = 0x8013'0000u;

uint8_t* test_rdram() {
    static uint8_t* rdram = ozarur::reserve_game_memory();
    return rdram;
}

std::vector<uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::string> g_messages;

class SaveMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = test_rdram();
        dir = fs::temp_directory_path() /
              ("vessik_saves_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        set_data_folder(dir);
        ozarur::reset_runtime_state_for_tests();
        ozarur::set_start_request("vessik.test", "");
        saves = dir / "saves";
    }
    void TearDown() override {
        stop();
        ozarur::reset_runtime_state_for_tests();
        set_save_type(SaveType::none);
        fs::remove_all(dir);
    }
    void start(SaveType type) {
        set_save_type(type);
        init_saving(rdram, "vessik.test");
    }
    void stop() {
        ozarur::request_exit();
        join_saving_thread();
    }
    // The game changes `length` bytes at `offset` to `value`.
    void change(uint32_t offset, uint32_t length, uint8_t value) {
        for (uint32_t i = 0; i < length; i++) {
            game_byte(rdram, source + i) = value;
        }
        save_write(rdram, int32_t(source), offset, length);
    }
    uint8_t* rdram = nullptr;
    fs::path dir, saves;
};

TEST_F(SaveMemoryTest, NoSaveMemoryStillMakesTheFolder) {
    uint64_t writes = save_file_writes();
    start(SaveType::none);
    EXPECT_TRUE(save_buffer_copy().empty());
    EXPECT_TRUE(fs::is_directory(saves));
    EXPECT_EQ(get_save_file_path(), saves / "vessik.test.bin");
    stop();
    EXPECT_EQ(save_file_writes(), writes);
    EXPECT_FALSE(fs::exists(saves / "vessik.test.bin"));
}

// A save file of the wrong length gives way to a whole backup, which the next write keeps; with
// no whole copy the start of the file is used and the file is kept aside.
TEST_F(SaveMemoryTest, ASaveFileOfTheWrongLengthGivesWayToAWholeBackup) {
    struct Case {
        std::size_t file_size;
        bool backup;
        uint8_t expected_first;
    };
    const Case cases[] = {{100, true, 0x5C}, {513, true, 0x5C}, {100, false, 0xAB}, {513, false, 0xAB}};
    fs::path file = saves / "vessik.test.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.file_size) + (c.backup ? " with a backup" : " alone"));
        fs::remove_all(saves);
        write_bytes(file, std::vector<uint8_t>(c.file_size, 0xAB));
        if (c.backup) write_bytes(backup_twin(file), std::vector<uint8_t>(512, 0x5C));
        ozarur::reset_runtime_state_for_tests();
        ozarur::set_start_request("vessik.test", "");
        start(SaveType::eep4k);
        std::vector<uint8_t> buffer = save_buffer_copy();
        ASSERT_EQ(buffer.size(), 512u);
        EXPECT_EQ(buffer[0], c.expected_first);
        EXPECT_EQ(buffer[511], c.backup || c.file_size > 512 ? c.expected_first : 0);
        EXPECT_EQ(fs::exists(corrupt_twin(file)), !c.backup);
        change(0, 1, 0x01);
        stop();
        EXPECT_EQ(file_bytes(file).size(), 512u);
        EXPECT_EQ(file_bytes(file)[0], 0x01);
        if (c.backup) {
            EXPECT_EQ(file_bytes(backup_twin(file)), std::vector<uint8_t>(512, 0x5C));
        }
    }
}

// The saves folder's place taken by a file: reported once, and the game runs without saves
// (no save file, no Controller Pak) instead of ending.
TEST_F(SaveMemoryTest, ASavesFolderThatCannotBeMadeLeavesTheGameWithoutSaves) {
    write_bytes(dir / "x", {});
    fs::rename(dir / "x", saves);
    g_messages.clear();
    ozarur::set_error_callbacks(ozarur::ErrorCallbacks{[](const char* text) { g_messages.push_back(text); }});
    EXPECT_NO_THROW(start(SaveType::eep4k));
    EXPECT_NO_THROW(change_save_file("mymod", "slot2"));
    EXPECT_TRUE(get_save_file_path().empty());
    change(0, 1, 0x55);
    EXPECT_FALSE(save_write_file());
    ozarur::set_error_callbacks(ozarur::ErrorCallbacks{});
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].rfind("The saves folder " + saves.string() + " couldn't be created (", 0), 0u)
        << g_messages[0];
    EXPECT_TRUE(fs::is_regular_file(saves));
}

TEST_F(SaveMemoryTest, ChangesAreCoalescedAndWrittenBeforeTheThreadEnds) {
    start(SaveType::sram);
    uint64_t writes = save_file_writes();
    for (uint32_t i = 0; i < 10; i++) {
        change(i * 16, 16, uint8_t(i + 1));
    }
    stop();  // at once: whatever the last cycle missed is written on the way out
    std::vector<uint8_t> file = file_bytes(saves / "vessik.test.bin");
    ASSERT_EQ(file.size(), 32768u);
    EXPECT_EQ(file, save_buffer_copy());
    EXPECT_EQ(file[9 * 16], 10);
    EXPECT_GE(save_file_writes(), writes + 1);
    EXPECT_LE(save_file_writes(), writes + 2);

    // Beyond the buffer nothing is stored, and the window reads zeros there.
    change(32768 - 2, 4, 0x77);
    EXPECT_EQ(save_buffer_copy()[32767], 0x77);
    save_read(rdram, int32_t(source), 32768 - 1, 2);
    EXPECT_EQ(game_byte(rdram, source), 0x77);
    EXPECT_EQ(game_byte(rdram, source + 1), 0);
}

TEST_F(SaveMemoryTest, SwitchWritesTheOldFileFirst) {
    write_bytes(saves / "mymod" / "slot2.bin", std::vector<uint8_t>(512, 0x22));
    start(SaveType::eep4k);
    change(0, 4, 0x11);
    change_save_file("mymod", "slot2");
    EXPECT_EQ(get_save_file_path(), saves / "mymod" / "slot2.bin");
    EXPECT_EQ(file_bytes(saves / "vessik.test.bin")[3], 0x11);
    EXPECT_EQ(save_buffer_copy(), std::vector<uint8_t>(512, 0x22));

    change_save_file("", "fresh");  // a new file: zeros
    EXPECT_EQ(save_buffer_copy(), std::vector<uint8_t>(512, 0));
}

TEST_F(SaveMemoryTest, SwitchAfterTheThreadEndedDoesNotWait) {
    start(SaveType::eep4k);
    stop();
    change(8, 1, 0x33);
    change_save_file("", "other");
    EXPECT_EQ(file_bytes(saves / "vessik.test.bin")[8], 0x33);
    EXPECT_EQ(get_save_file_path(), saves / "other.bin");
}

std::string g_message;

TEST_F(SaveMemoryTest, FailedWriteKeepsTheFileAndSaysSo) {
    write_bytes(saves / "vessik.test.bin", std::vector<uint8_t>(512, 0x44));
    start(SaveType::eep4k);
    stop();
    fs::create_directories(saves / "vessik.test.bin.temp");  // the temporary file cannot be made
    ozarur::set_error_callbacks(ozarur::ErrorCallbacks{[](const char* text) { g_message = text; }});
    change(0, 1, 0x55);
    EXPECT_FALSE(save_write_file());
    ozarur::set_error_callbacks(ozarur::ErrorCallbacks{});
    EXPECT_EQ(g_message.rfind("Failed to write to the save file.", 0), 0u);
    EXPECT_EQ(file_bytes(saves / "vessik.test.bin"), std::vector<uint8_t>(512, 0x44));
}

TEST_F(SaveMemoryTest, SramWindowThroughCartridgeDma) {
    start(SaveType::sram);
    constexpr uint32_t queue = 0x8014'0000u;
    ozarur::reset_host_messages_for_tests();
    ozarur::create_mesg_queue(rdram, queue, queue + 0x40, 4);
    for (uint32_t i = 0; i < 8; i++) {
        game_byte(rdram, source + i) = uint8_t(0xA0 + i);
    }
    do_dma(rdram, queue, int32_t(source), sram_physical_base + 0x100, 8, 1);
    EXPECT_EQ(save_buffer_copy()[0x104], 0xA4);
    do_dma(rdram, queue, int32_t(source + 0x100), sram_physical_base + 0x102, 4, 0);
    EXPECT_EQ(ozarur::game_word(rdram, source + 0x100), 0xA2A3A4A5u);
    ozarur::drain_host_messages(rdram);
    EXPECT_EQ(ozarur::game_word(rdram, queue + 0x08), 2u);
    ozarur::reset_host_messages_for_tests();
}

} // namespace
} // namespace zarnik
