#pragma once
// Scripted input and the host's input callbacks.
//
// "--input-script" carries a script of timed entries, "[T]time:key[:duration]" separated by
// commas, that press buttons or push the stick of any of the four ports, so that runs can be
// driven without a person. Times count from program start, or with "T" from the moment the
// game's state word (0x800E7BC4) first reads 16. The script is parsed once on the main thread
// before the runtime starts and only read afterwards.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vessik {

struct InputScriptEntry {
    double time = 0.0;        // seconds
    double duration = 0.15;   // seconds
    uint16_t buttons = 0;     // N64 button mask
    int32_t player = 0;       // port 0..3
    float stick_x = 0.0f;     // -1 or 1; 0 = not set
    float stick_y = 0.0f;
    bool relative = false;    // counts from the race time origin
};

// The grammar alone: pieces that cannot be used (no ':', a time or duration that is not a
// number) are skipped, never thrown. `ports` gets the ports named by a "P2".."P4" prefix.
std::vector<InputScriptEntry> parse_input_script_text(std::string_view text, std::array<bool, 4>& ports);

// Start-up: parses the script into the process-wide script, tells the input layer which ports
// the script drives and turns scripted input on.
void parse_input_script(std::string_view text);
const std::vector<InputScriptEntry>& input_script();

// What the entries hold for one port at `seconds`, with the race origin (negative: unknown, so
// relative entries wait). Buttons are ORed in; a stick value replaces the output when not 0.
struct ScriptedPort {
    uint16_t buttons = 0;
    float stick_x = 0.0f;
    float stick_y = 0.0f;
    bool active = false;  // an entry for this port is running
};
ScriptedPort scripted_port_state(const std::vector<InputScriptEntry>& script, int port, double seconds,
                                 double race_origin);

// The host's input callbacks.
bool local_input_with_script(int port, uint16_t* buttons, float* stick_x, float* stick_y);
bool get_input_host(int port, uint16_t* buttons, float* stick_x, float* stick_y);
uint64_t connected_device_info_host(int port);
void vi_callback_host();

// The race time origin (seconds since program start; negative until the game's state word
// first reads 16).
double race_time_origin();

} // namespace vessik
