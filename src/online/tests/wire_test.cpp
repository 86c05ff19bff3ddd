// Protocol 12's byte forms: the reader never reads past a message and fails every cut one,
// writers cut over-long fields; names and other machines' texts are cleaned.
#include <gtest/gtest.h>

#include <functional>

#include "vessik/online/clock.hpp"
#include "vessik/online/lan.hpp"
#include "vessik/online/session.hpp"
#include "vessik/online/upnp.hpp"
#include "vessik/online/wire.hpp"

namespace {

using namespace vessik::online;

RosterSlot sample_slot(int i) {
    RosterSlot s;
    s.active = 1;
    s.connected = i % 2;
    s.machine = uint8_t(i);
    s.local_index = uint8_t(i % 4);
    s.lobby_status = 4;
    s.name = "P" + std::to_string(i);
    s.ping_ms = uint16_t(100 + i);
    s.car.bytes = {uint8_t(i), 1, 2, 3, 4, 5, 6};
    s.games = 5;
    s.track_hash = 0xA0B0C0D0u + uint32_t(i);
    s.track_missing = 1;
    s.mod_cars[63] = 0xDEADBEEF;
    s.text = "settings " + std::to_string(i);
    return s;
}

RaceSettings sample_settings() {
    RaceSettings s;
    s.arena_kind = 1;
    s.track_id = 12;
    s.options[31] = 9;
    s.required_games = game_pellix;
    s.battle_points = 3;
    s.track_key = "key";
    s.track_name = "name";
    s.circuit_state = {1, 2, 3};
    return s;
}

// A message read back whole, and every cut of it fails without reading past the end.
struct Form {
    const char* name;
    std::function<void(Bytes&)> write;
    std::function<void(MessageReader&)> read_and_check;
};

const Form forms[] = {
    {"roster",
     [](Bytes& out) {
         std::array<RosterSlot, roster_size> slots;
         for (int i = 0; i < roster_size; i++) slots[i] = sample_slot(i);
         put_roster(out, slots);
     },
     [](MessageReader& r) {
         std::array<RosterSlot, roster_size> slots;
         read_roster(r, slots);
         if (r.failed) return;
         for (int i = 0; i < roster_size; i++) {
             RosterSlot expected = sample_slot(i);
             EXPECT_EQ(slots[i], expected) << "slot " << i;
         }
     }},
    {"race settings", [](Bytes& out) { put_race_settings(out, sample_settings()); },
     [](MessageReader& r) {
         RaceSettings s;
         read_race_settings(r, s);
         if (!r.failed) {
             EXPECT_EQ(s, sample_settings());
         }
     }},
    {"local player",
     [](Bytes& out) { put_local_player(out, LocalPlayer{"Ann", CarChoice{{7, 0, 0, 0, 0, 1, 2}}, {1}, {2, 2}, {3, 3, 3}}); },
     [](MessageReader& r) {
         LocalPlayer p = read_local_player(r);
         if (!r.failed) {
             EXPECT_EQ(p, (LocalPlayer{"Ann", CarChoice{{7, 0, 0, 0, 0, 1, 2}}, {1}, {2, 2}, {3, 3, 3}}));
         }
     }},
    {"host menu",
     [](Bytes& out) { put_host_menu(out, HostMenuState{2, sample_settings(), 4, 5, "go", {9}}); },
     [](MessageReader& r) {
         HostMenuState m = read_host_menu(r);
         if (!r.failed) {
             EXPECT_EQ(m, (HostMenuState{2, sample_settings(), 4, 5, "go", {9}}));
         }
     }},
    {"bytes32",
     [](Bytes& out) {
         put_u32(out, 3);
         out.insert(out.end(), {7, 8, 9});
     },
     [](MessageReader& r) {
         Bytes b = read_bytes32(r);
         EXPECT_EQ(b, r.failed ? Bytes{} : (Bytes{7, 8, 9}));
     }},
};

TEST(OnlineWire, EveryCutOfAMessageFailsAndTrailingBytesAreIgnored) {
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        Bytes whole;
        form.write(whole);
        for (std::size_t length = 0; length < whole.size(); length++) {
            // The cut copy sits in a buffer of its own size, so a read past it is caught by the
            // sanitizers as well as by the check.
            Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
            MessageReader r(cut.data(), cut.size());
            form.read_and_check(r);
            EXPECT_TRUE(r.failed) << "length " << length;
            EXPECT_LE(r.position, length);
        }
        Bytes longer = whole;
        longer.insert(longer.end(), {0xFF, 0xFF, 0xFF});
        MessageReader r(longer);
        form.read_and_check(r);
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.position, whole.size());
    }
}

TEST(OnlineWire, CountsPastTheEndYieldEmptyValues) {
    Bytes str8 = {200, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    MessageReader a(str8);
    EXPECT_EQ(a.str8(), "");
    EXPECT_TRUE(a.failed);
    EXPECT_EQ(a.position, 1u);

    Bytes bytes32;
    put_u32(bytes32, 0xFFFFFFF0u);
    bytes32.push_back(1);
    MessageReader b(bytes32);
    EXPECT_TRUE(read_bytes32(b).empty());
    EXPECT_TRUE(b.failed);

    // A settings record cut inside its bytes: byte 37 reads 0, not the default 10.
    Bytes settings;
    put_race_settings(settings, RaceSettings{});
    settings.resize(30);
    MessageReader c(settings);
    RaceSettings read;
    read_race_settings(c, read);
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(read.battle_points, 0);
}

TEST(OnlineWire, ARosterEntryOutsideItsTableFailsTheWholeRosterAfterReadingAllEight) {
    struct Case {
        const char* what;
        std::function<void(RosterSlot&)> spoil;
    } cases[] = {
        {"machine 9", [](RosterSlot& s) { s.machine = 9; }},
        {"local index 4", [](RosterSlot& s) { s.local_index = 4; }},
        {"slot text above 8 KiB", [](RosterSlot& s) { s.text.assign(max_slot_text + 1, 'x'); }},
    };
    for (const Case& c : cases) {
        std::array<RosterSlot, roster_size> slots;
        for (int i = 0; i < roster_size; i++) slots[i] = sample_slot(i);
        c.spoil(slots[3]);
        Bytes bytes;
        put_roster(bytes, slots);
        MessageReader r(bytes);
        std::array<RosterSlot, roster_size> read;
        read_roster(r, read);
        EXPECT_TRUE(r.failed) << c.what;
        EXPECT_EQ(r.position, bytes.size()) << c.what;
    }
}

TEST(OnlineWire, WritersCutTextsAtTheirWireLimits) {
    Bytes out;
    put_str8(out, std::string(300, 'n'));
    EXPECT_EQ(out.size(), 256u);
    EXPECT_EQ(out[0], 255);
    out.clear();
    put_str8(out, "");
    EXPECT_EQ(out, Bytes{0});
    out.clear();
    put_str16(out, std::string(70000, 't'));
    EXPECT_EQ(out.size(), 2u + 65535u);
    EXPECT_EQ(out[0] | out[1] << 8, 65535);
}

TEST(OnlineWire, InputRecordsKeepTheirSevenBytesInWireOrder) {
    InputRecord r{0xBEEF, -128, 127, 200, 1, 5};
    Bytes out;
    put_input(out, r);
    EXPECT_EQ(out, (Bytes{0xEF, 0xBE, 0x80, 0x7F, 200, 1, 5}));
    EXPECT_EQ(r.pack() >> 56, 0u);
    MessageReader reader(out);
    EXPECT_EQ(read_input(reader), r);
}

TEST(OnlineNames, NamesAndOtherMachinesTextsAreCleanedToPlainPrintableText) {
    struct Case {
        std::string in, name, text;
    } cases[] = {
        {"Twentycharacternames", "Twentycharactern", "Twentycharacternames"},
        {"   Ann  ", "Ann", "Ann"},
        {"\x01\x02\x1b\x7f", "Player", ""},
        {"A\nB\tC\xc3\xa9", "A B C", "A B C"},
        // Markup characters stay characters: the UI shows these texts as text, never as markup.
        {"<b>&amp;</b>", "<b>&amp;</b>", "<b>&amp;</b>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clean_name(c.in), c.name) << c.in;
        EXPECT_EQ(clean_peer_text(c.in, 255), c.text) << c.in;
    }
    EXPECT_EQ(clean_peer_text(std::string(300, 'x'), 255).size(), 255u);

    // A custom track's name from the host is shown too; its key, which finds the track, stays
    // byte for byte.
    RaceSettings settings;
    settings.track_key = "lava\xc3\xa9";
    settings.track_name = "Lava\x1b[2J Pit\xc3\xa9";
    Bytes bytes;
    put_race_settings(bytes, settings);
    MessageReader reader(bytes);
    RaceSettings read;
    read_race_settings(reader, read);
    ASSERT_FALSE(reader.failed);
    EXPECT_EQ(read.track_name, "Lava [2J Pit");
    EXPECT_EQ(read.track_key, settings.track_key);
}

TEST(OnlineNames, TrackKeyHashIsFnv1aWithZeroKeptForNoKey) {
    EXPECT_EQ(track_key_hash(""), 0u);
    EXPECT_EQ(track_key_hash("a"), 0xE40C292Cu);
    EXPECT_EQ(track_key_hash("foobar"), 0xBF9CF968u);
}

TEST(OnlineUpnp, PrivateAddressRanges) {
    struct Case {
        const char* address;
        bool is_private;
    } cases[] = {
        {"10.1.2.3", true},       {"172.16.0.1", true},  {"172.31.255.255", true}, {"172.32.0.1", false},
        {"192.168.1.1", true},    {"192.169.0.1", false}, {"100.64.0.1", true},    {"100.127.255.255", true},
        {"100.128.0.1", false},   {"169.254.3.4", true},  {"127.0.0.1", true},     {"0.1.2.3", true},
        {"203.0.113.7", false},   {"", false},            {"router", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_private_ipv4(c.address), c.is_private) << c.address;
}

// The beacon's bytes, written out by hand from its layout.
TEST(OnlineLan, TheBeaconsBytesFollowItsLayoutAndEveryCutIsIgnored) {
    RaceSettings settings;
    settings.track_id = 7;
    settings.track_key = "k";
    std::vector<uint8_t> beacon = build_beacon("Lobby", 47100, 3, 8, settings, true);
    std::string version = app_version();
    Bytes expected = {'Q', '4', 'O', 'L', 12, 0, 0, 0, uint8_t(version.size())};
    expected.insert(expected.end(), version.begin(), version.end());
    expected.insert(expected.end(), {5, 'L', 'o', 'b', 'b', 'y', 0xFC, 0xB7, 3, 8, 1});
    expected.insert(expected.end(), {0, 0, 0, 7});
    expected.insert(expected.end(), 32, 0);
    expected.insert(expected.end(), {0, 10, 0, 0, 1, 'k', 0, 0, 0});
    EXPECT_EQ(beacon, expected);

    std::optional<LanLobby> read = read_beacon(beacon.data(), beacon.size(), version);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Lobby");
    EXPECT_EQ(read->port, 47100);
    EXPECT_EQ(read->players, 3);
    EXPECT_TRUE(read->compatible);
    EXPECT_TRUE(read->in_race);
    EXPECT_EQ(read->settings, settings);
    EXPECT_FALSE(read_beacon(beacon.data(), beacon.size(), version + "x")->compatible);
    for (std::size_t length = 0; length < beacon.size(); length++) {
        std::vector<uint8_t> cut(beacon.begin(), beacon.begin() + std::ptrdiff_t(length));
        EXPECT_FALSE(read_beacon(cut.data(), cut.size(), version)) << length;
    }
    // Names travel cut to 255 bytes and are read back as plain text.
    std::vector<uint8_t> long_name = build_beacon(std::string(300, 'n') + "\x1b", 1, 1, 1, settings, false);
    EXPECT_EQ(read_beacon(long_name.data(), long_name.size(), version)->name, std::string(255, 'n'));
}

LanLobby lobby(const std::string& address, uint16_t port, const std::string& name, uint8_t max = 8) {
    LanLobby l;
    l.address = address;
    l.port = port;
    l.name = name;
    l.max_players = max;
    return l;
}

std::vector<std::string> listed(LanTable& table, int64_t now) {
    std::vector<std::string> out;
    for (const LanLobby& l : table.list(now)) out.push_back(l.address + ":" + std::to_string(l.port));
    return out;
}

TEST(OnlineLan, TheTableListsEachLobbyOnceExpiresSilentOnesAndStaysBounded) {
    LanTable table;
    table.heard(lobby("127.0.0.1", 47100, "Mine"), 0);
    EXPECT_EQ(listed(table, 0), (std::vector<std::string>{"127.0.0.1:47100"}));
    table.heard(lobby("10.0.0.5", 47100, "Mine"), 0);
    table.heard(lobby("10.0.0.6", 47100, "Other"), 0);
    EXPECT_EQ(listed(table, 0), (std::vector<std::string>{"10.0.0.5:47100", "10.0.0.6:47100"}));

    // A closing beacon removes its lobby at once; silence removes one after 4 s.
    table.heard(lobby("10.0.0.6", 47100, "Other", 0), 1);
    table.heard(lobby("10.0.0.5", 47100, "Mine"), 2 * ns_per_s);
    EXPECT_EQ(listed(table, lan_expiry_ns), (std::vector<std::string>{"10.0.0.5:47100"}));
    EXPECT_EQ(listed(table, 2 * ns_per_s + lan_expiry_ns + 1), std::vector<std::string>{});

    // Every sender is a new entry: the table stops at 64, and expired ones make room.
    for (int i = 0; i < 100; i++) table.heard(lobby("10.0.1.1", uint16_t(i + 1), "Flood"), 10 * ns_per_s);
    EXPECT_EQ(table.list(10 * ns_per_s).size(), max_lan_lobbies);
    table.heard(lobby("10.0.0.5", 47100, "Mine"), 15 * ns_per_s);
    EXPECT_EQ(listed(table, 15 * ns_per_s), (std::vector<std::string>{"10.0.0.5:47100"}));
}

} // namespace
