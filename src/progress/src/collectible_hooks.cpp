// The collectible hooks: keys and coins of the added tracks through the game's own collectible
// machinery, with finds kept per profile in the progress store.
#include "vessik/progress/collectible_hooks.hpp"

#include <cstdio>
#include <cstring>
#include <string>

#include "ozarur/game_memory.hpp"
#include "vessik/content/added_collectibles.hpp"
#include "vessik/content/audiopellix.hpp"
#include "vessik/content/corvane_tracks.hpp"
#include "vessik/content/world_models.hpp"
#include "vessik/online/race_players.hpp"
#include "vessik/progress/collectibles.hpp"
#include "vessik/progress/player_records.hpp"
#include "vessik/tracks/track_content.hpp"
#include "zarnik/game_heap.hpp"

namespace vessik::collectibles {

namespace {

namespace reg = ozarur::reg;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

constexpr uint32_t current_game_track = 0x8010C3F0;
constexpr uint32_t human_players = 0x8010C3E2;
constexpr uint32_t everything_taken = 0x800FAE6C;
constexpr uint32_t collect_state = 0x8010C3E8;
constexpr uint32_t glow_state = 0x8010C0D0;
constexpr uint32_t created_model_name = 0x800D5790;
constexpr uint32_t car_positions = 0x801124A0;
constexpr uint32_t car_position_stride = 852;
constexpr uint32_t guest_track_masks = 0x800C1DBC;
constexpr uint32_t race_player_record_word = 0x800C2164;
constexpr uint32_t race_player_stride = 40;
constexpr uint32_t record_track_masks = 0x18;
constexpr uint32_t record_in_use = 1;

// Track objects.
constexpr uint32_t object_position = 0x2C;
constexpr uint32_t object_reach = 0x54;
constexpr uint32_t object_animation_key = 0x62;
constexpr uint32_t object_bit = 0x68;
constexpr uint32_t animation_value = 12;

constexpr uint32_t added_tracks_place = 2;  // game track the added tracks are raced in
constexpr uint32_t stunt_arenas_place = 11;
constexpr int32_t first_coin_slot = 7;
constexpr int32_t last_coin_slot = 16;
constexpr int32_t ps1_key_slot = 17;
constexpr int32_t track2_extra_slot = 20;
constexpr uint32_t track2_extra_bit = 16;
constexpr uint32_t first_glow_slot = 160;
constexpr uint32_t glow_count = 16;
constexpr uint32_t model_name_length = 16;
constexpr float coin_reach = 9.0f;
constexpr float pickup_reach_squared = 81.0f;
constexpr uint32_t gold_glow = 0xFFC800FF;
constexpr uint32_t silver_glow = 0xC8E6FFFF;
constexpr int32_t coin_sound = 6;

bool coin_slot(int32_t slot) { return slot >= first_coin_slot && slot <= last_coin_slot; }
bool key_slot(int32_t slot) { return (slot >= 0 && slot < first_coin_slot) || slot == ps1_key_slot; }

// The collectible slot of the current race, -1 none. `added_slot` is the store's, read under the
// mutex by the caller.
int32_t race_slot(uint8_t* rdram, int32_t added_slot) {
    uint32_t track = game_byte(rdram, current_game_track);
    if (track == stunt_arenas_place) {
        int32_t arena = stunt_arena_selected();
        return arena >= 1 && arena <= 4 ? 12 + arena : -1;
    }
    if (track != added_tracks_place) return -1;
    if (int32_t corvane = track1::current_track(); corvane >= 1 && corvane <= 7) return corvane - 1;
    if (int32_t sequel = selected_track_game(); sequel >= 1 && sequel <= 6) return sequel + 6;
    if (track_mod::current_slot() >= 0 && added_slot >= 0) return added_slot;
    return -1;
}

struct SlotBit {
    int32_t slot = -1;
    uint32_t bit = 0;
};

// The found and collect hooks' slot: the race's, or bit 16 on the game's own track 2 as bit 0 of
// slot 20 (the game's track masks have no room for it).
SlotBit race_slot_bit(uint8_t* rdram, int32_t added_slot, uint32_t bit) {
    int32_t slot = race_slot(rdram, added_slot);
    if (slot >= 0) return {slot, bit};
    if (bit == track2_extra_bit && game_byte(rdram, current_game_track) == added_tracks_place &&
        selected_track_game() == 0 && track1::current_track() == 0 && track_mod::current_slot() < 0 &&
        brimlow::current_track() == 0) {
        return {track2_extra_slot, 0};
    }
    return {};
}

uint16_t bit_mask(uint32_t bit) { return bit < 16 ? uint16_t(1u << bit) : 0; }

std::string model_name_at(uint8_t* rdram, uint32_t address) {
    std::string name;
    for (uint32_t i = 0; i < model_name_length; i++) {
        char c = char(game_byte(rdram, address + i));
        if (c == 0) return name;
        name.push_back(c);
    }
    return name;  // 16 bytes without an end: matches no collectible
}

// "<prefix><digit>" with the digit in first..last: the digit, else -1.
int numbered(const std::string& name, const char* prefix, char first, char last) {
    size_t length = std::strlen(prefix);
    if (name.size() != length + 1 || name.compare(0, length, prefix) != 0) return -1;
    char digit = name[length];
    return digit >= first && digit <= last ? digit - first : -1;
}

// The collectible bit of a model name in a slot, -1 when the name is none of its collectibles.
int collectible_bit(const std::string& name, int32_t slot) {
    if (key_slot(slot)) {
        if (slot != ps1_key_slot) {
            if (int n = numbered(name, "KEY", '1', '8'); n >= 0) return n;
        }
        if (int n = numbered(name, "KEYP", '1', '4'); n >= 0) return 8 + n;
        return -1;
    }
    if (int n = numbered(name, "KEYS", '0', '7'); n >= 0) return n;
    if (int n = numbered(name, "KEYG", '0', '7'); n >= 0) return 8 + n;
    return -1;
}

// The masks race player n records into, with the mutex held: its profile's (created when
// missing) or the guest's.
SlotMasks& player_masks(uint8_t* rdram, ProgressState& state, int32_t player) {
    std::string key = get_progress(rdram, player);
    return key.empty() ? state.guest_slots : state.profile_slots[key];
}

// Every race player 0..n-1 has the bit; true for n <= 0.
bool all_players_found(uint8_t* rdram, ProgressState& state, int32_t slot, uint32_t bit) {
    int32_t players = int16_t(game_half(rdram, human_players));
    for (int32_t player = 0; player < players; player++) {
        if ((player_masks(rdram, state, player).masks[size_t(slot)] & bit_mask(bit)) == 0) return false;
    }
    return true;
}

void hide_glows_locked(ProgressState& state) {
    for (uint32_t i = 0; i < glow_count; i++) hide_world_model(first_glow_slot + i);
    state.coins_shown = false;
}

bool glow_state_shown(uint32_t value) { return value == 3 || value == 4 || value == 5 || value == 10; }

void place_glow(uint8_t* rdram, uint32_t object, const CoinEntry& coin) {
    WorldModel glow;
    glow.model = "COIN_GLOWG1";
    glow.orientation[0] = glow.orientation[4] = glow.orientation[8] = 1.0f;
    for (uint32_t i = 0; i < 3; i++) glow.position[i] = game_float(rdram, object + object_position + 4 * i);
    glow.colour = coin.gold ? gold_glow : silver_glow;
    glow.player_filter = -1;
    glow.flags_a[0] = 0;
    glow.flags_a[1] = 1;
    glow.value = 3.0f;
    place_world_model(uint32_t(coin.glow_slot), glow);
}

std::vector<GameProfile> read_game_profiles(uint8_t* rdram) {
    auto read_masks = [&](uint32_t record) {
        TrackMasks masks{};
        for (uint32_t t = 0; t < game_track_count; t++) masks[t] = game_half(rdram, record + record_track_masks + 2 * t);
        return masks;
    };
    std::vector<GameProfile> profiles;
    for (uint32_t slot = 0; slot < progress::player_record_slots; slot++) {
        uint32_t record = progress::player_record_address(slot);
        if ((game_byte(rdram, record + record_in_use) & 1) == 0) continue;
        std::string name = progress::player_record_name(rdram, slot);
        if (name.empty()) continue;
        bool known = false;
        for (const GameProfile& profile : profiles) known = known || profile.key == name;
        if (!known) profiles.push_back({name, read_masks(record)});
    }
    // The records the two local players race with hold the masks of this race.
    if (online::first_local_race_player() < 0) {
        for (int32_t player = 0; player < 2; player++) {
            std::string name = get_progress(rdram, player);
            if (name.empty()) continue;
            uint32_t record = game_word(rdram, race_player_record_word + race_player_stride * uint32_t(player));
            for (GameProfile& profile : profiles) {
                if (profile.key == name) profile.tracks = read_masks(record);
            }
        }
    }
    return profiles;
}

} // namespace

void coin_hook(uint8_t* rdram, ozarur::GameContext* context) {
    arcadepellix::checkpoint_models(rdram, context);
    std::vector<GameProfile> profiles = read_game_profiles(rdram);
    TrackMasks guest{};
    for (uint32_t t = 0; t < game_track_count; t++) guest[t] = game_half(rdram, guest_track_masks + 2 * t);

    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    state.game_profiles = std::move(profiles);
    state.guest_tracks = guest;
    if (!state.coins.empty() && coin_slot(race_slot(rdram, state.added_slot)) &&
        glow_state_shown(game_word(rdram, glow_state))) {
        for (const auto& [object, coin] : state.coins) {
            if (coin.glow_slot < 0) continue;
            if (coin.found) {
                hide_world_model(uint32_t(coin.glow_slot));
            } else {
                place_glow(rdram, object, coin);
                state.coins_shown = true;
            }
        }
    } else if (state.coins_shown) {
        hide_glows_locked(state);
    }
}

void race_start_hook(uint8_t* rdram, ozarur::GameContext*) {
    int32_t added = -1;
    if (game_byte(rdram, current_game_track) == added_tracks_place && track_mod::current_slot() >= 0 &&
        track_mod::current_kind() == 0) {
        added = current_track_collectible_slot();
    }
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    state.coins.clear();
    hide_glows_locked(state);
    state.added_slot = added;
    state.placed_mask = 0;
}

void object_hook(uint8_t* rdram, ozarur::GameContext* context) {
    uint32_t object = uint32_t(context->gpr[reg::v1]);
    int32_t slot;
    {
        std::lock_guard lock(progress_mutex());
        slot = race_slot(rdram, progress_state().added_slot);
    }
    if (slot < 0) return;
    int bit = collectible_bit(model_name_at(rdram, game_word(rdram, created_model_name)), slot);
    if (bit < 0) return;
    game_half(rdram, object + object_bit) = uint16_t(bit);
    {
        std::lock_guard lock(progress_mutex());
        progress_state().placed_mask |= bit_mask(uint32_t(bit));
    }
    if (!coin_slot(slot)) return;
    game_float(rdram, object + object_reach) = coin_reach;
    load_pellix_models(rdram);
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    bool found = int16_t(game_half(rdram, human_players)) >= 1 && all_players_found(rdram, state, slot, uint32_t(bit));
    size_t before = state.coins.size();
    CoinEntry& coin = state.coins[object];
    coin = CoinEntry{};
    coin.glow_slot = before < glow_count ? int32_t(first_glow_slot + before) : -1;
    coin.gold = bit > 7;
    coin.bit = bit;
    coin.found = found;
}

int32_t found_hook(uint8_t* rdram, ozarur::GameContext* context) {
    if (online::first_local_race_player() >= 0) {
        ozarur::set_gpr32(*context, reg::v0, 0);
        return 1;
    }
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    SlotBit target = race_slot_bit(rdram, state.added_slot, uint32_t(context->gpr[reg::a0]));
    if (target.slot < 0) return 0;
    bool found = game_byte(rdram, everything_taken) != 0 || all_players_found(rdram, state, target.slot, target.bit);
    ozarur::set_gpr32(*context, reg::v0, found ? 1 : 0);
    return 1;
}

int32_t collect_hook(uint8_t* rdram, ozarur::GameContext* context) {
    uint32_t bit = uint32_t(context->gpr[reg::a0]);
    int32_t player = int32_t(context->gpr[reg::a1]);
    SlotBit target;
    bool added = false;
    {
        std::lock_guard lock(progress_mutex());
        ProgressState& state = progress_state();
        target = race_slot_bit(rdram, state.added_slot, bit);
        if (target.slot < 0) return 0;
        if (game_byte(rdram, everything_taken) != 0 || game_word(rdram, collect_state) == 3) return 1;
        std::string key = get_progress(rdram, player);
        SlotMasks& masks = key.empty() ? state.guest_slots : state.profile_slots[key];
        uint16_t& mask = masks.masks[size_t(target.slot)];
        added = (mask & bit_mask(target.bit)) == 0 && bit_mask(target.bit) != 0;
        mask |= bit_mask(target.bit);
        for (auto& [object, coin] : state.coins) {
            if (uint32_t(coin.bit) == target.bit) coin.found = true;
        }
        if (added && !key.empty()) save();
    }
    if (added && coin_slot(target.slot) && audiopellix::banks_loaded()) {
        audiopellix::play_effect(coin_sound, 1.0f, 0.0f, 1.0f, -1.0f);
    }
    return 1;
}

int32_t pickup_hook(uint8_t* rdram, ozarur::GameContext* context) {
    int32_t car = int16_t(context->gpr[reg::a0]);
    uint32_t object = uint32_t(context->gpr[reg::a1]);
    {
        std::lock_guard lock(progress_mutex());
        if (!progress_state().coins.contains(object)) return 0;
    }
    bool near = false;
    if (car >= 0) {
        uint32_t position = car_positions + car_position_stride * uint32_t(car);
        float dx = game_float(rdram, object + object_position) - game_float(rdram, position);
        float dy = game_float(rdram, object + object_position + 4) - game_float(rdram, position + 4);
        float dz = game_float(rdram, object + object_position + 8) - game_float(rdram, position + 8);
        near = dx * dx + dy * dy + dz * dz < pickup_reach_squared;
    }
    ozarur::set_gpr32(*context, reg::v0, near ? 1 : 0);
    return 1;
}

void coin_model_hook(uint8_t* rdram, ozarur::GameContext* context) {
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    if (!coin_slot(race_slot(rdram, state.added_slot))) return;
    int bit = collectible_bit(model_name_at(rdram, game_word(rdram, created_model_name)), first_coin_slot);
    if (bit < 0) return;
    if (state.coin_names == 0) {
        uint32_t block = zarnik::game_heap_alloc_address(rdram, 2 * model_name_length);
        if (block == 0) {
            // Writing the names through address 0 would corrupt low game memory: keep the
            // game's own model.
            if (!state.coin_names_refused) {
                std::fprintf(stderr, "[Progress] No game memory for the sequel's coin models; the game's keys stay\n");
                state.coin_names_refused = true;
            }
            return;
        }
        char names[2 * model_name_length] = "GOLDCOING_COIN";
        std::strncpy(names + model_name_length, "SILVERCOINS_COI", model_name_length);
        ozarur::copy_to_game(rdram, block, names, sizeof names);
        state.coin_names = block;
    }
    bool gold = bit > 7;
    ozarur::set_gpr32(*context, reg::a0, gold ? state.coin_names : state.coin_names + model_name_length);
}

void coin_frame_hook(uint8_t* rdram, ozarur::GameContext* context) {
    uint32_t object = uint32_t(context->gpr[reg::s0]);
    uint32_t record = uint32_t(context->gpr[reg::t3]);
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    auto found = state.coins.find(object);
    if (found == state.coins.end()) return;
    CoinEntry& coin = found->second;
    if (!coin.seen) {
        coin.seen = true;
        coin.frame_record = record;
        coin.frame_key = game_half(rdram, object + object_animation_key);
        coin.frame_value = game_half(rdram, record + animation_value);
    } else if (coin.frame_record != record) {
        return;
    }
    // The coin keeps the pose it had when first seen.
    if (game_half(rdram, object + object_animation_key) == coin.frame_key) {
        ozarur::set_gpr32(*context, reg::a0, coin.frame_value);
    }
}

uint16_t placed_bits() {
    std::lock_guard lock(progress_mutex());
    return progress_state().placed_mask;
}

int32_t added_track_slot() {
    if (track_mod::current_slot() < 0) return -1;
    std::lock_guard lock(progress_mutex());
    return progress_state().added_slot;
}

void hide_coin_glows() {
    std::lock_guard lock(progress_mutex());
    hide_glows_locked(progress_state());
}

void forget_game_memory() {
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    state.coin_names = 0;
    state.coin_names_refused = false;
    state.coins.clear();
}

} // namespace vessik::collectibles
