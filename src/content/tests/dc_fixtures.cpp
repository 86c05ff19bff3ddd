#include "dc_fixtures.hpp"

#include "chd/chd_file.hpp"
#include "chd_writer.hpp"

#include <cmath>
#include <cstring>
#include <fstream>

namespace vessik::rompellix::dc::testing {
namespace {

using content::testing::bytes_of;
using content::testing::Iso;

void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

void save(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Frames of 2448 bytes (the CHD writer's unit) from 2352-byte sectors.
std::vector<uint8_t> chd_frames(const std::vector<uint8_t>& sectors) {
    std::vector<uint8_t> out;
    for (std::size_t s = 0; s < sectors.size() / 2352; ++s) {
        out.insert(out.end(), sectors.begin() + std::ptrdiff_t(s * 2352), sectors.begin() + std::ptrdiff_t((s + 1) * 2352));
        out.resize(out.size() + chd::cd_frame_size - 2352, 0);
    }
    return out;
}

// Sectors padded to whole CHD hunks of 4 frames, as track lengths are stored.
std::vector<uint8_t> padded(std::vector<uint8_t> sectors, std::size_t sector_size) {
    sectors.resize((sectors.size() / sector_size + 3) / 4 * 4 * sector_size, 0);
    return sectors;
}

} // namespace

const ExecutableCheck& synthetic_check() {
    static const ExecutableCheck check = {1000,
                                          {{{0x100, "TRACK1.LZS"}, {0x104, "SELTRK.LZS"}, {0x108, "CAR01.PVR"}}},
                                          0x300,
                                          {0xDC, 0x05, 0x20, 0x01, 0x55, 0xAA}};
    return check;
}

std::vector<uint8_t> synthetic_executable(std::size_t size) {
    std::vector<uint8_t> exe(size);
    for (std::size_t i = 0; i < size; ++i) exe[i] = uint8_t(i * 31 + i / 251);
    const ExecutableCheck& c = synthetic_check();
    uint32_t at = 0x400;
    for (const auto& n : c.names) {
        put32(exe, n.place, 0x8C010000 + at);
        std::memcpy(&exe[at], n.name.c_str(), n.name.size() + 1);
        at += 0x20;
    }
    std::memcpy(&exe[c.value_place], c.value.data(), 6);
    return exe;
}

std::vector<uint8_t> scramble_executable(const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> out(plain.size());
    uint32_t seed = uint32_t(plain.size()) & 0x7FFF;
    std::size_t pos = 0;
    for (std::size_t chunk = 2u << 20; chunk >= 32; chunk /= 2) {
        while (plain.size() - pos >= chunk) {
            const uint32_t slices = uint32_t(chunk / 32);
            std::vector<uint32_t> t(slices);
            for (uint32_t k = 0; k < slices; ++k) t[k] = k;
            for (uint32_t i = slices; i-- > 0;) {
                seed = (seed * 2109 + 9273) & 0x7FFF;
                const uint32_t x = uint32_t((uint64_t((seed + 0xC000) & 0xFFFF) * i) >> 16);
                std::swap(t[i], t[x]);
                // The slice the descrambler puts at t[i] is the next one it reads.
                std::memcpy(&out[pos + std::size_t(slices - 1 - i) * 32], &plain[pos + std::size_t(t[i]) * 32], 32);
            }
            pos += chunk;
        }
    }
    std::memcpy(out.data() + pos, plain.data() + pos, plain.size() - pos);
    return out;
}

std::vector<uint8_t> music_stream(std::size_t size, uint32_t channels) {
    std::vector<uint8_t> s(size);
    for (std::size_t i = 2048; i + 1 < size; i += 2) {
        const int16_t v = int16_t(int(8000 * std::sin(double(i) / 300.0)));
        s[i] = uint8_t(v);
        s[i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    put32(s, 12, 16384);
    put32(s, 24, channels);
    return s;
}

DcDisc sample_dc_disc(const std::vector<uint8_t>& exe) {
    DcDisc d;
    d.root = {{"1ST_READ.BIN", exe},
              {"TRACK1.LZS", bytes_of("track one")},
              {"SELTRK.LZS", std::vector<uint8_t>(5000, 7)},
              {"MUSIC.STR", music_stream(2048 + 32768 * 3 + 1000)},
              {"MONO.STR", music_stream(2048 + 32768, 1)},
              {"SHORT.STR", music_stream(2079)},
              {"MOVIE.SFD", bytes_of("movie")},
              {"SOUND.DRV", bytes_of("driver")},
              {"TITLE.PVR", bytes_of("picture")},
              {"TRACK04.DA", bytes_of("audio")},
              {"IP.BIN", bytes_of("boot")},
              {"2_DP.BIN", bytes_of("dp")},
              {"MAIGO.BIN", bytes_of("lost")},
              {"SG_DPLDR.BIN", bytes_of("loader")},
              {"README.TXT", bytes_of("hello")}};
    d.nested = {{"DATA/CAR.BIN", bytes_of("car")}};
    return d;
}

std::vector<uint8_t> dc_track(const DcDisc& disc) {
    Iso iso(disc.base);
    std::vector<Iso::Record> data;
    for (const auto& [name, bytes] : disc.nested)
        data.push_back({name.substr(name.find('/') + 1) + ";1", iso.add_file(bytes), uint32_t(bytes.size()), false});
    std::vector<Iso::Record> root = {{"DATA", iso.add_directory(data), 2048, true}};
    for (const auto& [name, bytes] : disc.root) {
        uint32_t lba = iso.add_file(bytes);
        if (name == disc.past_end) lba += 1000;
        root.push_back({name + ";1", lba, uint32_t(bytes.size()), false});
    }
    iso.set_root(iso.add_directory(root, 2), 4096);
    return iso.bytes();
}

std::filesystem::path write_dc_form(const std::filesystem::path& folder, const std::string& form, const DcDisc& disc,
                                    const std::string& stem) {
    using content::testing::wrap;
    const std::vector<uint8_t> track = dc_track(disc);
    // The single-density area: a small data track and an audio track.
    const std::vector<uint8_t> low = wrap(std::vector<uint8_t>(20 * 2048, 0), 2352, 16);
    const std::vector<uint8_t> audio(12 * 2352, 3);
    const std::vector<uint8_t> high = padded(wrap(track, 2352, 16), 2352);
    const std::filesystem::path picked = folder / (stem + "." + form);
    if (form == "gdi") {
        save(folder / "track01.bin", low);
        save(folder / "track02.raw", audio);
        save(folder / "track03.bin", high);
        save(picked, bytes_of("3\r\n1 0 4 2352 track01.bin 0\r\n2 450 0 2352 \"track02.raw\" 0\r\n3 45000 4 2352 \"track03.bin\" 0\r\n"));
    } else if (form == "cue") {
        save(folder / "track01.bin", low);
        save(folder / "track02.raw", audio);
        save(folder / "track03.bin", high);
        save(picked, bytes_of("REM SINGLE-DENSITY AREA\nFILE \"track01.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                              "FILE \"track02.raw\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
                              "REM HIGH-DENSITY AREA\nFILE \"track03.bin\" BINARY\n  TRACK 03 MODE1/2352\n    INDEX 01 00:00:00\n"));
    } else if (form == "chd") {
        chd::testing::ChdSpec spec;
        spec.codec = "cdzl";
        for (const auto& part : {padded(low, 2352), padded(audio, 2352), high}) {
            const std::vector<uint8_t> frames = chd_frames(part);
            spec.frames.insert(spec.frames.end(), frames.begin(), frames.end());
        }
        spec.metadata = {{"CHGD", "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:20 PAD:0 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"},
                         {"CHGD", "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:12 PAD:0 PREGAP:0 PGTYPE:AUDIO PGSUB:NONE POSTGAP:0"},
                         {"CHGD", "TRACK:3 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:" + std::to_string(high.size() / 2352) +
                                      " PAD:0 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"}};
        save(picked, chd::testing::write_chd(spec).bytes);
    } else {
        save(picked, track);
    }
    return picked;
}

} // namespace vessik::rompellix::dc::testing
