// Disc images. ChdReadFrames reads every frame of a 64 MiB cdzl CHD in order (decompression, the
// regenerated sync and parity, the hunk cache); ChdReadFramesReference inflates the same hunk
// payloads with zlib and nothing else. Target: at most 3x the reference's time.
// DcImport imports a 64 MiB plain Dreamcast image into a pack; DcImportReference copies the same
// image with plain reads and writes. Target: at most 4x the reference's time.
#include <benchmark/benchmark.h>

#include "vessik/content/chd_image.hpp"
#include "vessik/content/dc_import.hpp"

#include "chd/chd_file.hpp"
#include "chd_writer.hpp"
#include "dc_fixtures.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace vessik;

fs::path scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("vessik_bench_disc_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

struct ChdFixture {
    fs::path path;
    uint32_t frames = 0;
    std::vector<uint8_t> bytes;
    std::vector<std::pair<uint64_t, uint64_t>> payloads; // offset, length of each compressed hunk

    ChdFixture() {
        frames = (64u << 20) / chd::cd_frame_size / 8 * 8;
        chd::testing::ChdSpec spec;
        spec.codec = "cdzl";
        spec.frames = chd::testing::mode1_frames(frames, 0, 7);
        spec.metadata = {{"CHT2", "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:" + std::to_string(frames) + " PREGAP:0 PGTYPE:MODE1"}};
        chd::testing::ChdBytes chd = chd::testing::write_chd(spec);
        std::vector<uint64_t> starts;
        for (uint64_t o : chd.hunk_offsets)
            if (o != 0) starts.push_back(o);
        starts.push_back(chd.map_offset);
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) payloads.emplace_back(starts[i], starts[i + 1] - starts[i]);
        bytes = std::move(chd.bytes);
        path = scratch() / "bench.chd";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

const ChdFixture& chd_fixture() {
    static const ChdFixture f;
    return f;
}

bool inflate_raw(const uint8_t* in, std::size_t size, uint8_t* out, std::size_t capacity, std::size_t& used) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    z.next_in = const_cast<uint8_t*>(in);
    z.avail_in = uInt(size);
    z.next_out = out;
    z.avail_out = uInt(capacity);
    const int result = inflate(&z, Z_FINISH);
    used = size - z.avail_in;
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

void ChdReadFrames(benchmark::State& state) {
    const ChdFixture& f = chd_fixture();
    std::vector<uint8_t> frame(chd::Image::frame_bytes);
    for (auto _ : state) {
        chd::Image image;
        if (!image.open(f.path)) state.SkipWithError("the image doesn't open");
        for (uint32_t i = 0; i < f.frames; ++i)
            if (!image.read_frame(i, frame.data())) state.SkipWithError("a frame doesn't read");
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.frames) * chd::Image::frame_bytes);
}
BENCHMARK(ChdReadFrames)->Unit(benchmark::kMillisecond);

// A cdzl hunk: an ECC bitmap byte, the base stream's length (2 bytes), the sectors' raw deflate
// stream, then the subcode's.
void ChdReadFramesReference(benchmark::State& state) {
    const ChdFixture& f = chd_fixture();
    std::vector<uint8_t> sectors(8 * chd::cd_sector_size), subcode(8 * 96);
    for (auto _ : state) {
        for (const auto& [offset, length] : f.payloads) {
            const uint8_t* p = &f.bytes[offset];
            const std::size_t base = std::size_t(p[1]) << 8 | p[2];
            std::size_t used = 0;
            if (!inflate_raw(p + 3, base, sectors.data(), sectors.size(), used) ||
                !inflate_raw(p + 3 + base, length - 3 - base, subcode.data(), subcode.size(), used))
                state.SkipWithError("a hunk doesn't inflate");
        }
        benchmark::DoNotOptimize(sectors.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.frames) * chd::Image::frame_bytes);
}
BENCHMARK(ChdReadFramesReference)->Unit(benchmark::kMillisecond);

struct DcFixture {
    fs::path image;
    uint64_t size = 0;
    DcFixture() {
        rompellix::dc::testing::DcDisc disc;
        disc.base = 0;
        disc.root = {{"1ST_READ.BIN", rompellix::dc::testing::synthetic_executable()},
                     {"TRACK1.LZS", std::vector<uint8_t>(100000, 1)},
                     {"SELTRK.LZS", std::vector<uint8_t>(50000, 2)},
                     {"DATA.BIN", std::vector<uint8_t>(64u << 20)}};
        for (std::size_t i = 0; i < disc.root["DATA.BIN"].size(); ++i) disc.root["DATA.BIN"][i] = uint8_t(i * 131 >> 7);
        image = rompellix::dc::testing::write_dc_form(scratch(), "iso", disc);
        size = fs::file_size(image);
    }
};

const DcFixture& dc_fixture() {
    static const DcFixture f;
    return f;
}

void DcImport(benchmark::State& state) {
    const DcFixture& f = dc_fixture();
    rompellix::dc::ImportControl control;
    control.check = &rompellix::dc::testing::synthetic_check();
    for (auto _ : state)
        if (rompellix::dc::import_disc(f.image, scratch() / "pellix_dc.pak", control) != rompellix::dc::import_done)
            state.SkipWithError("the import failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.size));
}
BENCHMARK(DcImport)->Unit(benchmark::kMillisecond);

void DcImportReference(benchmark::State& state) {
    const DcFixture& f = dc_fixture();
    std::vector<uint8_t> buffer(1 << 20);
    for (auto _ : state) {
        const int in = ::open(f.image.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open((scratch() / "copy.iso").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;)
            if (::write(out, buffer.data(), std::size_t(got)) != got) state.SkipWithError("the copy failed");
        ::fsync(out); // the import flushes its pack too
        ::close(out);
        ::close(in);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.size));
}
BENCHMARK(DcImportReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(scratch(), error);
    return 0;
}
