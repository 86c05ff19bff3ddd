#include "gamecode/testing/display_list_walk.hpp"

#include <cstdio>
#include <vector>

#include "ozarur/game_memory.hpp"

namespace gamecode::testing {

namespace {

constexpr int depth_limit = 18;  // the microcode's own call depth is 10; some room beyond

struct Walk {
    uint8_t* rdram;
    DlAddressRules rules;
    std::size_t budget;

    std::optional<std::string> problem(const char* format, uint32_t a, uint32_t b = 0) {
        char line[160];
        std::snprintf(line, sizeof line, format, a, b);
        return std::string(line);
    }

    // The game address a target word names under the segments set so far.
    std::optional<uint32_t> resolve(uint32_t word) const {
        if (word >= 0x8000'0000u) {
            return word;
        }
        uint32_t segment = (word >> 24) & 0xF;
        if (segment == 0) {
            return 0x8000'0000u + (word & 0x00FF'FFFFu);
        }
        if (!rules.segments[segment]) {
            return std::nullopt;
        }
        return *rules.segments[segment] + (word & 0x00FF'FFFFu);
    }

    std::optional<std::string> list(uint32_t start, int depth) {
        if (depth > depth_limit) {
            return problem("G_DL calls nest deeper than %u at 0x%08X", depth_limit, start);
        }
        for (uint32_t at = start;; at += 8) {
            if (budget-- == 0) {
                return problem("no G_ENDDL in the list from 0x%08X (at 0x%08X)", start, at);
            }
            if (at < rules.low || at + 8 > rules.high) {
                return problem("the list from 0x%08X runs out of game memory at 0x%08X", start, at);
            }
            uint32_t w0 = ozarur::game_word(rdram, at), w1 = ozarur::game_word(rdram, at + 4);
            uint8_t next = at + 16 <= rules.high ? uint8_t(ozarur::game_word(rdram, at + 8) >> 24) : 0;
            DlCommand c = decode_command(w0, w1, at, next);
            if (c.name == "G_UNKNOWN") {
                return problem("unknown command 0x%08X at 0x%08X", w0, at);
            }
            std::vector<std::string> bad = check_addresses({c}, rules);
            if (!bad.empty()) {
                return bad.front();
            }
            if (c.opcode() == 0xDB && c.field("index") == 6 && c.field("offset") < 64) {
                rules.segments[c.field("offset") / 4] = w1 < 0x8000'0000u ? w1 + 0x8000'0000u : w1;
            }
            if (c.opcode() == 0xDF) {
                return std::nullopt;
            }
            if (c.opcode() == 0xDE) {
                std::optional<uint32_t> target = resolve(w1);
                if (!target) {
                    return problem("G_DL at 0x%08X names 0x%08X in a segment without a base", at, w1);
                }
                if (c.field("branch") != 0) {
                    return list(*target, depth);  // a jump: the list goes on there
                }
                if (auto inner = list(*target, depth + 1)) {
                    return inner;
                }
            }
        }
    }
};

} // namespace

std::optional<std::string> first_bad_word(uint8_t* rdram, uint32_t start, const DlAddressRules& rules, std::size_t limit) {
    Walk walk{rdram, rules, limit};
    walk.rules.segments[0] = 0x8000'0000u;
    return walk.list(start, 0);
}

} // namespace gamecode::testing
