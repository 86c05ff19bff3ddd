// The user's files as a user can leave them. Every file the program reads, with a folder, a
// FIFO or a link to /dev/zero in its place: each reader treats it as unreadable and goes on (a
// reader that waited on the FIFO or read /dev/zero to the end would never return; the alarm
// ends the run instead of letting it hang). And a data folder that cannot be written: every
// writer reports it and keeps what was there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "temp_data_folder.hpp"
#include "vessik/data_folder.hpp"
#include "vessik/data_store.hpp"
#include "vessik/startup_steps.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/runtime_state.hpp"
#include "testsupport/unprivileged.hpp"
#include "vessik/rom_import.hpp"
#include "zarnik/controller_pak.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/game_start.hpp"
#include "zarnik/mods/mod_context.hpp"
#include "zarnik/mods/mod_list.hpp"
#include "zarnik/safe_file.hpp"
#include "zarnik/save_memory.hpp"
#include "zarnikui/program_config.hpp"

namespace vessik {
namespace {

namespace fs = std::filesystem;

const char* const substitutes[] = {"folder", "FIFO", "link to /dev/zero"};

void place_substitute(const std::string& kind, const fs::path& path) {
    fs::create_directories(path.parent_path());
    if (kind == "folder") {
        fs::create_directories(path / "inside");
    } else if (kind == "FIFO") {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
        fs::create_symlink("/dev/zero", path);
    }
}

// The Controller Pak natives on a small block of game memory.
class Pak {
public:
    explicit Pak(const fs::path& save_file) {
        zarnik::set_pak_save_path_source([save_file] { return save_file; });
        ozarur::copy_to_game(memory_.data(), name, "USER FILES TEST\0", 16);
    }
    ~Pak() { zarnik::set_pak_save_path_source(nullptr); }
    uint32_t open() { return call(zarnik::cpak_open_file, {0, record, 0}); }
    uint32_t allocate() {
        return call(zarnik::cpak_allocate_file, {record, 0x3031, 0x4E514C45, name, name + 0x10, 256, name + 0x20});
    }

private:
    static constexpr uint32_t record = 0x80001000, stack = 0x80002000, name = 0x80003000;
    uint32_t call(void (*native)(uint8_t*, ozarur::GameContext*), std::vector<uint32_t> args) {
        ozarur::GameContext context{};
        ozarur::set_gpr32(context, ozarur::reg::sp, stack);
        for (std::size_t i = 0; i < args.size(); i++) {
            if (i < 4) ozarur::set_gpr32(context, ozarur::reg::a0 + int(i), args[i]);
            else ozarur::game_word(memory_.data(), stack + 16 + 4 * uint32_t(i - 4)) = args[i];
        }
        native(memory_.data(), &context);
        return uint32_t(context.gpr[ozarur::reg::v0]);
    }
    std::vector<uint8_t> memory_ = std::vector<uint8_t>(0x10000);
};

// Save memory of 512 bytes over the save file "slot" for as long as it lives.
class SaveMemory {
public:
    SaveMemory() {
        ozarur::reset_runtime_state_for_tests();
        zarnik::set_save_type(zarnik::SaveType::eep4k);
        zarnik::init_saving(nullptr, "slot");
    }
    ~SaveMemory() {
        ozarur::request_exit();
        zarnik::join_saving_thread();
        ozarur::reset_runtime_state_for_tests();
        zarnik::set_save_type(zarnik::SaveType::none);
    }
};

class UserFilesTest : public testing_support::TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        old_cwd_ = fs::current_path();
        fs::create_directories(root_ / "exe");
        fs::current_path(root_ / "exe");
        zarnikui::programconfig::set_program_id(program_id);
        zarnik::reset_game_registry_for_tests();
        zarnik::GameEntry entry;
        entry.game_id = "vessik.test";
        entry.display_name = "Test";
        entry.rom_digest = 1;
        zarnik::register_game(entry);
    }
    void TearDown() override {
        fs::current_path(old_cwd_);
        zarnik::reset_game_registry_for_tests();
        TempDataFolder::TearDown();
    }
    fs::path old_cwd_;
};

TEST_F(UserFilesTest, EveryReaderTreatsAFolderFifoOrDeviceLinkAsUnreadable) {
    struct Reader {
        const char* name;
        std::function<fs::path()> path;  // where the reader looks
        std::function<bool(const fs::path&)> read;  // true when it answered "unreadable"
    };
    const Reader readers[] = {
        {"data store document", [&] { return data_store_path(data_store_players); },
         [](const fs::path&) { return data_store_get(data_store_players, "bindings").empty(); }},
        {"old settings file in the migration", [&] { return data_ / "bindings.json"; },
         [](const fs::path&) {
             data_store_load_and_migrate();
             return data_store_get(data_store_players, "bindings").empty();
         }},
        {"mod list", [&] { return data_ / "mods.json"; },
         [](const fs::path& path) {
             std::string mode;
             std::unordered_set<std::string> enabled;
             std::vector<std::string> order;
             return !zarnik::mods::read_mod_list_config(path, mode, enabled, order);
         }},
        {"loose mod's manifest", [&] { return data_ / "mods" / "loose" / "mod.json"; },
         [](const fs::path& path) {
             zarnik::mods::ModContext context;
             std::string param;
             return context.open_mod_from_path(path.parent_path(), param, {}, true) ==
                    zarnik::mods::ModOpenError::no_manifest;
         }},
        {"mod thumbnail", [&] { return data_ / "mods" / "pictured" / "thumb.png"; },
         [](const fs::path& path) {
             std::ofstream(path.parent_path() / "mod.json") << R"({"id": "pictured"})";
             zarnik::mods::ModContext context;
             std::string param;
             return context.open_mod_from_path(path.parent_path(), param, {}, true) ==
                        zarnik::mods::ModOpenError::good &&
                    context.get_mod_thumbnail("pictured").empty();
         }},
        {"Controller Pak file", [&] { return data_ / "saves" / "game.mpk"; },
         [](const fs::path& path) {
             // Moved aside, so that the pak can be made afresh.
             Pak pak(fs::path(path).replace_extension(".bin"));
             return pak.open() == zarnik::pak_ok && fs::is_regular_file(path);
         }},
        {"save file", [&] { return data_ / "saves" / "slot.bin"; },
         [](const fs::path&) {
             SaveMemory saves;
             return zarnik::save_buffer_copy() == std::vector<uint8_t>(512, 0);
         }},
        {"data-move marker", [&] { return root_ / "exe" / data_move_marker_name; },
         [&](const fs::path& path) {
             apply_pending_data_move();
             return !fs::exists(root_ / "xdg");
         }},
        {"ROM given by the user", [&] { return root_ / "game.z64"; },
         [](const fs::path& path) {
             return zarnik::import_rom(path, "vessik.test") == zarnik::RomImportResult::file_error;
         }},
        {"stored ROM", [&] { return data_ / "vessik.test.z64"; },
         [](const fs::path& path) {
             // Not valid, and not deleted as a mismatch either: it was never read.
             zarnik::check_stored_roms();
             std::error_code ec;
             return !zarnik::is_rom_valid("vessik.test") && fs::exists(fs::symlink_status(path, ec));
         }},
        {"controller mappings", [&] { return root_ / "exe" / "zarnikcontrollerdb.txt"; },
         [](const fs::path& path) { return !load_controller_mappings(path); }},
    };
    for (const char* kind : substitutes) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(reader.name) + " replaced by a " + kind);
            data_store_reset_for_tests();
            fs::path path = reader.path();
            place_substitute(kind, path);
            ::alarm(20);
            bool unreadable = false;
            EXPECT_NO_THROW(unreadable = reader.read(path));
            ::alarm(0);
            EXPECT_TRUE(unreadable);
            for (const fs::path& used : {data_, root_ / "game.z64", root_ / "exe" / data_move_marker_name,
                                         root_ / "exe" / "zarnikcontrollerdb.txt"}) {
                fs::remove_all(used);
            }
            fs::create_directories(data_);
        }
    }
}

// A data folder the program may not write (its rights, a read-only disk): each writer reports
// the failure in its usual way and the files already there keep their contents. Each case runs
// in a child without root's rights, since root writes anywhere.
TEST_F(UserFilesTest, EveryWriterInAReadOnlyDataFolderReportsAndKeepsTheOldFile) {
    std::vector<uint8_t> image(0x2000, 0x11);
    image[0] = 0x80, image[1] = 0x37, image[2] = 0x12, image[3] = 0x40;
    zarnik::GameEntry entry;
    entry.game_id = "vessik.rom";
    entry.display_name = "Test";
    entry.rom_digest = zarnik::rom_digest(image);
    zarnik::register_game(entry);
    fs::path rom = root_ / "game.z64";
    std::ofstream(rom, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());

    struct Writer {
        const char* name;
        std::function<fs::path()> prepare;  // as the owner: the file the writer would replace
        std::function<void(const fs::path&)> write;  // in the child: CHILD_CHECKs
    };
    const Writer writers[] = {
        {"stored ROM", [&] { return data_ / "vessik.rom.z64"; },
         [&](const fs::path& path) {
             std::error_code reason;
             CHILD_CHECK(zarnik::import_rom(rom, "vessik.rom", &reason) == zarnik::RomImportResult::store_failed);
             CHILD_CHECK(reason == std::errc::permission_denied);
             std::string text = rom_store_failed_text(rom, data_, reason);
             CHILD_CHECK(text.find(data_.string()) != std::string::npos);
             CHILD_CHECK(text.find("Permission denied") != std::string::npos);
             CHILD_CHECK(!fs::exists(path));
         }},
        {"data store document",
         [&] {
             testing_support::write_text(data_store_path(data_store_players), R"({"setup": 1})");
             return data_store_path(data_store_players);
         },
         [](const fs::path&) {
             CHILD_CHECK(data_store_set(data_store_players, "setup", "2"));
             CHILD_CHECK(!data_store_flush());
             CHILD_CHECK(data_store_get(data_store_players, "setup") == "2");  // kept for the next try
         }},
        {"Controller Pak file",
         [&] {
             Pak pak(data_ / "saves" / "game.bin");
             EXPECT_EQ(pak.open(), zarnik::pak_ok);
             return data_ / "saves" / "game.mpk";
         },
         [&](const fs::path&) {
             Pak pak(data_ / "saves" / "game.bin");
             CHILD_CHECK(pak.open() == zarnik::pak_ok);
             CHILD_CHECK(pak.allocate() == zarnik::pak_transfer_failed);
         }},
        {"save file",
         [&] {
             testing_support::write_text(data_ / "saves" / "slot.bin", std::string(512, 'S'));
             return data_ / "saves" / "slot.bin";
         },
         [](const fs::path&) {
             SaveMemory saves;
             CHILD_CHECK(zarnik::save_buffer_copy() == std::vector<uint8_t>(512, 'S'));
             CHILD_CHECK(!zarnik::save_write_file());
         }},
        {"saves folder", [&] { return data_ / "saves"; },
         [](const fs::path&) {
             SaveMemory saves;  // told, and the game goes on without saves
             CHILD_CHECK(zarnik::get_save_file_path().empty());
         }},
        {"mod list",
         [&] {
             testing_support::write_text(data_ / "mods.json", R"({"mod_order": ["a"]})");
             return data_ / "mods.json";
         },
         [](const fs::path& path) { CHILD_CHECK(!zarnik::mods::write_mod_list_config(path, "", {}, {"b"})); }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        fs::remove_all(data_);
        fs::create_directories(data_);
        data_store_reset_for_tests();
        fs::path path = writer.prepare();
        std::string before = testing_support::read_text(path);
        data_store_reset_for_tests();  // no writer thread while the child is made
        for (const auto& entry : fs::recursive_directory_iterator(data_)) {
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::remove);
        }
        fs::permissions(data_, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_EQ(testsupport::run_unprivileged([&] { writer.write(path); }), 0);
        fs::permissions(data_, fs::perms::owner_write, fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator(data_)) {
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
        }
        EXPECT_EQ(testing_support::read_text(path), before);
    }
}

} // namespace
} // namespace vessik
