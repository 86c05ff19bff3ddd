// Writes COUNT pseudo-random 32-bit words (big-endian) from SEED to a file, for comparing the
// decoder with the GNU disassembler over words no compiler would write.
//
//   random_words OUTPUT COUNT SEED
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: random_words OUTPUT COUNT SEED\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    std::mt19937 rng(uint32_t(std::stoul(argv[3])));
    unsigned long count = std::stoul(argv[2]);
    for (unsigned long i = 0; i < count; i++) {
        uint32_t word = rng();
        // Half of the words keep a primary opcode of the coprocessor and SPECIAL groups, where
        // most of the decoding lies.
        if (i % 2 == 0) {
            static const uint32_t opcodes[] = {0x00, 0x01, 0x10, 0x11, 0x12};
            word = (word & 0x03FF'FFFFu) | (opcodes[(word >> 26) % 5] << 26);
        }
        const char bytes[4] = {char(word >> 24), char(word >> 16), char(word >> 8), char(word)};
        out.write(bytes, 4);
    }
    return out ? 0 : 1;
}
