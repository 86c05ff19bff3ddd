#include "vessik/input_script.hpp"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "ozarur/clock.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/input/pad_read.hpp"
#include "vessik/input/ports.hpp"
#include "vessik/input/rumble.hpp"
#include "vessik/race/simulation.hpp"

namespace vessik {

namespace {

constexpr uint32_t game_state_word = 0x800E7BC4;
constexpr uint16_t game_state_racing = 16;

struct ScriptState {
    std::vector<InputScriptEntry> script;
    std::array<bool, 4> ports{};
    std::atomic<double> race_time_origin{-1.0};
};
ScriptState& script_state() {
    static ScriptState* s = new ScriptState();  // read by game threads until the process ends
    return *s;
}

const auto program_start = std::chrono::steady_clock::now();

std::optional<double> read_seconds(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

struct KeyCode {
    std::string_view name;
    uint16_t buttons;
    float stick_x;
    float stick_y;
};
constexpr KeyCode key_codes[] = {
    {"A", 0x8000, 0, 0},   {"B", 0x4000, 0, 0},   {"Z", 0x2000, 0, 0},   {"START", 0x1000, 0, 0},
    {"DU", 0x0800, 0, 0},  {"DD", 0x0400, 0, 0},  {"DL", 0x0200, 0, 0},  {"DR", 0x0100, 0, 0},
    {"L", 0x0020, 0, 0},   {"R", 0x0010, 0, 0},   {"CU", 0x0008, 0, 0},  {"CD", 0x0004, 0, 0},
    {"CL", 0x0002, 0, 0},  {"CR", 0x0001, 0, 0},  {"SL", 0, -1.0f, 0},   {"SR", 0, 1.0f, 0},
    {"SU", 0, 0, 1.0f},    {"SD", 0, 0, -1.0f},
};

std::optional<InputScriptEntry> parse_piece(std::string_view piece, std::array<bool, 4>& ports) {
    InputScriptEntry entry;
    if (!piece.empty() && piece.front() == 'T') {
        entry.relative = true;
        piece.remove_prefix(1);
    }
    std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<double> time = read_seconds(piece.substr(0, colon));
    if (!time) {
        return std::nullopt;
    }
    entry.time = *time;
    std::string_view key = piece.substr(colon + 1);
    std::size_t second = key.find(':');
    if (second != std::string_view::npos) {
        std::optional<double> duration = read_seconds(key.substr(second + 1));
        if (!duration) {
            return std::nullopt;
        }
        entry.duration = *duration;
        key = key.substr(0, second);
    }
    if (key.size() > 2 && key[0] == 'P' && key[1] >= '2' && key[1] <= '4') {
        entry.player = key[1] - '1';
        ports[entry.player] = true;
        key.remove_prefix(2);
    }
    for (const KeyCode& code : key_codes) {
        if (code.name == key) {
            entry.buttons = code.buttons;
            entry.stick_x = code.stick_x;
            entry.stick_y = code.stick_y;
        }
    }
    return entry;
}

} // namespace

std::vector<InputScriptEntry> parse_input_script_text(std::string_view text, std::array<bool, 4>& ports) {
    std::vector<InputScriptEntry> entries;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view piece = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (piece.empty()) continue;
        if (std::optional<InputScriptEntry> entry = parse_piece(piece, ports)) {
            entries.push_back(*entry);
        }
    }
    return entries;
}

void parse_input_script(std::string_view text) {
    ScriptState& s = script_state();
    std::vector<InputScriptEntry> entries = parse_input_script_text(text, s.ports);
    s.script.insert(s.script.end(), entries.begin(), entries.end());
    for (int port = 1; port < 4; ++port) {
        if (s.ports[port]) vessik::input::mark_port_scripted(port);
    }
    vessik::input::set_scripted_input_mode(true);
}

const std::vector<InputScriptEntry>& input_script() { return script_state().script; }
double race_time_origin() { return script_state().race_time_origin.load(); }

ScriptedPort scripted_port_state(const std::vector<InputScriptEntry>& script, int port, double seconds,
                                 double race_origin) {
    ScriptedPort out;
    for (const InputScriptEntry& entry : script) {
        if (entry.player != port) continue;
        if (entry.relative && race_origin < 0) continue;
        double start = entry.time + (entry.relative ? race_origin : 0.0);
        if (start <= seconds && seconds < start + entry.duration) {
            out.buttons |= entry.buttons;
            if (entry.stick_x != 0.0f) out.stick_x = entry.stick_x;
            if (entry.stick_y != 0.0f) out.stick_y = entry.stick_y;
            out.active = true;
        }
    }
    return out;
}

bool local_input_with_script(int port, uint16_t* buttons, float* stick_x, float* stick_y) {
    bool present;
    if (!sim_enabled() || vessik::input::is_port_test_driven(port) ||
        (port == 0 && vessik::touch::is_test_script_active())) {
        present = vessik::input::get_port_input(port, buttons, stick_x, stick_y);
    } else {
        *buttons = 0;
        *stick_x = *stick_y = 0.0f;
        present = port == 0;
    }
    ScriptState& s = script_state();
    if (port >= 0 && port < 4 && s.ports[port]) {
        present = true;
    }
    if (s.script.empty() || ozarur::is_turbo_time()) {
        return present;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - program_start).count();
    if (s.race_time_origin.load() < 0) {
        if (uint8_t* rdram = get_saved_rdram();
            rdram != nullptr && ozarur::game_half(rdram, game_state_word) == game_state_racing) {
            double unset = -1.0;
            s.race_time_origin.compare_exchange_strong(unset, seconds);
        }
    }
    ScriptedPort scripted = scripted_port_state(s.script, port, seconds, s.race_time_origin.load());
    if (scripted.active) {
        *buttons |= scripted.buttons;
        if (scripted.stick_x != 0.0f) *stick_x = scripted.stick_x;
        if (scripted.stick_y != 0.0f) *stick_y = scripted.stick_y;
        vessik::input::force_full_pedals(port, scripted.buttons);
        present = true;
    }
    return present;
}

bool get_input_host(int port, uint16_t* buttons, float* stick_x, float* stick_y) {
    // The online lobby's filter joins here once online play exists.
    return local_input_with_script(port, buttons, stick_x, stick_y);
}

uint64_t connected_device_info_host(int port) {
    bool scripted = port >= 0 && port < 4 && script_state().ports[port];
    if (vessik::input::is_player_port_active(port) || scripted) {
        return (uint64_t(1) << 32) | 1;
    }
    return 0;
}

void vi_callback_host() {
    vessik::rumble::frame_step();
}

} // namespace vessik
