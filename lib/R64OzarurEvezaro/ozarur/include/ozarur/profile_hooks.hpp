#pragma once
// Process-wide hooks for the hitch profiler: empty unless it runs. The Gfx Thread calls
// `gfx_task_profile_hook` with 1 just before and 0 just after drawing a graphics task; the
// renderer's presentation loop calls `present_profile_hook` with 1 before and 0 after each
// present. Callers skip an empty hook.
#include <atomic>

namespace ozarur {

using ProfileHook = void(int flag);

extern std::atomic<ProfileHook*> gfx_task_profile_hook;
extern std::atomic<ProfileHook*> present_profile_hook;

} // namespace ozarur
