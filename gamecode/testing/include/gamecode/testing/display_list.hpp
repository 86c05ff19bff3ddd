#pragma once
// A decoder of the display lists the translated code builds, for tests: the F3DEX2 and RDP
// commands (two words each, the opcode in the first word's top byte) with their fields, and a
// check that every address a list holds lies in game memory.
//
//   auto list = decode_range(rdram, start, game_word(rdram, display_list_head));
//   EXPECT_EQ(list[0].name, "G_SETTILE");
//   EXPECT_EQ(list[0].field("tmem"), 256u);
//   EXPECT_EQ(list[0].text(), "G_SETTILE fmt=2 siz=1 line=0 tmem=256 tile=7 ...");
//   EXPECT_THAT(check_addresses(list), ::testing::IsEmpty());
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gamecode::testing {

struct DlField {
    std::string_view name;
    uint32_t value;
};

struct DlCommand {
    uint32_t address = 0;   // where the command lies in game memory (0 when decoded from words)
    uint32_t w0 = 0, w1 = 0;
    std::string_view name;  // "G_VTX", "G_SETTILE", ...; "G_UNKNOWN" for an opcode not in the table
    std::vector<DlField> fields;
    // The address the command holds and how many bytes from it the command reads (0 when it
    // holds none). Addresses are as the game wrote them: direct, physical or segmented.
    std::optional<uint32_t> target;
    uint32_t target_size = 0;

    uint8_t opcode() const { return uint8_t(w0 >> 24); }
    // A field's value; asking for a field the command lacks throws std::out_of_range.
    uint32_t field(std::string_view field_name) const;
    bool has(std::string_view field_name) const;
    // "NAME field=value ..." with the address fields in hexadecimal.
    std::string text() const;
};

// One command from its two words. `next_opcode` is the following command's opcode, which tells
// whether a G_RDPHALF_1 carries the address of a branch.
DlCommand decode_command(uint32_t w0, uint32_t w1, uint32_t address = 0, std::optional<uint8_t> next_opcode = {});
// The commands of [begin, end) in game memory.
std::vector<DlCommand> decode_range(uint8_t* rdram, uint32_t begin, uint32_t end);
// The commands from `start` up to and including the first G_ENDDL, at most `limit` of them.
std::vector<DlCommand> decode_list(uint8_t* rdram, uint32_t start, std::size_t limit = 65536);

// Where list addresses may point. A direct address (0x80000000 up) is taken as it is; a
// segmented one (segment in bits 24 to 27, offset in bits 0 to 23) is the segment's base plus
// the offset, segment 0 standing for physical memory (base 0x80000000). Other segments' bases
// come from `segments` or from G_MOVEWORD segment commands earlier in the list.
struct DlAddressRules {
    uint32_t low = 0x8000'0000u;    // first allowed game address
    uint32_t high = 0xA000'0000u;   // first game address past the allowed range
    std::array<std::optional<uint32_t>, 16> segments{};
};

// One line per address that does not lie (with the bytes the command reads) in the allowed
// range, or that names a segment without a base; empty when every address is good.
std::vector<std::string> check_addresses(const std::vector<DlCommand>& list, const DlAddressRules& rules = {});

// The 32 halfwords of the fixed-point matrix a G_MTX loads, built on the host as the graphics
// interface lays it out (integer halves, then fraction halves): the rotation's element (r, c) at
// rotation[r * stride + c] (or, transposed, at rotation[c * stride + r]) and the translation t,
// which the matrix holds times 16.
std::vector<uint16_t> fixed_matrix(const float* rotation, uint32_t stride, bool transpose, const float (&t)[3]);

} // namespace gamecode::testing
