#pragma once
// The launch prewarm: converted content and race textures prepared on background threads while
// the launcher shows its progress. The launcher starts it once and polls its status every frame.
#include <string>

namespace vessik::prewarm {

struct Status {
    float progress = 0.0f;  // 0..1
    bool finished = false;
    bool active = false;
    std::string current_item;
};

// Starts the prewarm for the game once, on a detached thread; later calls do nothing.
void start(const std::string& game_id);
bool is_finished();
Status get_status();

} // namespace vessik::prewarm
