#pragma once
// Shared pieces of the flow's tests: the bench fixture with the program's natives reset, and
// small readers of the display lists the flow writes.
#include <utility>
#include <vector>

#include "gamecode/main_d/flow_globals.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "ozarur/message_queues.hpp"
#include "vessik/race/game_natives.hpp"

namespace gamecode::main_d::testing {

using namespace gamecode::testing;
namespace reg = ozarur::reg;
using ozarur::GameContext;

using Words = std::vector<std::pair<uint32_t, uint32_t>>;

// Commands of [begin, end) as word pairs.
inline Words list_words(const GameMemory& mem, uint32_t begin, uint32_t end) {
    Words words;
    for (uint32_t at = begin; at < end; at += 8) {
        words.emplace_back(mem.u32(at), mem.u32(at + 4));
    }
    return words;
}

class FlowTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        vessik::race::reset_game_natives();
        ozarur::reset_host_messages_for_tests();  // messages sent from outside a game thread
    }
    void TearDown() override {
        vessik::race::reset_game_natives();
        ozarur::reset_host_messages_for_tests();
        GameCodeTest::TearDown();
    }

    // A fake that counts and does nothing, for routines a flow routine only calls.
    FakeRoutine& quiet(uint32_t vram) { return fakes.at(vram); }
    void quiet(std::initializer_list<uint32_t> vrams) {
        for (uint32_t vram : vrams) {
            fakes.at(vram);
        }
    }
};

} // namespace gamecode::main_d::testing
