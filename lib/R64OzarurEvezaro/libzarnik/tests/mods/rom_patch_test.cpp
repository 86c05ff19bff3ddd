#include "zarnik/mods/rom_patch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarnik::mods {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes patches the way a patch tool would, action by action.
class PatchWriter {
public:
    PatchWriter(uint64_t source_size, uint64_t target_size, const std::string& metadata = "") {
        bytes_ = {'B', 'P', 'S', '1'};
        number(source_size);
        number(target_size);
        number(metadata.size());
        bytes_.insert(bytes_.end(), metadata.begin(), metadata.end());
    }
    void number(uint64_t value) {
        for (;;) {
            uint8_t low = value & 0x7F;
            value >>= 7;
            if (value == 0) {
                bytes_.push_back(low | 0x80);
                return;
            }
            bytes_.push_back(low);
            value--;
        }
    }
    void signed_number(int64_t value) { number((uint64_t(value < 0 ? -value : value) << 1) | (value < 0 ? 1 : 0)); }
    PatchWriter& source_read(uint64_t length) { return action(0, length); }
    PatchWriter& target_read(const std::string& text) {
        action(1, text.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    PatchWriter& source_copy(uint64_t length, int64_t relative) {
        action(2, length);
        signed_number(relative);
        return *this;
    }
    PatchWriter& target_copy(uint64_t length, int64_t relative) {
        action(3, length);
        signed_number(relative);
        return *this;
    }
    PatchWriter& raw(const Bytes& extra) {
        bytes_.insert(bytes_.end(), extra.begin(), extra.end());
        return *this;
    }
    // The checksums are never checked: any twelve bytes do.
    Bytes finish() {
        Bytes out = bytes_;
        out.insert(out.end(), 12, 0xEE);
        return out;
    }

private:
    PatchWriter& action(uint64_t command, uint64_t length) {
        number(((length - 1) << 2) | command);
        return *this;
    }
    Bytes bytes_;
};

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(RomPatchTest, ActionsBuildTheTarget) {
    const Bytes source = text("ABCDEFGH");
    struct Case {
        const char* name;
        Bytes patch;
        std::string expected;
    };
    const Case cases[] = {
        {"source read keeps bytes in place", PatchWriter(8, 8).source_read(8).finish(), "ABCDEFGH"},
        {"target read and source read", PatchWriter(8, 4, "any metadata at all").target_read("xy").source_read(2).finish(),
         "xyCD"},
        {"source copy moves back and forth", PatchWriter(8, 6).source_copy(2, 6).source_copy(2, -8).source_copy(2, 1).finish(),
         "GHABDE"},
        {"target copy repeats the last byte", PatchWriter(8, 5).target_read("Q").target_copy(4, 0).finish(), "QQQQQ"},
        {"target copy repeats a run", PatchWriter(8, 6).target_read("ab").target_copy(4, 0).finish(), "ababab"},
    };
    for (const Case& c : cases) {
        Bytes out = {1, 2, 3};
        EXPECT_EQ(apply_bps_patch(source, c.patch, out), BpsPatchResult::good) << c.name;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.name;
    }
}

TEST(RomPatchTest, BadPatchesAreRefusedAndTheOutputKept) {
    const Bytes source = text("ABCDEFGH");
    Bytes long_metadata = PatchWriter(8, 1).finish();
    long_metadata[6] = 0xFF;  // metadata size 127: past the end
    struct Case {
        const char* name;
        Bytes patch;
        BpsPatchResult expected;
    };
    const Case cases[] = {
        {"magic alone", text("BPS1"), BpsPatchResult::invalid_patch},
        {"other magic", text("UPS1aaaaaaaaaaaaaaa"), BpsPatchResult::invalid_patch},
        {"header cut short", text("BPS1\x08"), BpsPatchResult::invalid_patch},
        {"metadata past the end", long_metadata, BpsPatchResult::invalid_patch},
        // Refused on the size before the action, which is itself invalid, is read.
        {"made for another source", PatchWriter(9, 8).source_copy(8, -100).finish(), BpsPatchResult::wrong_source_size},
        {"actions stop short of the footer", PatchWriter(8, 1).target_read("a").raw({0x00}).finish(),
         BpsPatchResult::invalid_patch},
        {"a target read runs into the footer", [] {
             Bytes p = PatchWriter(8, 4).target_read("ab").finish();
             p[6 + 1] = ((4 - 1) << 2 | 1) | 0x80;  // claims 4 bytes: two of them are the footer's
             return p;
         }(), BpsPatchResult::invalid_patch},
        {"source read past the source", PatchWriter(8, 9).source_read(9).finish(), BpsPatchResult::invalid_patch},
        {"source copy before the start", PatchWriter(8, 2).source_copy(2, -1).finish(), BpsPatchResult::invalid_patch},
        {"source copy past the end", PatchWriter(8, 2).source_copy(2, 7).finish(), BpsPatchResult::invalid_patch},
        {"target copy of nothing written", PatchWriter(8, 2).target_copy(2, 0).finish(), BpsPatchResult::invalid_patch},
        {"target copy ahead of the output", PatchWriter(8, 3).target_read("a").target_copy(2, 1).finish(),
         BpsPatchResult::invalid_patch},
        // Beyond the format's own checks: the declared size bounds the output.
        {"output past the declared size", PatchWriter(8, 2).target_read("a").target_copy(5, 0).finish(),
         BpsPatchResult::invalid_patch},
        {"output short of the declared size", PatchWriter(8, 9).source_read(8).finish(), BpsPatchResult::invalid_patch},
        {"target larger than any cartridge", PatchWriter(8, bps_max_target_size + 1).source_read(8).finish(),
         BpsPatchResult::invalid_patch},
        {"a number past 64 bits", PatchWriter(8, 1).raw(Bytes(11, 0x7F)).raw({0x80}).finish(),
         BpsPatchResult::invalid_patch},
    };
    for (const Case& c : cases) {
        Bytes out = {1, 2, 3};
        EXPECT_EQ(apply_bps_patch(source, c.patch, out), c.expected) << c.name;
        EXPECT_EQ(out, (Bytes{1, 2, 3})) << c.name;
    }
}

} // namespace
} // namespace zarnik::mods
