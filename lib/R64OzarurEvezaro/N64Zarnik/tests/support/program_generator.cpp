#include "support/program_generator.hpp"

#include <random>
#include <vector>

#include "N64Zarnik/decoder.hpp"
#include "support/mips_encoder.hpp"

namespace N64Zarnik::test {

namespace {

using namespace mips;

constexpr uint32_t zero = 0, v0 = 2, t8 = 24, t9 = 25, s7 = 23, sp = 29, ra = 31;
constexpr uint32_t data_size = 256;

// Registers the random code writes: not sp, ra, s7 (the data base), t9 (the loop counter) or k0.
constexpr uint32_t writable[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 27};

bool mentions(uint32_t word, uint32_t reg) {
    Instruction in = decode(word, 0);
    return in.rs() == reg || in.rt() == reg || (in.modifies_rd() && in.rd() == reg);
}

// One function's words with forward labels.
class Code {
public:
    std::vector<uint32_t> words;
    std::size_t new_label() {
        labels_.push_back(-1);
        return labels_.size() - 1;
    }
    void bind(std::size_t label) { labels_[label] = int64_t(words.size()); }
    void emit(uint32_t word) { words.push_back(word); }
    // A branch word whose 16-bit offset reaches `label`.
    void branch(uint32_t word, std::size_t label) {
        fixups_.push_back({words.size(), label});
        words.push_back(word & 0xFFFF'0000u);
    }
    // A j whose target is `label` (inside this function, at `vram`).
    void jump(std::size_t label) {
        jumps_.push_back({words.size(), label});
        words.push_back(0x08u << 26);
    }
    int64_t position(std::size_t label) const { return labels_[label]; }
    void finish(uint32_t vram) {
        for (auto [at, label] : fixups_) words[at] |= uint32_t(labels_[label] - int64_t(at) - 1) & 0xFFFF;
        for (auto [at, label] : jumps_) words[at] |= ((vram + uint32_t(labels_[label]) * 4) >> 2) & 0x03FF'FFFF;
    }

private:
    std::vector<int64_t> labels_;
    std::vector<std::pair<std::size_t, std::size_t>> fixups_, jumps_;
};

class Generator {
public:
    explicit Generator(uint32_t seed) : rng_(seed) {}

    uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
    uint32_t any_reg() { return pick(32); }
    uint32_t out_reg() { return writable[pick(std::size(writable))]; }
    uint32_t fpr() { return pick(10) * 2; }  // even registers: FR = 0 code

    // One instruction that computes: no control flow, no memory, no hi/lo writes.
    uint32_t alu() {
        uint32_t d = out_reg(), s = any_reg(), t = any_reg(), sa = pick(32);
        uint32_t imm = pick(0x10000);
        switch (pick(26)) {
        case 0: return addu(d, s, t);
        case 1: return r_type(0x23, s, t, d);  // subu
        case 2: return r_type(0x24, s, t, d);  // and
        case 3: return or_(d, s, t);
        case 4: return r_type(0x26, s, t, d);  // xor
        case 5: return r_type(0x27, s, t, d);  // nor
        case 6: return r_type(0x2A, s, t, d);  // slt
        case 7: return r_type(0x2B, s, t, d);  // sltu
        case 8: return sll(d, t, sa);
        case 9: return r_type(0x02, 0, t, d, sa);  // srl
        case 10: return r_type(0x03, 0, t, d, sa);  // sra
        case 11: return r_type(pick(2) ? 0x04 : 0x06, s, t, d);  // sllv, srlv
        case 12: return r_type(0x07, s, t, d);  // srav
        case 13: return addiu(d, s, int32_t(int16_t(imm)));
        case 14: return i_type(0x0C + pick(3), s, d, imm);  // andi, ori, xori
        case 15: return i_type(0x0A + pick(2), s, d, imm);  // slti, sltiu
        case 16: return lui(d, imm);
        case 17: return r_type(0x2D, s, t, d);  // daddu
        case 18: return r_type(0x2F, s, t, d);  // dsubu
        case 19: return r_type(pick(2) ? 0x38 : 0x3E, 0, t, d, sa);  // dsll, dsrl32
        case 20: return r_type(0x3B, 0, t, d, sa);  // dsra
        case 21: return r_type(0x3F, 0, t, d, sa);  // dsra32
        case 22: return i_type(0x19, s, d, imm);    // daddiu
        case 23: return r_type(0x10 + 2 * pick(2), 0, 0, d);  // mfhi, mflo
        case 24: return r_type(0x14, s, t, d);                // dsllv
        default: return r_type(0x3A, 0, t, d, sa);            // dsrl
        }
    }

    // A load or store at s7 + an offset within the buffer, aligned as the access needs.
    uint32_t memory() {
        struct Access {
            uint32_t opcode, align, size;
            bool store;
        };
        static const Access accesses[] = {
            {0x20, 1, 1, false}, {0x24, 1, 1, false}, {0x21, 2, 2, false}, {0x25, 2, 2, false},
            {0x23, 4, 4, false}, {0x27, 4, 4, false}, {0x37, 8, 8, false}, {0x22, 1, 1, false},
            {0x26, 1, 1, false}, {0x1A, 1, 1, false}, {0x1B, 1, 1, false}, {0x28, 1, 1, true},
            {0x29, 2, 2, true},  {0x2B, 4, 4, true},  {0x3F, 8, 8, true},  {0x2A, 1, 1, true},
            {0x2E, 1, 1, true},  {0x2C, 1, 1, true},  {0x2D, 1, 1, true},  {0x31, 4, 4, false},
            {0x39, 4, 4, true},  {0x35, 8, 8, false}, {0x3D, 8, 8, true},
        };
        const Access& a = accesses[pick(std::size(accesses))];
        uint32_t offset = pick((data_size - 8) / a.align) * a.align;
        bool fpu = a.opcode == 0x31 || a.opcode == 0x39 || a.opcode == 0x35 || a.opcode == 0x3D;
        uint32_t rt = fpu ? fpr() : (a.store ? any_reg() : out_reg());
        return i_type(a.opcode, s7, rt, offset);
    }

    uint32_t fpu_op() {
        uint32_t d = fpr(), s = fpr(), t = fpr();
        switch (pick(9)) {
        case 0: return cop_move(1, 0x04, any_reg(), d);  // mtc1
        case 1: return cop_move(1, 0x00, out_reg(), s);  // mfc1
        case 2: return fpu(0x10, pick(4), d, s, t);      // add.s, sub.s, mul.s, div.s
        case 3: return fpu(0x11, pick(4), d, s, t);      // the same in double
        case 4: return fpu(0x14, 0x20 + pick(2), d, s);  // cvt.s.w, cvt.d.w
        case 5: return fpu(0x10, 0x21, d, s);            // cvt.d.s
        case 6: return fpu(0x11, 0x20, d, s);            // cvt.s.d
        case 7: return fpu(0x10 + pick(2), 0x0D, d, s);  // trunc.w.s, trunc.w.d
        default: return fpu(0x10 + pick(2), 0x05 + pick(3), d, s);  // abs, mov, neg
        }
    }

    uint32_t straight() {
        switch (pick(6)) {
        case 0: return memory();
        case 1: return fpu_op();
        default: return alu();
        }
    }

    void block(Code& code, const std::vector<uint32_t>& callees, std::vector<std::vector<std::size_t>>& tables) {
        switch (pick(10)) {
        case 0: {  // a forward conditional branch, likely or not, over 0 to 3 instructions
            std::size_t over = code.new_label();
            uint32_t s = any_reg(), t = any_reg();
            static const uint32_t branches[] = {0x04, 0x05, 0x06, 0x07, 0x14, 0x15, 0x16, 0x17};
            if (pick(4) == 0) {
                code.branch(i_type(0x01, s, pick(4), 0), over);  // bltz, bgez, bltzl, bgezl
            } else {
                uint32_t op = branches[pick(std::size(branches))];
                code.branch(i_type(op, s, (op & 2) ? 0 : t, 0), over);
            }
            code.emit(straight());
            for (uint32_t i = pick(4); i > 0; i--) code.emit(straight());
            code.bind(over);
            break;
        }
        case 1: {  // a bounded loop on t9
            std::size_t top = code.new_label();
            code.emit(i_type(0x0D, zero, t9, 1 + pick(4)));  // ori t9, zero, n
            code.bind(top);
            for (uint32_t i = 1 + pick(3); i > 0; i--) code.emit(straight());
            code.emit(addiu(t9, t9, -1));
            code.branch(i_type(pick(2) ? 0x05 : 0x15, t9, zero, 0), top);  // bne, bnel
            code.emit(alu());
            break;
        }
        case 2: {  // a call, direct or through a register, with its delay slot
            uint32_t callee = callees[pick(uint32_t(callees.size()))];
            if (pick(2)) {
                code.emit(jal(callee));
            } else {
                code.emit(lui(t8, callee >> 16));
                code.emit(i_type(0x0D, t8, t8, callee & 0xFFFF));
                code.emit(jalr(ra, t8));
            }
            // The delay slot neither changes the jump register nor reads ra: the translated code
            // reads the register after the slot and leaves ra to the code that stores it.
            uint32_t slot = alu();
            while (mentions(slot, t8) || mentions(slot, ra)) slot = alu();
            code.emit(slot);
            break;
        }
        case 3: {  // multiply or divide, then read hi and lo
            code.emit(r_type(0x18 + pick(8), any_reg(), any_reg(), 0));
            code.emit(r_type(0x10, 0, 0, out_reg()));
            code.emit(r_type(0x12, 0, 0, out_reg()));
            break;
        }
        case 4: {  // an FPU compare and a branch on it
            std::size_t over = code.new_label();
            bool dbl = pick(2);
            code.emit(fpu(dbl ? 0x11 : 0x10, 0x30 | pick(16), 0, fpr(), fpr()));
            code.branch((0x11u << 26) | (0x08u << 21) | (pick(4) << 16), over);  // bc1f, bc1t, bc1fl, bc1tl
            code.emit(straight());
            code.emit(straight());
            code.bind(over);
            break;
        }
        case 5: {  // a jump table of four cases through t0/t1
            const uint32_t index = 9, base = 8;  // t1, t0
            std::size_t join = code.new_label();
            std::vector<std::size_t> cases = {code.new_label(), code.new_label(), code.new_label(), code.new_label()};
            tables.push_back(cases);
            std::size_t table = tables.size() - 1;
            code.emit(i_type(0x0C, any_reg(), index, 3));  // andi index, x, 3
            code.emit(sll(index, index, 2));
            table_fixups_.push_back({code.words.size(), table});
            code.emit(lui(base, 0));
            code.emit(addiu(base, base, 0));
            code.emit(addu(base, base, index));
            code.emit(lw(base, 0, base));
            code.emit(jr(base));
            code.emit(nop);
            for (std::size_t c : cases) {
                code.bind(c);
                code.emit(alu());
                code.jump(join);
                code.emit(alu());
            }
            code.bind(join);
            break;
        }
        case 6: {  // a jump forward over one instruction
            std::size_t over = code.new_label();
            code.jump(over);
            code.emit(alu());
            code.emit(alu());
            code.bind(over);
            break;
        }
        default:
            for (uint32_t i = 1 + pick(4); i > 0; i--) code.emit(straight());
            break;
        }
    }

    std::vector<std::pair<std::size_t, std::size_t>> table_fixups_;  // lui word -> table

private:
    std::mt19937 rng_;
};

void append_words(std::vector<uint8_t>& binary, const std::vector<uint32_t>& words) {
    for (uint32_t word : words) {
        for (int shift = 24; shift >= 0; shift -= 8) binary.push_back(uint8_t(word >> shift));
    }
}

} // namespace

GeneratedProgram generate_program(uint32_t seed, int blocks) {
    Generator g(seed);
    GeneratedProgram program;
    program.data_address = generated_data_vram;
    program.data_size = data_size;

    // Leaf callees first in the binary, main last; main is function 0 of the context.
    std::vector<std::vector<uint32_t>> callee_words;
    std::vector<uint32_t> callees;
    uint32_t at = generated_code_vram;
    for (int i = 0; i < 3; i++) {
        std::vector<uint32_t> words;
        for (uint32_t n = 1 + g.pick(6); n > 0; n--) words.push_back(g.pick(3) ? g.alu() : g.memory());
        words.push_back(jr(ra));
        words.push_back(g.alu());
        callees.push_back(at);
        at += uint32_t(words.size()) * 4;
        callee_words.push_back(std::move(words));
    }
    const uint32_t main_vram = at;

    Code code;
    std::vector<std::vector<std::size_t>> tables;
    code.emit(addiu(sp, sp, -32));
    code.emit(sw(ra, 28, sp));
    code.emit(lui(s7, generated_data_vram >> 16));
    code.emit(i_type(0x0D, s7, s7, generated_data_vram & 0xFFFF));
    for (int i = 0; i < blocks; i++) g.block(code, callees, tables);
    code.emit(lw(ra, 28, sp));
    code.emit(jr(ra));
    code.emit(addiu(sp, sp, 32));
    code.finish(main_vram);

    // The jump tables follow the code; their lui/addiu pairs get their addresses.
    uint32_t table_vram = main_vram + uint32_t(code.words.size()) * 4;
    std::vector<uint32_t> table_words;
    for (auto [lui_at, table] : g.table_fixups_) {
        uint32_t address = table_vram + uint32_t(table) * 16;
        uint32_t high = (address + 0x8000) >> 16, low = address & 0xFFFF;
        code.words[lui_at] |= high;
        code.words[lui_at + 1] |= low;
    }
    for (const auto& cases : tables) {
        for (std::size_t label : cases) table_words.push_back(main_vram + uint32_t(code.position(label)) * 4);
    }

    TranslationContext& context = program.context;
    Section section;
    section.vram = generated_code_vram;
    section.relocatable = true;
    section.name = "mod_section_0";
    auto add_function = [&](uint32_t vram, const std::vector<uint32_t>& words, std::size_t rom) {
        Function function;
        function.vram = vram;
        function.rom_offset = uint32_t(rom);
        for (uint32_t word : words) function.words.push_back(__builtin_bswap32(word));
        context.functions_by_vram[vram].push_back(context.functions.size());
        context.functions.push_back(std::move(function));
    };
    std::vector<uint8_t>& binary = context.binary;
    std::vector<std::size_t> callee_rom;
    for (const auto& words : callee_words) {
        callee_rom.push_back(binary.size());
        append_words(binary, words);
    }
    const std::size_t main_rom = binary.size();
    append_words(binary, code.words);
    append_words(binary, table_words);
    section.size = uint32_t(binary.size());
    context.sections.push_back(section);
    add_function(main_vram, code.words, main_rom);
    for (std::size_t i = 0; i < callees.size(); i++) add_function(callees[i], callee_words[i], callee_rom[i]);
    context.functions[0].name = "main";
    return program;
}

} // namespace N64Zarnik::test
