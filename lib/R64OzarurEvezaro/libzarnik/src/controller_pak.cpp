#include "zarnik/controller_pak.hpp"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "ozarur/game_memory.hpp"
#include "zarnik/safe_file.hpp"
#include "zarnik/save_memory.hpp"

namespace zarnik {

namespace fs = std::filesystem;
using ozarur::GameContext;
using ozarur::game_byte;
using ozarur::game_word;
namespace reg = ozarur::reg;

namespace {

struct PakState {
    std::mutex lock;  // guards everything below
    PakImage image{};
    fs::path path;
    std::function<fs::path()> save_path_source;
    PakRandom random;
};

// Made before main runs, with the rest of the pak code's static state.
PakState pak;

uint32_t random_word() {
    if (pak.random) {
        return pak.random();
    }
    static std::random_device device;
    return device();
}

uint32_t arg(const GameContext* context, int r) { return uint32_t(context->gpr[r]); }
uint32_t stack_arg(uint8_t* rdram, const GameContext* context, uint32_t offset) {
    return game_word(rdram, uint32_t(context->gpr[reg::sp]) + offset);
}
void result(GameContext* context, uint32_t code) { ozarur::set_result(*context, code); }

bool channel_missing(uint8_t* rdram, uint32_t record) { return game_word(rdram, record + pak_record::channel) != 0; }

// The whole image through the temporary twin; the previous file becomes the backup.
bool write_image() {
    bool ok = false;
    {
        std::ofstream out = open_output_file_with_backup(pak.path);
        if (out.is_open()) {
            out.write(reinterpret_cast<const char*>(pak.image.data()), pak.image.size());
            out.close();
            ok = !out.fail();
        }
    }
    if (ok) {
        ok = finalize_output_file_with_backup(pak.path, backup_of_size(pak_image_size));
    }
    if (!ok) {
        std::fprintf(stderr, "[Controller Pak] Failed to write %s\n", pak.path.c_str());
    }
    return ok;
}

// Writes a changed image; when that fails the change is undone and the game is told, so that
// what it believes is saved matches the file.
uint32_t commit(const PakImage& before) {
    if (write_image()) {
        return pak_ok;
    }
    pak.image = before;
    return pak_transfer_failed;
}

void read_game_bytes(uint8_t* rdram, uint32_t address, uint8_t* out, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) out[i] = game_byte(rdram, address + i);
}

int lookup_note(uint8_t* rdram, uint32_t company, uint32_t game_code, uint32_t name_address, uint32_t ext_address) {
    uint8_t name[16], ext[4];
    read_game_bytes(rdram, name_address, name, 16);
    read_game_bytes(rdram, ext_address, ext, 4);
    for (uint32_t note = 0; note < pak_note_count; note++) {
        uint32_t o = pak_note_offset(note);
        if (pak_note_company(pak.image, note) == uint16_t(company) && pak_note_game_code(pak.image, note) == game_code &&
            std::memcmp(&pak.image[o + 16], name, 16) == 0 && std::memcmp(&pak.image[o + 12], ext, 4) == 0) {
            return int(note);
        }
    }
    return -1;
}

void fill_record(uint8_t* rdram, uint32_t record) {
    ozarur::copy_to_game(rdram, record + pak_record::id_block, &pak.image[pak_id_block_offsets[0]], 32);
    ozarur::copy_to_game(rdram, record + pak_record::label, &pak.image[pak_label_offset], 32);
    game_word(rdram, record + pak_record::version) = pak.image[pak_id_block_offsets[0] + 27];
    game_word(rdram, record + pak_record::dir_size) = pak_note_count;
    game_word(rdram, record + pak_record::inode_table) = pak_table_offset / 32;
    game_word(rdram, record + pak_record::minode_table) = pak_table_copy_offset / 32;
    game_word(rdram, record + pak_record::dir_table) = pak_directory_offset / 32;
    game_word(rdram, record + pak_record::inode_start_page) = pak_first_data_page;
    game_byte(rdram, record + pak_record::banks) = 1;
    game_byte(rdram, record + pak_record::activebank) = 0;
    game_word(rdram, record + pak_record::status) = 1;
}

} // namespace

void set_pak_save_path_source(std::function<fs::path()> source) {
    std::lock_guard lock(pak.lock);
    pak.save_path_source = std::move(source);
}

fs::path pak_file_path() {
    std::lock_guard lock(pak.lock);
    return pak.path;
}

void set_pak_random_source(PakRandom random) {
    std::lock_guard lock(pak.lock);
    pak.random = std::move(random);
}

PakImage pak_image_snapshot() {
    std::lock_guard lock(pak.lock);
    return pak.image;
}

void cpak_open_file(uint8_t* rdram, GameContext* context) {
    uint32_t record = arg(context, reg::a1);
    uint32_t channel = arg(context, reg::a2);
    game_word(rdram, record + pak_record::status) = 0;
    game_word(rdram, record + pak_record::queue) = arg(context, reg::a0);
    game_word(rdram, record + pak_record::channel) = channel;
    if (channel != 0) {
        return result(context, pak_device);
    }
    std::lock_guard lock(pak.lock);
    fs::path save = pak.save_path_source ? pak.save_path_source() : get_save_file_path();
    if (save.empty()) {
        return result(context, pak_no_pack);
    }
    pak.path = save.replace_extension(".mpk");
    FixedFileRead file = read_fixed_size_file(pak.path, pak_image_size, "Controller Pak file");
    std::copy(file.bytes.begin(), file.bytes.end(), pak.image.begin());
    if (file.source == FixedFileSource::none) {
        std::printf("[Controller Pak] Creating %s\n", pak.path.c_str());
        std::fflush(stdout);
        std::error_code ec;
        fs::create_directories(pak.path.parent_path(), ec);
    }
    // A file that was missing or damaged is written whole even when the repair changed nothing.
    bool rewrite = file.source != FixedFileSource::file;
    bool changed = pak_check_page_chains(pak.image, random_word);
    if ((rewrite || changed) && !write_image()) {
        return result(context, pak_transfer_failed);
    }
    fill_record(rdram, record);
    result(context, pak_ok);
}

void cpak_repair(uint8_t* rdram, GameContext* context) {
    uint32_t record = arg(context, reg::a0);
    if (channel_missing(rdram, record)) {
        return result(context, pak_no_pack);
    }
    std::lock_guard lock(pak.lock);
    PakImage before = pak.image;
    if (pak_check_page_chains(pak.image, random_word)) {
        return result(context, commit(before));
    }
    result(context, pak_ok);
}

void cpak_free_bytes(uint8_t* rdram, GameContext* context) {
    uint32_t record = arg(context, reg::a0);
    if (channel_missing(rdram, record)) {
        return result(context, pak_no_pack);
    }
    std::lock_guard lock(pak.lock);
    game_word(rdram, arg(context, reg::a1)) = pak_free_pages(pak.image) * pak_page_size;
    result(context, pak_ok);
}

void cpak_find_file(uint8_t* rdram, GameContext* context) {
    if (channel_missing(rdram, arg(context, reg::a0))) {
        return result(context, pak_no_pack);
    }
    std::lock_guard lock(pak.lock);
    int note = lookup_note(rdram, arg(context, reg::a1), arg(context, reg::a2), arg(context, reg::a3),
                           stack_arg(rdram, context, 16));
    game_word(rdram, stack_arg(rdram, context, 20)) = uint32_t(note);
    result(context, note < 0 ? pak_invalid : pak_ok);
}

void cpak_allocate_file(uint8_t* rdram, GameContext* context) {
    if (channel_missing(rdram, arg(context, reg::a0))) {
        return result(context, pak_no_pack);
    }
    uint32_t company = arg(context, reg::a1);
    uint32_t game_code = arg(context, reg::a2);
    uint32_t name_address = arg(context, reg::a3);
    uint32_t ext_address = stack_arg(rdram, context, 16);
    int32_t length = int32_t(stack_arg(rdram, context, 20));
    uint32_t out = stack_arg(rdram, context, 24);
    if (uint16_t(company) == 0 || game_code == 0 || length <= 0) {
        return result(context, pak_invalid);
    }
    std::lock_guard lock(pak.lock);
    if (int existing = lookup_note(rdram, company, game_code, name_address, ext_address); existing >= 0) {
        game_word(rdram, out) = uint32_t(existing);
        return result(context, pak_exists);
    }
    int slot = -1;
    for (uint32_t note = 0; note < pak_note_count && slot < 0; note++) {
        if (!pak_note_in_use(pak.image, note)) slot = int(note);
    }
    if (slot < 0) {
        return result(context, pak_dir_full);
    }
    uint32_t needed = (uint32_t(length) + pak_page_size - 1) / pak_page_size;
    std::vector<uint32_t> pages;
    for (uint32_t page = pak_first_data_page; page < pak_page_count && pages.size() < needed; page++) {
        if (pak_entry(pak.image, page) == pak_entry_free) pages.push_back(page);
    }
    if (pages.size() < needed) {
        return result(context, pak_data_full);
    }
    PakImage before = pak.image;
    for (std::size_t i = 0; i < pages.size(); i++) {
        set_pak_entry(pak.image, pages[i], i + 1 < pages.size() ? uint16_t(pages[i + 1]) : pak_entry_last);
    }
    pak_seal_page_table(pak.image);
    uint32_t o = pak_note_offset(uint32_t(slot));
    std::memset(&pak.image[o], 0, pak_note_size);
    for (int b = 0; b < 4; b++) pak.image[o + b] = uint8_t(game_code >> (24 - 8 * b));
    pak.image[o + 4] = uint8_t(company >> 8);
    pak.image[o + 5] = uint8_t(company);
    pak.image[o + 6] = uint8_t(pages[0] >> 8);
    pak.image[o + 7] = uint8_t(pages[0]);
    pak.image[o + 8] = 2;
    read_game_bytes(rdram, ext_address, &pak.image[o + 12], 4);
    read_game_bytes(rdram, name_address, &pak.image[o + 16], 16);
    uint32_t code = commit(before);
    if (code == pak_ok) {
        game_word(rdram, out) = uint32_t(slot);
    }
    result(context, code);
}

void cpak_delete_file(uint8_t* rdram, GameContext* context) {
    if (channel_missing(rdram, arg(context, reg::a0))) {
        return result(context, pak_no_pack);
    }
    uint32_t company = arg(context, reg::a1);
    uint32_t game_code = arg(context, reg::a2);
    if (uint16_t(company) == 0 || game_code == 0) {
        return result(context, pak_invalid);
    }
    std::lock_guard lock(pak.lock);
    int note = lookup_note(rdram, company, game_code, arg(context, reg::a3), stack_arg(rdram, context, 16));
    if (note < 0) {
        return result(context, pak_invalid);
    }
    PakImage before = pak.image;
    std::vector<uint8_t> pages;
    if (pak_follow_chain(pak.image, uint32_t(note), {}, pages)) {
        for (uint8_t page : pages) set_pak_entry(pak.image, page, pak_entry_free);
        pak_seal_page_table(pak.image);
    }
    std::memset(&pak.image[pak_note_offset(uint32_t(note))], 0, pak_note_size);
    result(context, commit(before));
}

void cpak_check_file(uint8_t* rdram, GameContext* context) {
    if (channel_missing(rdram, arg(context, reg::a0))) {
        return result(context, pak_no_pack);
    }
    // Unsigned, so that a negative file number cannot reach before the directory.
    uint32_t note = arg(context, reg::a1);
    uint32_t state = arg(context, reg::a2);
    std::lock_guard lock(pak.lock);
    if (note >= pak_note_count || !pak_note_in_use(pak.image, note)) {
        return result(context, pak_invalid);
    }
    std::vector<uint8_t> pages;
    if (!pak_follow_chain(pak.image, note, {}, pages)) {
        return result(context, pak_inconsistent);
    }
    uint32_t o = pak_note_offset(note);
    game_word(rdram, state + 0x00) = uint32_t(pages.size()) * pak_page_size;
    game_word(rdram, state + 0x04) = pak_note_game_code(pak.image, note);
    ozarur::game_half(rdram, state + 0x08) = pak_note_company(pak.image, note);
    ozarur::copy_to_game(rdram, state + 0x0A, &pak.image[o + 12], 4);
    ozarur::copy_to_game(rdram, state + 0x0E, &pak.image[o + 16], 16);
    result(context, pak_ok);
}

void cpak_manager_request(uint8_t* rdram, GameContext* context) {
    if (channel_missing(rdram, arg(context, reg::a0))) {
        return result(context, pak_no_pack);
    }
    uint32_t note = arg(context, reg::a1);
    bool write = uint8_t(arg(context, reg::a2)) != 0;
    int32_t offset = int32_t(arg(context, reg::a3));
    int32_t length = int32_t(stack_arg(rdram, context, 16));
    uint32_t buffer = stack_arg(rdram, context, 20);
    if (note >= pak_note_count || length <= 0 || offset < 0 || length % 32 != 0 || offset % 32 != 0) {
        return result(context, pak_invalid);
    }
    std::lock_guard lock(pak.lock);
    if (!pak_note_in_use(pak.image, note)) {
        return result(context, pak_invalid);
    }
    std::vector<uint8_t> pages;
    if (!pak_follow_chain(pak.image, note, {}, pages)) {
        return result(context, pak_inconsistent);
    }
    if (uint64_t(pages.size()) * pak_page_size < uint64_t(offset) + uint64_t(length)) {
        return result(context, pak_invalid);
    }
    PakImage before = pak.image;
    for (uint32_t k = 0; k < uint32_t(length); k++) {
        uint32_t p = uint32_t(offset) + k;
        uint8_t& byte = pak.image[pages[p / pak_page_size] * pak_page_size + p % pak_page_size];
        if (write) {
            byte = game_byte(rdram, buffer + k);
        } else {
            game_byte(rdram, buffer + k) = byte;
        }
    }
    result(context, write ? commit(before) : pak_ok);
}

} // namespace zarnik
