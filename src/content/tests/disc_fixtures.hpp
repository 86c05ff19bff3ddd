#pragma once
// Disc fixtures built by the tests themselves: a small ISO 9660 image in 2048-byte sectors with
// its directories laid out by hand (so tests can also build damaged ones), the sectors wrapped in
// the stored layouts, and a scratch folder per test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/scratch_folder.hpp"

namespace vessik::content::testing {

// An ISO 9660 image in 2048-byte sectors; the volume descriptor sits at sector 16.
class Iso {
public:
    struct Record {
        std::string name;
        uint32_t extent;
        uint32_t size;
        bool directory;
    };

    // `base`: the disc address of the image's first sector (45000 for a GD-ROM's high-density
    // area); extents are disc addresses.
    explicit Iso(uint32_t base = 0) : base_(base) { sectors_.resize(18 * 2048, 0); }

    uint32_t add_file(const std::vector<uint8_t>& bytes) {
        const uint32_t lba = next();
        sectors_.resize(sectors_.size() + (bytes.size() + 2047) / 2048 * 2048, 0);
        if (!bytes.empty()) std::memcpy(&sectors_[std::size_t(lba - base_) * 2048], bytes.data(), bytes.size());
        return lba;
    }
    // A directory of the given records (after "." and ".."); `size` covers `sectors` sectors.
    uint32_t add_directory(const std::vector<Record>& records, uint32_t sectors = 1) {
        std::vector<uint8_t> data(std::size_t(sectors) * 2048, 0);
        std::size_t pos = 0;
        const uint32_t lba = next();
        std::vector<Record> all = {{std::string(1, '\0'), lba, sectors * 2048, true}, {std::string(1, '\1'), lba, sectors * 2048, true}};
        all.insert(all.end(), records.begin(), records.end());
        for (const Record& r : all) {
            const std::size_t length = (33 + r.name.size() + 1) & ~std::size_t(1);
            if (pos % 2048 + length > 2048) pos = (pos / 2048 + 1) * 2048;
            uint8_t* p = &data[pos];
            p[0] = uint8_t(length);
            put_both(p + 2, r.extent);
            put_both(p + 10, r.size);
            p[25] = r.directory ? 2 : 0;
            p[32] = uint8_t(r.name.size());
            std::memcpy(p + 33, r.name.data(), r.name.size());
            pos += length;
        }
        return add_file(data);
    }
    void set_root(uint32_t extent, uint32_t size) {
        uint8_t* d = &sectors_[16 * 2048];
        d[0] = 1;
        std::memcpy(d + 1, "CD001", 5);
        d[6] = 1;
        d[156] = 34;
        put_both(d + 158, extent);
        put_both(d + 166, size);
        d[181] = 2;
        d[188] = 1;
    }
    uint32_t next() const { return base_ + uint32_t(sectors_.size() / 2048); }
    std::vector<uint8_t>& bytes() { return sectors_; }

private:
    static void put_both(uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            p[i] = uint8_t(v >> (8 * i));
            p[7 - i] = uint8_t(v >> (8 * i));
        }
    }
    uint32_t base_;
    std::vector<uint8_t> sectors_;
};

inline std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// The 2048-byte sectors as stored in each layout.
inline std::vector<uint8_t> wrap(const std::vector<uint8_t>& iso, uint32_t sector_size, uint32_t data_offset) {
    std::vector<uint8_t> out;
    for (std::size_t s = 0; s < iso.size() / 2048; ++s) {
        std::vector<uint8_t> sector(sector_size, 0);
        if (sector_size == 2352 && data_offset != 0) {
            std::memset(&sector[1], 0xff, 10);
            sector[15] = data_offset == 16 ? 1 : 2;
        }
        std::memcpy(&sector[data_offset], &iso[s * 2048], 2048);
        out.insert(out.end(), sector.begin(), sector.end());
    }
    return out;
}

// A fresh folder per test, removed after it.
class ScratchTest : public ::testing::Test {
protected:
    std::filesystem::path save(const std::string& name, const std::vector<uint8_t>& bytes) {
        auto path = dir_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    void clear() {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    testsupport::ScratchFolder scratch_{"vessik_content"};
    std::filesystem::path dir_ = scratch_.path();
};

} // namespace vessik::content::testing
