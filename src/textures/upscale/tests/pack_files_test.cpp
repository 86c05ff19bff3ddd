// Pack and mod manifests byte for byte; archives that unzip accepts; the reader's cases,
// including entries whose declared size the archive cannot back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "testsupport/scratch_folder.hpp"
#include "vessik/upscale/image.hpp"
#include "vessik/upscale/pack_files.hpp"

namespace vessik::upscale {
namespace {

namespace fs = std::filesystem;

TEST(ManifestTest, PackJsonByteForByte) {
    EXPECT_EQ(write_pack_json({}),
              "{\n"
              "    \"configuration\": { \"autoPath\": \"prism\", \"configurationVersion\": 3, \"hashVersion\": 5 },\n"
              "    \"textures\": [\n"
              "    ]\n"
              "}\n");
    std::vector<PackTexture> textures = {
        {"cars/PICKUP/TRK.dds", {0x1, 0xABCDEF0123456789ull}, "half"},
        {"none.dds", {}, "half"},
        {"a.b/c", {2}, "x\"y"},
        {"q\"u\\ote.png", {3}, ""},
    };
    EXPECT_EQ(write_pack_json(textures),
              "{\n"
              "    \"configuration\": { \"autoPath\": \"prism\", \"configurationVersion\": 3, \"hashVersion\": 5 },\n"
              "    \"textures\": [\n"
              "        { \"path\": \"cars/PICKUP/TRK\", \"hashes\": { \"prism\": \"0000000000000001\" }, \"shift\": \"half\" },\n"
              "        { \"path\": \"cars/PICKUP/TRK\", \"hashes\": { \"prism\": \"abcdef0123456789\" }, \"shift\": \"half\" },\n"
              "        { \"path\": \"a\", \"hashes\": { \"prism\": \"0000000000000002\" }, \"shift\": \"x\"y\" },\n"
              "        { \"path\": \"q\\\"u\\\\ote\", \"hashes\": { \"prism\": \"0000000000000003\" }, \"shift\": \"\" }\n"
              "    ]\n"
              "}\n");
}

TEST(ManifestTest, ModJsonByteForByte) {
    EXPECT_EQ(write_mod_json("vessik_custom_textures", "My \"HD\" pack", "a\\b"),
              "{\n"
              "    \"game_id\": \"vessik\",\n"
              "    \"id\": \"vessik_custom_textures\",\n"
              "    \"display_name\": \"My \\\"HD\\\" pack\",\n"
              "    \"description\": \"a\\\\b\",\n"
              "    \"short_description\": \"My \\\"HD\\\" pack\",\n"
              "    \"version\": \"1.0.0\",\n"
              "    \"authors\": [\"You\"],\n"
              "    \"minimum_zarnik_version\": \"0.0.0\"\n"
              "}\n");
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ZipTest, WrittenArchivesPassUnzipAndReadBack) {
    testsupport::ScratchFolder folder{"vessik_upscale"};
    const fs::path path = folder / "pack.prz";
    std::vector<uint8_t> big(300000);
    for (size_t i = 0; i < big.size(); i++) {
        big[i] = uint8_t(i * i >> 7);
    }
    ZipWriter writer = zip_writer_open(path);
    ASSERT_TRUE(zip_writer_add(writer, "prism.json", bytesOf("{}")));
    ASSERT_TRUE(zip_writer_add(writer, "cars/Pickup.dds", big));
    ASSERT_TRUE(zip_writer_add(writer, "empty.txt", {}));
    ASSERT_TRUE(zip_writer_finish(writer));
    EXPECT_FALSE(zip_writer_add(writer, "late", {1}));
    EXPECT_FALSE(zip_writer_finish(writer));
    zip_writer_close(writer);
    EXPECT_FALSE(fs::exists(folder / "pack.prz.part"));
    EXPECT_FALSE(fs::exists(folder / "pack.prz.part.d"));
    EXPECT_EQ(std::system(("unzip -tq '" + path.string() + "' >/dev/null").c_str()), 0);

    auto reader = ZipReader::open(path);
    ASSERT_TRUE(reader->is_open());
    EXPECT_EQ(reader->list(), (std::vector<std::string>{"prism.json", "cars/Pickup.dds", "empty.txt"}));
    std::vector<uint8_t> out;
    ASSERT_TRUE(reader->read("CARS/pickup.DDS", out)); // letter case ignored
    EXPECT_EQ(out, big);
    ASSERT_TRUE(reader->read("empty.txt", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(reader->read("Pickup.dds", out)); // the full path must match
}

TEST(ZipTest, AFailedWriterLeavesNothing) {
    testsupport::ScratchFolder folder{"vessik_upscale"};
    ZipWriter writer = zip_writer_open(folder / "a.zip");
    EXPECT_FALSE(zip_writer_add(writer, "", {1}));
    EXPECT_FALSE(zip_writer_add(writer, "b", {1}));
    EXPECT_FALSE(zip_writer_finish(writer));
    zip_writer_close(writer);
    EXPECT_TRUE(fs::is_empty(folder.path()));

    ZipWriter unfinished = zip_writer_open(folder / "c.zip");
    EXPECT_TRUE(zip_writer_add(unfinished, "b", {1}));
    zip_writer_close(unfinished);
    EXPECT_TRUE(fs::is_empty(folder.path()));

    ZipWriter nowhere = zip_writer_open(folder / "missing" / "d.zip");
    EXPECT_FALSE(zip_writer_add(nowhere, "b", {1}) && zip_writer_finish(nowhere));
    zip_writer_close(nowhere);
    EXPECT_FALSE(fs::exists(folder / "missing" / "d.zip"));
}

// Sets the uncompressed size of every header (local and central) to `size`.
void claimSize(std::vector<uint8_t>& zip, uint32_t size) {
    for (size_t i = 0; i + 46 <= zip.size(); i++) {
        size_t at = 0;
        if (std::memcmp(&zip[i], "PK\x03\x04", 4) == 0) {
            at = i + 22;
        } else if (std::memcmp(&zip[i], "PK\x01\x02", 4) == 0) {
            at = i + 24;
        } else {
            continue;
        }
        for (int b = 0; b < 4; b++) {
            zip[at + b] = uint8_t(size >> (8 * b));
        }
    }
}

TEST(ZipTest, ReaderCases) {
    testsupport::ScratchFolder folder{"vessik_upscale"};
    const fs::path path = folder / "a.zip";
    ZipWriter writer = zip_writer_open(path);
    const std::string longName = std::string(600, 'n');
    ASSERT_TRUE(zip_writer_add(writer, "dir/", {}));
    ASSERT_TRUE(zip_writer_add(writer, "dir/one.png", bytesOf("1")));
    ASSERT_TRUE(zip_writer_add(writer, longName, bytesOf("22")));
    ASSERT_TRUE(zip_writer_finish(writer));
    auto reader = ZipReader::open(path);
    EXPECT_EQ(reader->list(), (std::vector<std::string>{"dir/one.png", longName.substr(0, 511)}));

    // An entry claiming more than its compressed bytes can hold reads as absent.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    claimSize(bytes, 0x7FFFFFFF);
    write_file(folder / "liar.zip", bytes);
    auto liar = ZipReader::open(folder / "liar.zip");
    std::vector<uint8_t> out = {9};
    EXPECT_FALSE(liar->read("dir/one.png", out));
    EXPECT_EQ(out, std::vector<uint8_t>{9});

    for (const fs::path& bad : {folder / "absent.zip", folder.path(), fs::path("/dev/zero")}) {
        SCOPED_TRACE(bad.string());
        auto none = ZipReader::open(bad);
        EXPECT_FALSE(none->is_open());
        EXPECT_TRUE(none->list().empty());
        EXPECT_FALSE(none->read("dir/one.png", out));
    }
    write_file(folder / "junk.zip", bytesOf("not an archive"));
    EXPECT_FALSE(ZipReader::open(folder / "junk.zip")->is_open());
}

} // namespace
} // namespace vessik::upscale
