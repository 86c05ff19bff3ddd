#pragma once
// In-process online tests share the one session block: every test starts from and leaves it
// offline and default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "vessik/online/netplay_state.hpp"
#include "vessik/online/session.hpp"

namespace online_test {

inline void reset_session() {
    using namespace vessik::online;
    leave();
    set_session_observer(nullptr);
    NetplayState& s = netplay_state;
    std::lock_guard lock(s.mutex);
    end_session();
    reset_race_sync();
    s.race_players.fill(RosterSlot{});
    s.local_counts.fill(0);
    s.max_players = roster_size;
    s.status_text.clear();
    s.lobby_name.clear();
    s.player_name = "Player";
    s.profile_name.clear();
    s.slot_text.clear();
    s.games = 0;
    s.mod_cars = {};
    s.local_players = {LocalPlayer{}};
    s.race_settings = RaceSettings{};
    s.input_delay = 1;
    s.port = default_port;
    s.pending.fill(PendingPeer{});
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { reset_session(); }
    void TearDown() override { reset_session(); }
};

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace online_test
