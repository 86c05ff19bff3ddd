// The whole-list validator: calls, branches and segments followed, the first bad word named.
#include "gamecode/testing/display_list_walk.hpp"
#include "gamecode/testing/game_code_test.hpp"

namespace gamecode::testing {
namespace {

class DisplayListWalkTest : public GameCodeTest {
protected:
    uint32_t list(std::initializer_list<uint32_t> words) { return mem.new_words(words); }
};

TEST_F(DisplayListWalkTest, FollowsCallsBranchesAndSegmentsToEveryEnd) {
    uint32_t vertices = mem.alloc(64);
    uint32_t segment_base = vertices - 0x100;
    uint32_t inner = list({0x01004008, 0x05000100, 0xDF000000, 0});  // vertices through segment 5
    uint32_t jumped = list({0xE7000000, 0, 0xDF000000, 0});
    uint32_t main_list = list({0xDB060014, segment_base, 0xDE000000, inner, 0xDE010000, jumped,
                               0xFFFFFFFF, 0xFFFFFFFF});  // after the branch: never read
    EXPECT_EQ(first_bad_word(rdram, main_list), std::nullopt);
}

TEST_F(DisplayListWalkTest, NamesTheFirstBadWordOfAnyList) {
    struct Case {
        const char* what;
        std::vector<uint32_t> inner;  // called from the main list
        const char* problem;
    } cases[] = {
        {"an unknown command", {0xE7000000, 0, 0x55000000, 0, 0xDF000000, 0}, "unknown command 0x55000000"},
        {"an address beyond game memory", {0x01004008, 0xA0000000, 0xDF000000, 0}, "G_VTX at"},
        {"a segment without a base", {0x01004008, 0x07000000, 0xDF000000, 0}, "which has no base"},
        {"a call into nowhere", {0xDE000000, 0x7F000000, 0xDF000000, 0}, "G_DL at"},
    };
    for (const Case& c : cases) {
        uint32_t inner = mem.alloc(uint32_t(4 * c.inner.size()));
        for (std::size_t i = 0; i < c.inner.size(); ++i) mem.put_u32(inner + uint32_t(4 * i), c.inner[i]);
        uint32_t main_list = list({0xE7000000, 0, 0xDE000000, inner, 0xDF000000, 0});
        std::optional<std::string> problem = first_bad_word(rdram, main_list);
        ASSERT_TRUE(problem.has_value()) << c.what;
        EXPECT_NE(problem->find(c.problem), std::string::npos) << c.what << ": " << *problem;
    }
    // A list that never ends runs into the budget.
    uint32_t endless = list({0xE7000000, 0, 0xE7000000, 0, 0xDE010000, 0});
    mem.put_u32(endless + 20, endless);
    std::optional<std::string> problem = first_bad_word(rdram, endless, {}, 1000);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("no G_ENDDL"), std::string::npos) << *problem;
}

} // namespace
} // namespace gamecode::testing
