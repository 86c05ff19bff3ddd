// The shared synthetic race run frame by frame through race_frame_step with every routine below
// it built: each part of the race moves as the frame drives it, and 600 frames leave the same
// records in every run, in this process and in a child, equal to a digest recorded here.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/path_movers.hpp"
#include "gamecode/main_b/race_frame.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/synthetic_race.hpp"

namespace gamecode::testing {
namespace {

namespace cr = car_record;
namespace rf = race_frame;
namespace sr = synthetic_race;

class SyntheticRaceTest : public GameCodeTest {
protected:
    float clock() const { return mem.f32(rf::physics_dt_scale); }
    float distance_from_centre(uint32_t car) const { return std::hypot(mem.f32(car + cr::lead_point), mem.f32(car + cr::lead_point + 8)); }

    // A fresh race run for `frames` frames; the digest of its records.
    uint64_t run_race(int frames) {
        clear_game_memory(rdram);
        mem.heap().reset();
        ozarur::reset_context(ctx);
        ozarur::set_gpr32(ctx, ozarur::reg::sp, bench_memory::stack_top);
        const SyntheticRace race = write_synthetic_race(mem);
        for (int n = 0; n < frames; ++n) {
            synthetic_race_frame(mem, ctx);
        }
        return state_hash(rdram, race.state());
    }
};

TEST_F(SyntheticRaceTest, EveryPartOfTheRaceMovesFrameByFrame) {
    const SyntheticRace race = write_synthetic_race(mem);
    std::vector<float> start_z;
    for (const Car& car : race.cars) {
        start_z.push_back(mem.f32(car.record + cr::position + 8));
    }
    for (int n = 1; n <= 120; ++n) {
        synthetic_race_frame(mem, ctx);
        SCOPED_TRACE(n);
        // The players' cars every frame, the computer cars three a frame in turn.
        for (uint32_t i = 0; i < 8; ++i) {
            const float last = mem.f32(race.cars[i].record + cr::last_control_time);
            if (i < sr::players) {
                ASSERT_EQ(last, clock()) << i;
            } else {
                ASSERT_LE(clock() - last, 1.5f * sr::frame_time) << i;
            }
        }
        ASSERT_EQ(mem.s16(rf::car_physics_state), n % 2 == 0 ? 0 : 3);
    }
    // Two seconds on: every car drives off along its lane and keeps to it, standing on its
    // wheels; the movers, at 40 a second, have passed their second point on the circle's chords.
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const uint32_t car = race.cars[i].record;
        EXPECT_GT(mem.f32(car + cr::position + 8) - start_z[i], 10.0f);
        const float lane = sr::lane_radius + 8.0f * float(i < 2 ? 3 * i : (i < 6 ? i - 2 : i - 5));
        EXPECT_NEAR(distance_from_centre(car), lane, 2.0f);
        EXPECT_EQ(mem.u8(car + cr::wrecked), 0);
        for (uint32_t w = 0; w < 4; ++w) {
            EXPECT_EQ(mem.u32(car + cr::wheel_contact + 4 * w), 2u) << "wheel " << w;
        }
    }
    for (uint32_t m = 0; m < sr::movers; ++m) {
        const uint32_t car = race.mover_cars + cr::size * m;
        EXPECT_GT(distance_from_centre(car), sr::mover_radius * 0.96f);
        EXPECT_LE(distance_from_centre(car), sr::mover_radius);
        EXPECT_EQ(mem.u8(path_movers::records + path_movers::size * m + path_movers::point_index), 2 + 6 * m);
        EXPECT_NEAR(std::hypot(mem.f32(car + cr::velocity), mem.f32(car + cr::velocity + 8)), float(sr::mover_speed), 1e-3f);
    }
}

// 600 frames of the race (ten seconds) digested. A change of any rounding (a compiler, a flag,
// an order of operations) changes it; a change of the synthetic race itself does too, and then
// the value is recorded anew.
constexpr uint64_t recorded_digest = 0x4cfe758cfa15a961ull;
constexpr int digest_frames = 600;

TEST_F(SyntheticRaceTest, SixHundredFramesGiveTheRecordedDigestInEveryRun) {
    const uint64_t first = run_race(digest_frames);
    EXPECT_EQ(run_race(digest_frames), first);
    EXPECT_EQ(run_race(digest_frames), first);

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        const uint64_t digest = run_race(digest_frames);
        const bool written = write(pipe_fds[1], &digest, sizeof digest) == sizeof digest;
        _exit(written ? 0 : 1);
    }
    close(pipe_fds[1]);
    uint64_t from_child = 0;
    const ssize_t got = read(pipe_fds[0], &from_child, sizeof from_child);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, ssize_t(sizeof from_child));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(from_child, first);

    char shown[32];
    std::snprintf(shown, sizeof shown, "0x%016llx", static_cast<unsigned long long>(first));
    EXPECT_EQ(first, recorded_digest) << "digest " << shown;
}

} // namespace
} // namespace gamecode::testing
