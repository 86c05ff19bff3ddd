#include "N64Zarnik/decoder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

namespace N64Zarnik {
namespace {

namespace fs = std::filesystem;

struct ListedWord {
    uint32_t address;
    uint32_t word;
    std::string text;
};

// The instruction lines of a GNU disassembler listing ("  addr:\tword \tmnemonic\toperands").
std::vector<ListedWord> read_listing(const fs::path& path) {
    static const std::regex line(R"(^\s*([0-9a-f]+):\s+([0-9a-f]{8})\s+(.*)$)");
    std::vector<ListedWord> words;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (std::regex_match(text, m, line)) {
            words.push_back({uint32_t(std::stoull(m[1], nullptr, 16)), uint32_t(std::stoul(m[2], nullptr, 16)), m[3]});
        }
    }
    return words;
}

// The GNU spelling brought to ours. Each rule is a known spelling difference:
// - branch targets are written as plain 32-bit addresses (the listing adds symbols and writes
//   addresses of a 64-bit target sign-extended);
// - nop and b are pseudo-instructions of ours (sll zero, zero, 0 and beq zero, zero);
// - neg, dneg, dnegu (subtractions from zero) and dli (ori from zero) are the listing's aliases;
// - div, divu, ddiv and ddivu name no destination here ("div a0,a1", not "div zero,a0,a1");
// - what the processor does not define is ".word" here, whichever way the listing writes it
//   (".word", or "c0" to "c3" with the coprocessor operation's code), and so are jalx (a jump
//   into the 16-bit instruction set of later processors) and the coprocessor-2 branches.
std::string normalize_listing(std::string text, uint32_t word) {
    static const std::regex symbol(R"(([0-9a-f]+) <[^>]*>)");
    static const std::regex wide(R"(0x[0-9a-f]{9,16})");
    static const std::regex coprocessor(R"(^(c[0-3]|jalx|bc2f|bc2t|bc2fl|bc2tl)\t.*)");
    static const std::regex word_directive(R"(^\.word\t.*)");
    static const std::regex beq_zero(R"(^beq\tzero,zero,(.*)$)");
    static const std::regex neg(R"(^neg\t(\w+),(\w+)$)");
    static const std::regex dneg(R"(^dneg(u?)\t(\w+),(\w+)$)");
    static const std::regex dli(R"(^dli\t(\w+),(.*)$)");
    static const std::regex divide(R"(^(d?divu?)\tzero,(.*)$)");
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    text = std::regex_replace(text, symbol, "0x$1");
    std::smatch m;
    std::string out;
    std::string::const_iterator from = text.begin();
    while (std::regex_search(from, text.cend(), m, wide)) {
        out.append(from, m[0].first);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%x", uint32_t(std::stoull(m.str().substr(2), nullptr, 16)));
        out += buffer;
        from = m[0].second;
    }
    out.append(from, text.cend());
    text = out;
    if (std::regex_match(text, coprocessor) || std::regex_match(text, word_directive)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, ".word\t0x%x", word);
        return buffer;
    }
    if (text == "sll\tzero,zero,0x0") return "nop";
    text = std::regex_replace(text, beq_zero, "b\t$1");
    text = std::regex_replace(text, neg, "sub\t$1,zero,$2");
    text = std::regex_replace(text, dneg, "dsub$1\t$2,zero,$3");
    text = std::regex_replace(text, dli, "ori\t$1,zero,$2");
    text = std::regex_replace(text, divide, "$1\t$2");
    return text;
}

// Compares every listed word; reports the first few differences and their total.
void compare_with_listing(const fs::path& path) {
    std::vector<ListedWord> words = read_listing(path);
    ASSERT_FALSE(words.empty()) << path;
    std::size_t differences = 0;
    for (const ListedWord& listed : words) {
        std::string ours = decode(listed.word, listed.address).disassemble();
        std::string theirs = normalize_listing(listed.text, listed.word);
        if (ours != theirs) {
            if (++differences <= 20) {
                ADD_FAILURE() << path.filename() << std::hex << " word 0x" << listed.word << " at 0x" << listed.address
                              << ": ours \"" << ours << "\", listing \"" << listed.text << "\"";
            }
        }
    }
    EXPECT_EQ(differences, 0u) << "of " << words.size() << " words in " << path;
}

TEST(DecoderTest, MatchesTheGnuDisassemblerOnFixtureWords) {
    std::size_t listings = 0;
    for (const auto& entry : fs::recursive_directory_iterator(N64ZARNIK_FIXTURE_DIR)) {
        if (entry.path().extension() == ".dis" && entry.path().filename() != "random_words.dis") {
            compare_with_listing(entry.path());
            listings++;
        }
    }
    EXPECT_GT(listings, 0u);
}

TEST(DecoderTest, MatchesTheGnuDisassemblerOnRandomWords) {
    compare_with_listing(fs::path(N64ZARNIK_FIXTURE_DIR) / "random_words.dis");
}

// The translator's pseudo-instruction set: b, negu and nop have ids of their own; beqz, bnez,
// move, not and bal are the instructions they stand for.
TEST(DecoderTest, PseudoInstructionSet) {
    struct Case {
        uint32_t word;
        InstrId id;
    };
    const Case cases[] = {
        {0x00000000, InstrId::nop},    {0x1000FFFF, InstrId::b},     {0x00052023, InstrId::negu},
        {0x1080FFFF, InstrId::beq},    {0x1480FFFF, InstrId::bne},   {0x00A02025, InstrId::or_},
        {0x00A02027, InstrId::nor},    {0x0411FFFF, InstrId::bgezal}, {0x00000040, InstrId::sll},
        {0x00A52023, InstrId::subu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.word, 0x80000000).id, c.id) << std::hex << c.word;
    }
}

TEST(DecoderTest, TargetsAndWrittenRegisters) {
    // A branch back over the 0x80000000 line and a jump within the delay slot's region.
    Instruction branch = decode(0x1085FFFE, 0x8000'0004u);  // beq a0, a1, -2
    EXPECT_TRUE(branch.is_branch());
    EXPECT_EQ(branch.branch_target(), 0x8000'0000u);
    Instruction jump = decode(0x0C000400, 0x8FFF'FFFCu);  // jal 0x1000 from the region's last word
    EXPECT_FALSE(jump.is_branch());
    EXPECT_EQ(jump.branch_target(), 0x9000'1000u);
    EXPECT_EQ(jump.disassemble("func"), "jal\tfunc");

    struct Case {
        uint32_t word;
        bool rt, rd;
    };
    const Case cases[] = {
        {0x8C820000, true, false},   // lw v0, 0(a0)
        {0xAC820000, false, false},  // sw v0, 0(a0)
        {0xC4820000, false, false},  // lwc1 $f2, 0(a0): an FPU register
        {0x44081800, true, false},   // mfc1 t0, $f3
        {0x00851021, false, true},   // addu v0, a0, a1
        {0x0100F809, false, true},   // jalr t0
        {0x00850018, false, false},  // mult a0, a1
        {0x00000000, false, false},  // nop
        {0x0411FFFF, false, false},  // bgezal: writes ra, not rt
    };
    for (const Case& c : cases) {
        Instruction in = decode(c.word, 0x8000'0000u);
        EXPECT_EQ(in.modifies_rt(), c.rt) << in.disassemble();
        EXPECT_EQ(in.modifies_rd(), c.rd) << in.disassemble();
    }
}

} // namespace
} // namespace N64Zarnik
