#include "vessik/content/dc_import.hpp"
#include "vessik/content/dc_pack.hpp"

#include "dc_fixtures.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

namespace vessik::rompellix::dc {
namespace {

using content::testing::bytes_of;
using testing::DcDisc;

std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DcImportTest : public content::testing::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        control.check = &testing::synthetic_check();
    }
    uint32_t import(const std::filesystem::path& picked) { return import_disc(picked, dir_ / "data" / "pellix_dc.pak", control); }
    std::filesystem::path pack() const { return dir_ / "data" / "pellix_dc.pak"; }
    std::filesystem::path temporary() const { return dir_ / "data" / "pellix_dc.pak.tmp"; }

    ImportControl control;
    std::vector<uint8_t> exe = testing::synthetic_executable();
    DcDisc disc = testing::sample_dc_disc(testing::scramble_executable(exe));
};

TEST_F(DcImportTest, EveryFormOfTheDiscGivesTheSamePack) {
    std::vector<uint8_t> first;
    for (std::string form : {"gdi", "cue", "chd", "iso"}) {
        SCOPED_TRACE(form);
        std::vector<std::pair<uint64_t, uint64_t>> progress;
        control.progress = [&](uint64_t copied, uint64_t total) { progress.emplace_back(copied, total); };
        ASSERT_EQ(import(testing::write_dc_form(dir_, form, disc)), import_done);
        EXPECT_FALSE(std::filesystem::exists(temporary()));
        std::vector<uint8_t> bytes = file_bytes(pack());
        // The text is the picked path: all four are as long, and differ only in the extension.
        const std::string text = (dir_ / ("disc." + form)).string();
        ASSERT_EQ(std::string(bytes.begin() + 20, bytes.begin() + 20 + std::ptrdiff_t(text.size())), text);
        std::fill_n(bytes.begin() + 20 + std::ptrdiff_t(text.size()) - 3, 3, 0);
        if (first.empty()) first = bytes;
        else EXPECT_TRUE(bytes == first);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back().first, progress.back().second);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }

    auto files = load_pack(pack());
    ASSERT_TRUE(files);
    std::vector<std::string> names;
    for (const auto& [name, entry] : files->entries) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"1ST_READ.BIN", "MONO.STR", "MUSIC.STR", "README.TXT", "SELTRK.LZS", "SHORT.STR", "TRACK1.LZS"}));
    // The first file's data follows the table directly.
    uint64_t table = 0;
    for (const std::string& name : names) table += 1 + name.size() + 20;
    EXPECT_EQ(files->entries.at("1ST_READ.BIN").offset, 20 + files->text.size() + table);
    std::vector<uint8_t> out;
    ASSERT_TRUE(files->read("1st_read.bin", out));
    EXPECT_TRUE(out == exe); // stored descrambled
    EXPECT_EQ(files->entries.at("MUSIC.STR").flags, 1u);
    EXPECT_EQ(files->entries.at("MUSIC.STR").size, 2048u + 8200 * 3);
    EXPECT_FALSE(files->read("MUSIC.STR", out)); // converted: not a plain read
    for (const char* plain : {"MONO.STR", "SHORT.STR", "README.TXT"}) {
        ASSERT_TRUE(files->read(plain, out)) << plain;
        EXPECT_TRUE(out == disc.root.at(plain)) << plain;
    }

    // The stored stream decodes close to the disc's samples, block by block and channel by channel.
    std::lock_guard lock(files->mutex);
    const PackEntry music = files->entries.at("MUSIC.STR");
    ASSERT_TRUE(files->read_at(music.offset, music.size, out));
    const std::vector<uint8_t>& wave = disc.root.at("MUSIC.STR");
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2048, wave.begin()));
    int16_t decoded[adpcm_samples];
    for (std::size_t half = 0; half < 6; ++half) {
        decode_adpcm_block(&out[2048 + half * adpcm_block_bytes], int(adpcm_samples), decoded);
        for (std::size_t i = 0; i < adpcm_samples; i += 97) {
            const uint8_t* p = &wave[2048 + half * 16384 + 2 * i];
            ASSERT_NEAR(decoded[i], int16_t(uint16_t(p[0] | p[1] << 8)), 400) << half << " " << i;
        }
    }
}

TEST_F(DcImportTest, FailuresGiveTheirCodesAndLeaveTheOldPack) {
    std::filesystem::create_directories(dir_ / "data");
    save("data/pellix_dc.pak", bytes_of("old pack"));
    DcDisc other_build = disc;
    other_build.root["1ST_READ.BIN"] = testing::synthetic_executable(4000);
    other_build.root["1ST_READ.BIN"][0x300] ^= 1;
    DcDisc not_pellix = disc;
    not_pellix.root.erase("SELTRK.LZS");
    struct Case {
        const char* name;
        std::function<std::filesystem::path()> make;
        uint32_t code;
    };
    const std::vector<Case> cases = {
        {"missing image", [&] { return dir_ / "gone.gdi"; }, import_unreadable},
        {"folder as image", [&] { std::filesystem::create_directories(dir_ / "folder.iso"); return dir_ / "folder.iso"; }, import_unreadable},
        {"chd that doesn't open", [&] { return save("bad.chd", bytes_of("MComprHD")); }, import_not_pellix},
        {"another disc", [&] { return testing::write_dc_form(dir_, "iso", not_pellix); }, import_not_pellix},
        {"no extension", [&] { return save("image", std::vector<uint8_t>(70000, 0)); }, import_not_pellix},
        {"gdi track file missing", [&] { return save("x.gdi", bytes_of("1\n3 45000 4 2352 none.bin 0\n")); }, import_not_pellix},
        {"malformed gdi number", [&] { testing::write_dc_form(dir_, "gdi", disc); return save("m.gdi", bytes_of("1\n3 x45000 4 2352 track03.bin 0\n")); },
         import_unreadable},
        {"another build", [&] { return testing::write_dc_form(dir_, "cue", other_build); }, import_wrong_version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(import(c.make()), c.code);
        EXPECT_EQ(file_bytes(pack()), bytes_of("old pack"));
        EXPECT_FALSE(std::filesystem::exists(temporary()));
    }
    // Without the program's table every disc is the wrong version.
    control.check = expected_build();
    EXPECT_EQ(import(testing::write_dc_form(dir_, "gdi", disc)), import_wrong_version);

    // A stored file whose sectors can't be read, found while writing; then a temporary file that
    // can't be made.
    control.check = &testing::synthetic_check();
    DcDisc cut = disc;
    cut.past_end = "README.TXT";
    EXPECT_EQ(import(testing::write_dc_form(dir_, "iso", cut)), import_unreadable);
    EXPECT_FALSE(std::filesystem::exists(temporary()));
    std::filesystem::create_directories(temporary());
    EXPECT_EQ(import(testing::write_dc_form(dir_, "iso", disc)), import_write_failed);
    std::filesystem::remove(temporary());
    EXPECT_EQ(file_bytes(pack()), bytes_of("old pack"));
}

TEST_F(DcImportTest, ACancelStopsBetweenFilesAndAStaleTemporaryIsReused) {
    const auto picked = testing::write_dc_form(dir_, "iso", disc);
    std::filesystem::create_directories(dir_ / "data");
    save("data/pellix_dc.pak", bytes_of("old pack"));
    save("data/pellix_dc.pak.tmp", std::vector<uint8_t>(300000, 0xEE));
    std::atomic<bool> cancel = false;
    control.cancel = &cancel;
    int reports = 0;
    control.progress = [&](uint64_t, uint64_t) {
        if (++reports == 3) cancel = true;
    };
    EXPECT_EQ(import(picked), import_cancelled);
    EXPECT_EQ(reports, 3);
    EXPECT_FALSE(std::filesystem::exists(temporary()));
    EXPECT_EQ(file_bytes(pack()), bytes_of("old pack"));

    save("data/pellix_dc.pak.tmp", std::vector<uint8_t>(300000, 0xEE));
    cancel = false;
    ASSERT_EQ(import(picked), import_done);
    auto files = load_pack(pack());
    ASSERT_TRUE(files);
    const PackEntry last = files->entries.at("TRACK1.LZS");
    EXPECT_EQ(std::filesystem::file_size(pack()), last.offset + last.size); // emptied, not overwritten in place
}

TEST(DcExecutable, DescramblingUndoesTheBootRomsOrder) {
    std::vector<uint8_t> forty(40);
    for (std::size_t i = 0; i < forty.size(); ++i) forty[i] = uint8_t(i);
    EXPECT_EQ(descramble_executable(forty), forty); // one slice: nothing moves
    for (std::size_t size : {std::size_t(70000), std::size_t(2u << 20) + 4096 + 100}) {
        const std::vector<uint8_t> plain = testing::synthetic_executable(size);
        const std::vector<uint8_t> scrambled = testing::scramble_executable(plain);
        EXPECT_NE(scrambled, plain);
        EXPECT_EQ(descramble_executable(scrambled), plain) << size;
    }
    const std::vector<uint8_t> good = testing::synthetic_executable(3000);
    const ExecutableCheck* check = &testing::synthetic_check();
    EXPECT_TRUE(is_expected_executable(good, check));
    EXPECT_FALSE(is_expected_executable(good, nullptr));
    std::vector<uint8_t> name_unterminated = good, address_low = good, short_file(good.begin(), good.begin() + 1000);
    name_unterminated[0x400 + 10] = 'X';
    address_low[0x103] = 0x8B;
    EXPECT_FALSE(is_expected_executable(name_unterminated, check));
    EXPECT_FALSE(is_expected_executable(address_low, check));
    EXPECT_FALSE(is_expected_executable(short_file, check));
}

class DcPackTest : public content::testing::ScratchTest {
protected:
    struct Entry {
        std::string name;
        uint64_t offset, size;
        uint32_t flags;
    };
    std::filesystem::path write_pack(uint32_t version, uint32_t count, const std::string& text, const std::vector<Entry>& entries,
                                     const std::vector<uint8_t>& data) {
        std::vector<uint8_t> b = bytes_of("QX9DCPAK");
        auto put = [&](uint64_t v, int n) {
            for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
        };
        put(version, 4);
        put(count, 4);
        put(text.size(), 4);
        b.insert(b.end(), text.begin(), text.end());
        for (const Entry& e : entries) {
            b.push_back(uint8_t(e.name.size()));
            b.insert(b.end(), e.name.begin(), e.name.end());
            put(e.offset, 8);
            put(e.size, 8);
            put(e.flags, 4);
        }
        b.insert(b.end(), data.begin(), data.end());
        return save("p.pak", b);
    }
};

TEST_F(DcPackTest, HeadersAreCheckedAndEntriesReadByName) {
    // "A.LZS" decodes to "abcabcabc": literals a, b, c, then a reference 3 back of length 6.
    const std::vector<uint8_t> lzs = {0x07, 'a', 'b', 'c', 0x04, 0x03, 0x00, 0x00};
    const uint64_t data_at = 20 + 3 + 4 * (1 + 5 + 20);
    const std::vector<Entry> entries = {{"A.LZS", data_at, lzs.size(), 0},
                                        {"B.BIN", 0, 1, 0},
                                        {"B.BIN", data_at + 2, 2, 0}, // the later entry wins
                                        {"C.BIN", data_at, uint64_t(1) << 40, 0}};
    struct Case {
        const char* name;
        uint32_t version, count;
        std::string text;
        bool ok;
    };
    const std::vector<Case> cases = {{"good", 1, 4, "abc", true},
                                     {"text of 4096", 1, 0, std::string(4096, 't'), true},
                                     {"text of 4097", 1, 0, std::string(4097, 't'), false},
                                     {"version 2", 2, 4, "abc", false},
                                     {"more entries than stored", 1, 5, "abc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_pack(write_pack(c.version, c.count, c.text, c.count ? entries : std::vector<Entry>{}, lzs)) != nullptr, c.ok);
    }
    auto bad_magic = bytes_of("QX9DCPAX");
    bad_magic.resize(40, 0);
    EXPECT_FALSE(load_pack(save("x.pak", bad_magic)));
    EXPECT_FALSE(load_pack(dir_ / "gone.pak"));

    auto pack = load_pack(write_pack(1, 4, "abc", entries, lzs));
    ASSERT_TRUE(pack);
    std::vector<uint8_t> out;
    EXPECT_FALSE(pack->read("c.bin", out)); // past the pack's end: refused before it is sized
    ASSERT_TRUE(pack->read("b.bin", out));
    EXPECT_EQ(out, (std::vector<uint8_t>{'b', 'c'}));
    ASSERT_TRUE(pack->read_lzs("a.lzs", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcabcabc");
    ASSERT_TRUE(pack->read_lzs("B.BIN", out));
    EXPECT_EQ(out.size(), 2u);
    EXPECT_FALSE(pack->read_lzs("D.LZS", out));
}

TEST(DcAdpcm, TheEncoderStartsFromTheFirstStepAndTheDecoderFollowsIt) {
    struct Case {
        int16_t s0, s1;
        uint8_t index;
    };
    for (const Case& c : {Case{100, 100, 0}, Case{0, 8, 1}, Case{-20000, 20000, 88}}) {
        std::vector<int16_t> s(adpcm_samples, c.s1);
        s[0] = c.s0;
        const auto block = encode_adpcm_block(s.data());
        EXPECT_EQ(int16_t(block[0] | block[1] << 8), c.s0);
        EXPECT_EQ(block[2], c.index) << c.s1 - c.s0;
        EXPECT_EQ(block[3], 0);
    }
    std::vector<int16_t> zero(adpcm_samples, 0), out(adpcm_samples, 1);
    const auto silent = encode_adpcm_block(zero.data());
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](uint8_t b) { return b == 0; }));
    decode_adpcm_block(silent.data(), int(adpcm_samples), out.data());
    EXPECT_EQ(out, zero);

    // A sweep with a loud jump: the decoder's samples stay near the input, and clamp at the top.
    std::vector<int16_t> sweep(adpcm_samples);
    for (std::size_t i = 0; i < sweep.size(); ++i)
        sweep[i] = i > 6000 ? 32767 : int16_t(12000 * std::sin(double(i * i) / 200000.0));
    const auto block = encode_adpcm_block(sweep.data());
    decode_adpcm_block(block.data(), int(adpcm_samples), out.data());
    for (std::size_t i = 0; i < 6000; ++i) ASSERT_NEAR(out[i], sweep[i], 1500) << i;
    EXPECT_EQ(out.back(), 32767);
    std::vector<int16_t> few(3, 5);
    decode_adpcm_block(block.data(), 0, few.data());
    EXPECT_EQ(few, (std::vector<int16_t>(3, 5)));
}

} // namespace
} // namespace vessik::rompellix::dc
