// Hosting and joining in this process, seating local players, and the host's race start.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

#include "session_fixture.hpp"

namespace {

using namespace vessik::online;
using online_test::ScopedEnv;
using online_test::SessionTest;

TEST_F(SessionTest, JoinRefusesAddressesItCannotUseWithTheirTexts) {
    struct Case {
        const char* typed;
        const char* status;
    } cases[] = {
        {"fe80::1", "IPv6 addresses aren't supported yet. Use the host's IPv4 address."},
        {"[::1]:47100", "IPv6 addresses aren't supported yet. Use the host's IPv4 address."},
        {"192.168.1.5:0", "That port isn't valid."},
        {"192.168.1.5:abc", "That port isn't valid."},
        {":70000", "That port isn't valid."},
        {":7000", "Couldn't find the address \":7000\"."},
        {"", "Couldn't find the address \"\"."},
        {"   ", "Couldn't find the address \"   \"."},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(join(c.typed)) << c.typed;
        EXPECT_EQ(status_text(), c.status) << c.typed;
        EXPECT_EQ(lobby_state(), uint32_t(LobbyState::Offline)) << c.typed;
    }
    EXPECT_TRUE(join(" 127.0.0.1 "));
    EXPECT_EQ(lobby_state(), uint32_t(LobbyState::Joining));
    EXPECT_EQ(port(), default_port);
    EXPECT_EQ(status_text(), "");
}

TEST_F(SessionTest, HostingOnATakenPortFailsAndLeavingKeepsTheText) {
    int taken = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    uint16_t number = ntohs(address.sin_port);
    EXPECT_FALSE(host(HostRequest{"", number, 8, false}));
    std::string text = "Couldn't open UDP port " + std::to_string(number) + " (is another program or another lobby using it?).";
    EXPECT_EQ(status_text(), text);
    EXPECT_EQ(lobby_state(), uint32_t(LobbyState::Offline));
    leave();
    EXPECT_EQ(status_text(), text);
    EXPECT_FALSE(is_host());
    ::close(taken);
}

TEST_F(SessionTest, AHostedLobbyNamesItselfSeatsTheHostAndItsTestPlayers) {
    set_player_name("Ann");
    {
        ScopedEnv fake("VESSIK_ONLINE_FAKE", "3");
        ASSERT_TRUE(host(HostRequest{"", 0, 8, false}));
    }
    EXPECT_TRUE(is_host());
    EXPECT_EQ(lobby_name(), "Ann's lobby");
    std::vector<RosterSlot> slots = roster();
    EXPECT_EQ(slots[0].name, "Ann");
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(slots[i].name, "Fake " + std::to_string(i + 1));
        EXPECT_EQ(slots[i].lobby_status, 4);
        EXPECT_EQ(slots[i].car.number(), i);
        EXPECT_EQ(slots[i].connected, 0);
    }
    EXPECT_EQ(slots[4].active, 0);
    for (const RosterSlot& slot : slots) EXPECT_EQ(slot.in_race, 0);

    ASSERT_TRUE(host(HostRequest{std::string(40, 'L'), 0, 12, false}));
    EXPECT_EQ(lobby_name(), std::string(32, 'L'));
    EXPECT_EQ(max_players(), 8);
    leave();
    EXPECT_FALSE(is_host());
}

TEST_F(SessionTest, SeatingFollowsAMachinesLocalPlayersWithinMaxPlayers) {
    NetplayState& s = netplay_state;
    std::lock_guard lock(s.mutex);
    s.max_players = 3;
    s.roster[0] = RosterSlot{};
    s.roster[0].active = 1;
    s.roster[0].name = "Sixteen chars ab";
    s.roster[1].active = 1;
    s.roster[1].machine = 1;
    s.roster[1].name = "Client";
    std::vector<LocalPlayer> three(3);
    three[2].name = "\tZed\x01";
    seat_local_players(0, three);
    EXPECT_EQ(s.roster[2].active, 1);
    EXPECT_EQ(s.roster[2].name, "Sixteen chars  2");
    EXPECT_EQ(s.roster[3].active, 0) << "the third player finds no room";
    EXPECT_EQ(s.local_counts[0], 3u);

    s.roster[1] = RosterSlot{};
    seat_local_players(0, three);
    EXPECT_EQ(s.roster[1].active, 1);
    EXPECT_EQ(s.roster[1].local_index, 2);
    EXPECT_EQ(s.roster[1].name, "Zed");

    seat_local_players(0, std::vector<LocalPlayer>(1));
    EXPECT_EQ(s.roster[0].active, 1);
    EXPECT_EQ(s.roster[1].active, 0);
    EXPECT_EQ(s.roster[2].active, 0);
}

// The host's lobby with Ann (slot 1) ready to race; each case spoils it.
class RaceStartTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        set_player_name("Host");
        ASSERT_TRUE(host(HostRequest{"", 0, 8, false}));
    }
    // Edits the roster as joined machines would have left it.
    void edit(const std::function<void(NetplayState&)>& change) {
        std::lock_guard lock(netplay_state.mutex);
        add_client(1, "Ann");
        change(netplay_state);
    }
    static void add_client(int slot, const char* name, int machine = -1) {
        RosterSlot& r = netplay_state.roster[slot];
        r = RosterSlot{};
        r.active = 1;
        r.connected = 1;
        r.machine = uint8_t(machine < 0 ? slot : machine);
        r.lobby_status = 4;
        r.name = name;
        r.local_index = uint8_t(machine < 0 ? 0 : slot - machine);
        if (machine < 0) netplay_state.local_counts[slot] = 1;
    }
};

TEST_F(RaceStartTest, TheInputDelayFollowsTheHighestPing) {
    struct Case {
        uint16_t ping;
        uint32_t delay;
    } cases[] = {{0, 1}, {28, 1}, {29, 2}, {61, 2}, {62, 3}, {227, 8}, {259, 8}, {260, 8}, {9999, 8}};
    for (const Case& c : cases) {
        edit([&](NetplayState& s) {
            s.roster[1].ping_ms = c.ping;
            // A machine that left still counts for the ping.
            add_client(2, "Gone");
            s.roster[2].connected = 0;
            s.roster[2].lobby_status = 0;
        });
        ASSERT_TRUE(start_race(RaceSettings{})) << status_text();
        EXPECT_EQ(input_delay(), c.delay) << c.ping;
        EXPECT_EQ(lobby_state(), uint32_t(LobbyState::Loading));
        end_race(no_frame);
    }
}

TEST_F(RaceStartTest, TheFirstObstacleOfTheLowestSlotIsTheStatusText) {
    struct Case {
        const char* what;
        std::function<void(NetplayState&)> change;
        uint8_t required_games;
        const char* status;
    } cases[] = {
        {"no car", [](NetplayState& s) { s.roster[1].lobby_status = 1; }, 0, "Ann hasn't picked a car."},
        {"missing ROM", [](NetplayState& s) { s.roster[1].games = game_pellix; }, game_pellix | game_brimlow,
         "Ann doesn't have a game ROM this race needs (the Games tab)."},
        {"other settings", [](NetplayState& s) { s.roster[1].text = "fast"; }, 0,
         "Waiting for Ann's game to take your settings (a menu is open on it)."},
        {"lowest slot first",
         [](NetplayState& s) {
             add_client(2, "Bob");
             s.roster[2].lobby_status = 0;
             s.roster[1].text = "fast";
         },
         0, "Waiting for Ann's game to take your settings (a menu is open on it)."},
        {"lobby full",
         [](NetplayState& s) {
             add_client(2, "Bob");
             add_client(3, "Bob 2", 2);
             s.local_counts[2] = 3;
         },
         0,
         "The lobby is full: 2 of Bob's 3 players fit (Max Players is 8). A player there has to leave Select Player "
         "for the race to start."},
        {"Brimlow car",
         [](NetplayState& s) {
             s.roster[0].games = game_pellix | game_brimlow;
             add_client(3, "Cid");
             s.roster[3].car.bytes[0] = 40;
             s.roster[3].games = game_brimlow;
         },
         0, "Ann doesn't have the Brimlow ROM that Cid's car needs (the Games tab)."},
        {"Pellix before Brimlow",
         [](NetplayState& s) {
             s.roster[0].games = game_pellix | game_brimlow;
             add_client(3, "Cid");
             s.roster[3].car.bytes[0] = 40;
             s.roster[3].games = game_pellix | game_brimlow;
             s.roster[2] = s.roster[3];
             s.roster[2].machine = 2;
             s.roster[2].name = "Dee";
             s.roster[2].car.bytes[0] = 121;
             s.local_counts[2] = 1;
         },
         0, "Ann doesn't have the Pellix ROM that Dee's car needs (the Games tab)."},
    };
    for (const Case& c : cases) {
        edit(c.change);
        RaceSettings settings;
        settings.required_games = c.required_games;
        EXPECT_FALSE(start_race(settings)) << c.what;
        EXPECT_EQ(status_text(), c.status) << c.what;
        EXPECT_EQ(lobby_state(), uint32_t(LobbyState::Lobby)) << c.what;
        std::lock_guard lock(netplay_state.mutex);
        EXPECT_EQ(netplay_state.race_settings.required_games, c.required_games) << "the offer is kept";
        for (int i = 2; i < roster_size; i++) netplay_state.roster[i] = RosterSlot{};
        netplay_state.local_counts.fill(0);
    }
}

TEST_F(RaceStartTest, TheSeedSwitchFixesTheSeedAndOnlyTheHostInTheLobbyStarts) {
    edit([](NetplayState&) {});
    {
        ScopedEnv seed("VESSIK_ONLINE_SEED", "0x10");
        ASSERT_TRUE(start_race(RaceSettings{}));
    }
    EXPECT_EQ(race_seed(), 16u);
    EXPECT_EQ(race_players()[1].name, "Ann");
    {
        std::lock_guard lock(netplay_state.mutex);
        netplay_state.status_text = "kept";
    }
    RaceSettings other;
    other.track_id = 9;
    EXPECT_FALSE(start_race(other)) << "a race is set up already";
    EXPECT_EQ(status_text(), "kept");
    EXPECT_EQ(race_settings().track_id, 0);
}

} // namespace
