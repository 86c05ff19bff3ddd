// The collectible hooks on synthetic game memory: a race on one of the sequel's tracks with its
// coins (bits, glows, pickup reach, finds saved per profile), the first game's keys, and the
// extra collectible of the game's own track 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "ozarur/game_memory.hpp"
#include "temp_data_folder.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/content/corvane_tracks.hpp"
#include "vessik/content/world_models.hpp"
#include "vessik/data_store.hpp"
#include "vessik/progress/collectible_hooks.hpp"
#include "vessik/progress/collectibles.hpp"
#include "vessik/progress/player_records.hpp"
#include "vessik/tracks/track_content.hpp"
#include "zarnik/game_heap.hpp"

namespace vessik::collectibles {
namespace {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace reg = ozarur::reg;

constexpr uint32_t objects = 0x80400000;
constexpr uint32_t object_size = 0x100;
constexpr uint32_t names = 0x80300000;

class CollectibleHooksTest : public testing_support::TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        rdram = testsupport::bench_memory();
        std::memset(rdram, 0, testsupport::bench_memory_size);
        reset_for_tests();
        reset_world_models();
        set_choice(0, 0);
        ozarur::reset_context(context);
        game_byte(rdram, 0x8010C3F0) = 2;
        game_half(rdram, 0x8010C3E2) = 1;
    }
    void TearDown() override {
        set_choice(0, 0);
        reset_world_models();
        reset_for_tests();
        TempDataFolder::TearDown();
    }
    static void set_choice(int32_t sequel, int32_t corvane) {
        set_selected_track_game(sequel);
        track1::set_current_track(corvane);
    }
    // Race player n races under record slot n; an empty name races as the guest.
    void set_player(int n, const char* name) {
        uint32_t record = progress::player_record_address(uint32_t(n));
        ozarur::copy_to_game(rdram, record + 2, name, uint32_t(std::strlen(name)) + 1);
        game_byte(rdram, record + 1) = name[0] != 0;
        game_byte(rdram, 0x800C2141 + 40 * n) = uint8_t(n);
        game_word(rdram, 0x800C2164 + 40 * n) = record;
        game_half(rdram, 0x801174F0 + 2 * n) = name[0] != 0 ? 0 : 0xFFFF;
    }
    // Track object i created from the named model at (x, 0, 0).
    uint32_t create(uint32_t i, const char* model, float x = 0.0f) {
        uint32_t name = names + 32 * i;
        ozarur::copy_to_game(rdram, name, model, uint32_t(std::strlen(model)) + 1);
        game_word(rdram, 0x800D5790) = name;
        uint32_t object = objects + object_size * i;
        game_float(rdram, object + 0x2C) = x;
        game_half(rdram, object + 0x68) = 0xFFFF;
        ozarur::set_gpr32(context, reg::v1, object);
        object_hook(rdram, &context);
        return object;
    }
    int32_t found(uint32_t bit) {
        ozarur::set_gpr32(context, reg::a0, bit);
        ozarur::set_gpr32(context, reg::v0, 0xDEAD);
        return found_hook(rdram, &context) ? int32_t(context.gpr[reg::v0]) : -1;
    }
    int32_t collect(uint32_t bit, uint32_t player) {
        ozarur::set_gpr32(context, reg::a0, bit);
        ozarur::set_gpr32(context, reg::a1, player);
        return collect_hook(rdram, &context);
    }
    bool document_written() {
        EXPECT_TRUE(data_store_flush());
        return std::filesystem::exists(data_store_path(data_store_game));
    }

    uint8_t* rdram = nullptr;
    ozarur::GameContext context{};
};

TEST_F(CollectibleHooksTest, ASequelTrackRace) {
    set_choice(3, 0);  // the sequel's race track 3: slot 9
    set_player(0, "ANN");
    set_player(1, "");
    ASSERT_TRUE(zarnik::init_heap(rdram, 0x80E00000));
    race_start_hook(rdram, &context);

    // The coin models are swapped for the sequel's, written once into game heap.
    game_word(rdram, 0x800D5790) = names;
    ozarur::copy_to_game(rdram, names, "KEYG3", 6);
    ozarur::set_gpr32(context, reg::a0, 0x12345678);
    coin_model_hook(rdram, &context);
    uint32_t gold_name = uint32_t(context.gpr[reg::a0]);
    char written[32];
    ozarur::copy_from_game(rdram, written, gold_name, 32);
    EXPECT_EQ(std::string(written, 32), std::string("GOLDCOING_COIN\0\0SILVERCOINS_COI\0", 32));
    ozarur::copy_to_game(rdram, names, "KEYS2", 6);
    coin_model_hook(rdram, &context);
    EXPECT_EQ(uint32_t(context.gpr[reg::a0]), gold_name + 16);

    uint32_t silver = create(0, "KEYS2", 20.0f);
    uint32_t gold = create(1, "KEYG3", 30.0f);
    create(2, "KEY3");
    EXPECT_EQ(game_half(rdram, silver + 0x68), 2);
    EXPECT_EQ(game_half(rdram, gold + 0x68), 11);
    EXPECT_EQ(game_half(rdram, objects + 2 * object_size + 0x68), 0xFFFF);
    EXPECT_EQ(game_float(rdram, gold + 0x54), 9.0f);
    for (uint32_t i = 3; i < 18; i++) create(i, "KEYS0", 100.0f);
    EXPECT_EQ(placed_bits(), (1u << 0) | (1u << 2) | (1u << 11));
    {
        std::lock_guard lock(progress_mutex());
        auto& coins = progress_state().coins;
        ASSERT_EQ(coins.size(), 17u);  // the KEY3 object is none of this track's
        EXPECT_EQ(coins[silver].glow_slot, 160);
        EXPECT_EQ(coins[gold].glow_slot, 161);
        EXPECT_EQ(coins[objects + 17 * object_size].glow_slot, -1);  // the seventeenth
    }

    // Glows in the game states that show them, in the coin's colour.
    struct GlowCase {
        uint32_t state;
        bool shown;
    };
    for (GlowCase c : {GlowCase{3, true}, {6, false}, {10, true}, {0, false}, {5, true}, {4, true}}) {
        game_word(rdram, 0x8010C0D0) = c.state;
        coin_hook(rdram, &context);
        auto glow = world_model(161);
        ASSERT_EQ(glow.has_value(), c.shown) << c.state;
        if (glow) {
            EXPECT_EQ(glow->model, "COIN_GLOWG1");
            EXPECT_EQ(glow->colour, 0xFFC800FFu);
            EXPECT_EQ(glow->position[0], 30.0f);
            EXPECT_EQ(world_model(160)->colour, 0xC8E6FFFFu);
        }
    }

    // Pickup within 9 units, strictly.
    ozarur::set_gpr32(context, reg::a1, gold);
    for (auto [distance, near] : {std::pair{8.9f, 1}, {9.0f, 0}}) {
        game_float(rdram, 0x801124A0 + 852 * 1) = 30.0f - distance;
        ozarur::set_gpr32(context, reg::a0, 0xFFFF0001);  // car 1 in the low 16 bits
        ASSERT_EQ(pickup_hook(rdram, &context), 1);
        EXPECT_EQ(context.gpr[reg::v0], near) << distance;
    }
    ozarur::set_gpr32(context, reg::a1, objects + 2 * object_size);
    EXPECT_EQ(pickup_hook(rdram, &context), 0);

    // The guest's find stays in memory; the profile's is saved.
    EXPECT_EQ(collect(11, 1), 1);
    EXPECT_FALSE(document_written());
    EXPECT_EQ(found(11), 0);  // ANN has not found it
    EXPECT_EQ(collect(11, 0), 1);
    EXPECT_EQ(found(11), 1);
    ASSERT_TRUE(document_written());
    EXPECT_EQ(testing_support::read_json(data_store_path(data_store_game))["collectibles"].dump(),
              R"({"profiles":[{"corvane":[0,0,0,0,0,0,0],"corvane_ps1":[0],"key":"414e4e","name":"ANN",)"
              R"("pellix":[0,0,2048,0,0,0],"stuntpellix":[0,0,0,0],"vessik_extra":[0,0,0,0,0,0,0,0,0,0,0,0]}],)"
              R"("version":1})");
    game_word(rdram, 0x8010C0D0) = 3;
    coin_hook(rdram, &context);
    EXPECT_FALSE(world_model(161).has_value());
    EXPECT_TRUE(world_model(160).has_value());
}

TEST_F(CollectibleHooksTest, WithoutGameHeapTheCoinsKeepTheGamesModels) {
    ASSERT_TRUE(zarnik::init_heap(rdram, 0x80E00000));
    while (zarnik::game_heap_alloc_address(rdram, 1 << 20) != 0) {
    }
    while (zarnik::game_heap_alloc_address(rdram, 16) != 0) {
    }
    set_choice(4, 0);
    race_start_hook(rdram, &context);
    game_word(rdram, 0x800D5790) = names;
    ozarur::copy_to_game(rdram, names, "KEYG0", 6);
    for (int call = 0; call < 2; call++) {
        ozarur::set_gpr32(context, reg::a0, names);
        coin_model_hook(rdram, &context);
        EXPECT_EQ(uint32_t(context.gpr[reg::a0]), names);
    }
    for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(game_byte(rdram, 0x80000000 + i), 0) << i;
}

TEST_F(CollectibleHooksTest, FoundTestAcrossPlayersAndTheTakenSwitch) {
    set_choice(1, 0);
    set_player(0, "ANN");
    set_player(1, "BOB");
    game_half(rdram, 0x8010C3E2) = 2;
    race_start_hook(rdram, &context);
    EXPECT_EQ(collect(4, 0), 1);
    EXPECT_EQ(found(4), 0);
    EXPECT_EQ(collect(4, 1), 1);
    EXPECT_EQ(found(4), 1);

    game_byte(rdram, 0x800FAE6C) = 1;  // everything counts as taken: found, nothing recorded
    EXPECT_EQ(found(5), 1);
    EXPECT_EQ(collect(5, 0), 1);
    game_byte(rdram, 0x800FAE6C) = 0;
    game_word(rdram, 0x8010C3E8) = 3;
    EXPECT_EQ(collect(5, 0), 1);
    EXPECT_EQ(found(5), 0);

    set_choice(0, 0);  // the game's own track 2: its own machinery
    EXPECT_EQ(found(4), -1);
    EXPECT_EQ(collect(4, 0), 0);
}

TEST_F(CollectibleHooksTest, KeysOfTheFirstGameAndTheExtraOfTrack2) {
    set_choice(0, 2);  // the first game's track 2: slot 1
    set_player(0, "ANN");
    race_start_hook(rdram, &context);
    uint32_t key8 = create(0, "KEY8");
    uint32_t keyp4 = create(1, "KEYP4");
    create(2, "KEYS2");
    create(3, "KEY8X");
    EXPECT_EQ(game_half(rdram, key8 + 0x68), 7);
    EXPECT_EQ(game_half(rdram, keyp4 + 0x68), 11);
    EXPECT_EQ(placed_bits(), (1u << 7) | (1u << 11));
    {
        std::lock_guard lock(progress_mutex());
        EXPECT_TRUE(progress_state().coins.empty());  // keys have no glow
    }
    game_word(rdram, 0x800D5790) = names;
    ozarur::set_gpr32(context, reg::a0, 0x1234);
    coin_model_hook(rdram, &context);
    EXPECT_EQ(context.gpr[reg::a0], 0x1234);

    // Bit 16 on the game's own track 2 is bit 0 of slot 20, a fifth can of that track.
    set_choice(0, 0);
    EXPECT_EQ(found(16), 0);
    EXPECT_EQ(collect(16, 0), 1);
    EXPECT_EQ(found(16), 1);
    EXPECT_TRUE(track2_extra_found("ANN", false));
    EXPECT_EQ(found(15), -1);
}

TEST_F(CollectibleHooksTest, CoinsKeepThePoseFirstSeenAndProfilesFollowTheGame) {
    set_choice(2, 0);
    race_start_hook(rdram, &context);
    uint32_t coin = create(0, "KEYS1");
    constexpr uint32_t record = 0x80500000, other = 0x80500100;
    game_half(rdram, coin + 0x62) = 7;
    game_half(rdram, record + 12) = 40;
    auto step = [&](uint32_t t3, uint32_t value) {
        ozarur::set_gpr32(context, reg::s0, coin);
        ozarur::set_gpr32(context, reg::t3, t3);
        ozarur::set_gpr32(context, reg::a0, value);
        coin_frame_hook(rdram, &context);
        return uint32_t(context.gpr[reg::a0]);
    };
    EXPECT_EQ(step(record, 41), 40u);
    EXPECT_EQ(step(record, 42), 40u);
    EXPECT_EQ(step(other, 43), 43u);
    game_half(rdram, coin + 0x62) = 8;
    EXPECT_EQ(step(record, 44), 44u);

    // The frame hook's copy of the player records: in use, named, first of a name.
    set_player(0, "ANN");
    set_player(3, "ANN");
    game_half(rdram, progress::player_record_address(0) + 0x18 + 2 * 4) = 0x0103;
    game_half(rdram, 0x800C1DBC + 2 * 5) = 0x0001;
    coin_hook(rdram, &context);
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    ASSERT_EQ(state.game_profiles.size(), 1u);
    EXPECT_EQ(state.game_profiles[0].key, "ANN");
    EXPECT_EQ(state.game_profiles[0].tracks[4], 0x0103);
    EXPECT_EQ(state.guest_tracks[5], 0x0001);
}

} // namespace
} // namespace vessik::collectibles
