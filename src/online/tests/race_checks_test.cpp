// The host's checks during a race, run pass by pass on a race set up by hand: the relay, the
// silent-machine drop, the hash comparison with its resyncs, and the stop or drop after fifteen
// mismatches.
#include <functional>

#include "session_fixture.hpp"
#include "vessik/online/clock.hpp"

namespace {

using namespace vessik::online;
using online_test::SessionTest;

// The host (machine 0) racing against machines 1 and 2, one player each. The machines' peers
// are ENet peers of a dummy host of the test's own, never connected.
class RaceChecksTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(enet_ready());
        dummy_ = enet_host_create(nullptr, roster_size, 2, 0, 0);
        ASSERT_NE(dummy_, nullptr);
        ENetAddress nowhere{};
        enet_address_set_host_ip(&nowhere, "127.0.0.1");
        nowhere.port = 9;
        NetplayState& s = netplay_state;
        std::lock_guard lock(s.mutex);
        s.is_host = 1;
        s.local_slot = 0;
        s.state = LobbyState::Racing;
        s.started = 1;
        for (int i = 0; i < 3; i++) {
            RosterSlot& slot = s.roster[i];
            slot.active = 1;
            slot.connected = 1;
            slot.machine = uint8_t(i);
            slot.name = i == 0 ? "Host" : i == 1 ? "Ann" : "Bob";
            s.race_players[i] = slot;
            if (i > 0) s.peers[i] = enet_host_connect(dummy_, &nowhere, 2, 0);
        }
        s.last_progress_ns = now_ns();
    }
    void TearDown() override {
        {
            std::lock_guard lock(netplay_state.mutex);
            netplay_state.peers.fill(nullptr);
            netplay_state.is_host = 0;
        }
        if (dummy_ != nullptr) enet_host_destroy(dummy_);
        SessionTest::TearDown();
    }
    void pass() { host_race_checks(now_ns()); }
    // One reported hash row: `hashes[i]` for race player i.
    void report(uint32_t frame, std::array<uint32_t, 3> hashes) {
        for (int i = 0; i < 3; i++) netplay_state.hashes[frame][i] = HashEntry{hashes[i], 1};
    }
    // Fifteen mismatching frames, one per resync, each reported after the resync went out.
    void mismatch_fifteen_times(const std::function<std::array<uint32_t, 3>(int)>& row) {
        NetplayState& s = netplay_state;
        for (int n = 0; n < 15 && !s.race_over; n++) {
            s.next_frame += 30;
            s.resync_frame = no_frame;
            report(s.next_frame - 1, row(n));
            pass();
        }
    }

    ENetHost* dummy_ = nullptr;
};

TEST_F(RaceChecksTest, FramesBelowTheInputDelayGoOutAtOnceAndEachFrameWaitsForEveryPlayer) {
    NetplayState& s = netplay_state;
    std::lock_guard lock(s.mutex);
    s.input_delay = 3;
    pass();
    EXPECT_EQ(s.next_frame, 3u);
    ASSERT_EQ(s.relayed.size(), 3u);
    EXPECT_EQ(s.relayed[2], (std::array<uint64_t, roster_size>{}));
    s.inputs[0][3] = 0x11;
    s.inputs[1][3] = 0x22;
    pass();
    EXPECT_EQ(s.next_frame, 3u) << "Bob's input is missing";
    // A player whose race ended is not waited for; one that left neither.
    s.end_frames[2] = 3;
    pass();
    EXPECT_EQ(s.next_frame, 4u);
    EXPECT_EQ(s.relayed[3][1], 0x22u);
    s.inputs[0][4] = 0x33;
    s.roster[1].connected = 0;
    pass();
    EXPECT_EQ(s.next_frame, 5u);
    EXPECT_EQ(s.relayed[4][1], 0u);
    EXPECT_EQ(s.relayed[4][2], 0u);
}

TEST_F(RaceChecksTest, ARaceWithNobodyLeftToWaitForRelaysNoFurther) {
    NetplayState& s = netplay_state;
    std::lock_guard lock(s.mutex);
    s.end_frames.fill(0);
    pass();
    EXPECT_EQ(s.next_frame, 1u);
}

TEST_F(RaceChecksTest, SilentMachinesAreDroppedAfterThirtySecondsWithoutProgress) {
    NetplayState& s = netplay_state;
    std::lock_guard lock(s.mutex);
    s.inputs[0][1] = 1;
    // The passes name their own times: how long the test itself takes doesn't count.
    const int64_t start = s.last_progress_ns;
    host_race_checks(start);
    host_race_checks(start + 30 * ns_per_s);
    EXPECT_EQ(s.roster[1].connected, 1);
    host_race_checks(start + 30 * ns_per_s + ns_per_ms);
    EXPECT_EQ(s.roster[1].connected, 0);
    EXPECT_EQ(s.roster[2].connected, 0);
    EXPECT_EQ(s.peers[1], nullptr);
    EXPECT_EQ(s.roster[0].connected, 1) << "the host's own players are never dropped";
    host_race_checks(start + 30 * ns_per_s + 2 * ns_per_ms);
    EXPECT_EQ(s.next_frame, 2u) << "the race goes on without them";
}

TEST_F(RaceChecksTest, MismatchesWhileAResyncIsPendingMakeOneResync) {
    NetplayState& s = netplay_state;
    std::lock_guard lock(s.mutex);
    s.next_frame = 100;
    report(60, {1, 1, 2});
    report(61, {1, 1, 2});
    report(99, {1, 1, 1});
    pass();
    EXPECT_EQ(s.resync_count, 1u);
    EXPECT_EQ(s.resync_frame, 100u);
    EXPECT_EQ(s.hash_start, 100u);
    EXPECT_TRUE(s.hashes.empty());
    EXPECT_EQ(s.notice, "Resyncing the race with the host...");
    report(101, {1, 2, 2});
    pass();
    EXPECT_EQ(s.resync_count, 1u) << "one resync in flight at a time";
    EXPECT_EQ(s.mismatches, 2u) << "the frame was counted once";
    EXPECT_FALSE(s.race_over);
}

TEST_F(RaceChecksTest, FifteenMismatchesOfOneMachineDropItAndTheRaceGoesOn) {
    NetplayState& s = netplay_state;
    std::lock_guard lock(s.mutex);
    mismatch_fifteen_times([](int) { return std::array<uint32_t, 3>{5, 5, 6}; });
    EXPECT_FALSE(s.race_over);
    EXPECT_EQ(s.roster[2].connected, 0);
    EXPECT_EQ(s.roster[1].connected, 1);
    EXPECT_EQ(s.mismatches, 0u);
    EXPECT_EQ(s.status_text, "");
}

TEST_F(RaceChecksTest, FifteenMismatchesOfSeveralMachinesStopTheRace) {
    NetplayState& s = netplay_state;
    std::lock_guard lock(s.mutex);
    mismatch_fifteen_times([](int n) {
        return n % 2 == 0 ? std::array<uint32_t, 3>{5, 6, 5} : std::array<uint32_t, 3>{5, 5, 6};
    });
    EXPECT_TRUE(s.race_over);
    EXPECT_EQ(s.status_text, "The race couldn't be kept in step with Ann's game, which seems to have set it up "
                             "differently. What differed is in the online folder of each game's data folder.");
    EXPECT_EQ(s.roster[1].connected, 1);
    EXPECT_EQ(s.roster[2].connected, 1);
    EXPECT_TRUE(s.hashes.empty());
}

} // namespace
