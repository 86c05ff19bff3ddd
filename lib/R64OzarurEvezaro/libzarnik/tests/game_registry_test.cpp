#include "zarnik/game_registry.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "zarnik/mods/mod_context.hpp"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> make_image(const std::string& internal_name, uint8_t fill) {
    std::vector<uint8_t> image(0x1000, fill);
    const uint8_t magic[] = {0x80, 0x37, 0x12, 0x40};
    std::copy(std::begin(magic), std::end(magic), image.begin());
    std::fill(image.begin() + 0x20, image.begin() + 0x34, ' ');
    std::copy(internal_name.begin(), internal_name.end(), image.begin() + 0x20);
    return image;
}

std::vector<uint8_t> swap16(std::vector<uint8_t> v) {
    for (size_t i = 0; i + 1 < v.size(); i += 2) std::swap(v[i], v[i + 1]);
    return v;
}
std::vector<uint8_t> swap32(std::vector<uint8_t> v) {
    for (size_t i = 0; i + 3 < v.size(); i += 4) std::reverse(v.begin() + i, v.begin() + i + 4);
    return v;
}

class GameRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_game_registry_for_tests();
        dir = fs::temp_directory_path() / ("vessik_registry_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        set_data_folder(dir / "data");
        image = make_image("VESSIK TEST", 0x5A);
        entry.rom_digest = rom_digest(image);
        entry.internal_name = "VESSIK TEST";
        entry.display_name = "Vessik";
        entry.game_id = "vessik.test";
        entry.entry_address = int32_t(0x80000400);
        register_game(entry);
    }
    void TearDown() override {
        fs::remove_all(dir);
        reset_game_registry_for_tests();
    }
    fs::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    fs::path stored() { return dir / "data" / "vessik.test.z64"; }

    fs::path dir;
    std::vector<uint8_t> image;
    GameEntry entry;
};

TEST_F(GameRegistryTest, EveryByteOrderImportsAndIsStoredBigEndian) {
    for (const auto& file : {image, swap16(image), swap32(image)}) {
        fs::remove(stored());
        ASSERT_EQ(import_rom(write("rom.bin", file), "vessik.test"), RomImportResult::success);
        EXPECT_EQ(read_file_bytes(stored()), image);
    }
    check_stored_roms();
    EXPECT_TRUE(is_rom_valid("vessik.test"));
    ASSERT_TRUE(load_stored_rom("vessik.test"));
    EXPECT_EQ(std::vector<uint8_t>(get_rom().begin(), get_rom().end()), image);
}

TEST_F(GameRegistryTest, ImagesArePaddedToWholeWordsBeforeJudging) {
    std::vector<uint8_t> odd = make_image("VESSIK TEST", 0x11);
    odd.resize(0x1002);
    std::vector<uint8_t> padded = odd;
    padded.resize(0x1004, 0);
    GameEntry other = entry;
    other.game_id = "vessik.padded";
    other.rom_digest = rom_digest(padded);
    register_game(other);
    // Byte-swapped files are padded in their own order, then normalised.
    std::vector<uint8_t> swapped = swap16(padded);
    swapped.resize(0x1002);
    ASSERT_EQ(import_rom(write("odd.v64", swapped), "vessik.padded"), RomImportResult::success);
    EXPECT_EQ(read_file_bytes(dir / "data" / "vessik.padded.z64"), padded);
}

TEST_F(GameRegistryTest, RejectionCodes) {
    std::vector<uint8_t> text(100, 'x');
    std::vector<uint8_t> other_version = make_image("VESSIK TEST", 0x33);
    std::vector<uint8_t> other_game = make_image("SOME OTHER GAME", 0x5A);
    std::vector<uint8_t> short_header = {0x80, 0x37, 0x12, 0x40, 0, 0, 0, 0};
    fs::create_directories(dir / "folder");
    struct Case {
        const char* what;
        fs::path path;
        std::string id;
        RomImportResult expected;
    } cases[] = {
        {"empty file", write("empty.z64", {}), "vessik.test", RomImportResult::file_error},
        {"missing file", dir / "nothing.z64", "vessik.test", RomImportResult::file_error},
        {"a folder", dir / "folder", "vessik.test", RomImportResult::file_error},
        {"text", write("text.z64", text), "vessik.test", RomImportResult::not_a_rom},
        {"too short for its header", write("short.z64", short_header), "vessik.test", RomImportResult::not_a_rom},
        {"other game", write("other.z64", other_game), "vessik.test", RomImportResult::wrong_game},
        {"other version", write("version.z64", other_version), "vessik.test", RomImportResult::wrong_version},
        {"unknown id", dir / "nothing.z64", "unknown.game", RomImportResult::unknown_game},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(import_rom(c.path, c.id), c.expected) << c.what;
        EXPECT_FALSE(fs::exists(stored())) << c.what;
    }
    // Without an internal name, any image that is not the accepted one is "wrong version".
    GameEntry nameless = entry;
    nameless.game_id = "nameless";
    nameless.internal_name.clear();
    register_game(nameless);
    EXPECT_EQ(import_rom(dir / "other.z64", "nameless"), RomImportResult::wrong_version);
}

TEST_F(GameRegistryTest, OversizedFilesAreRefusedUnread) {
    fs::path huge = write("huge.z64", image);
    fs::resize_file(huge, max_rom_file_size + 4);  // sparse: nothing is really written
    EXPECT_EQ(import_rom(huge, "vessik.test"), RomImportResult::not_a_rom);
}

TEST_F(GameRegistryTest, AFailedStoreIsReported) {
    set_data_folder(dir / "no" / "such" / "folder");
    EXPECT_EQ(import_rom(write("rom.z64", image), "vessik.test"), RomImportResult::store_failed);
}

TEST_F(GameRegistryTest, AlteredStoredCopyIsDeletedButAnUnreadableOneIsKept) {
    ASSERT_EQ(import_rom(write("rom.z64", image), "vessik.test"), RomImportResult::success);
    std::vector<uint8_t> altered = image;
    altered[0x800] ^= 1;
    std::ofstream(stored(), std::ios::binary).write(reinterpret_cast<const char*>(altered.data()), std::streamsize(altered.size()));
    check_stored_roms();
    EXPECT_FALSE(is_rom_valid("vessik.test"));
    EXPECT_FALSE(fs::exists(stored()));
    EXPECT_FALSE(load_stored_rom("vessik.test"));

    // A stored name that cannot be read as a file is left alone, and nothing throws.
    fs::create_directories(stored());
    EXPECT_NO_THROW(check_stored_roms());
    EXPECT_TRUE(fs::exists(stored()));
    EXPECT_FALSE(load_stored_rom("vessik.test"));
    EXPECT_FALSE(load_stored_rom("unknown.game"));
}

TEST_F(GameRegistryTest, FirstRegistrationOfAnIdIsKept) {
    GameEntry second = entry;
    second.display_name = "Second";
    EXPECT_TRUE(register_game(second));
    EXPECT_EQ(find_game("vessik.test")->display_name, "Vessik");
    EXPECT_EQ(stored_rom_name(entry), "vessik.test.z64");

    GameEntry modded = entry;
    modded.game_id = "modded";
    modded.mod_game_id = "vessik";
    register_game(modded);
    std::lock_guard lock(mods::mod_context_mutex());
    EXPECT_EQ(mods::mod_context().game_id_number("vessik"), 0u);
}

TEST(GameRegistryDeathTest, EmptyDisplayNameIsFatal) {
    GameEntry nameless;
    nameless.game_id = "x";
    EXPECT_EXIT(register_game(nameless), ::testing::ExitedWithCode(1),
                "Game display name was not set\\.\nExiting with exit status '1'\\. Function register_game");
}

} // namespace
} // namespace zarnik
