#include "zarnikinput/hooks.hpp"

#include <mutex>

namespace zarnik::input {

namespace {

struct HookTable {
    std::mutex mutex;
    InputHooks hooks;
};

HookTable& table() {
    static HookTable instance;
    return instance;
}

} // namespace

InputHooks get_input_hooks() {
    std::lock_guard lock(table().mutex);
    return table().hooks;
}

void set_input_hooks(const InputHooks& hooks) {
    std::lock_guard lock(table().mutex);
    table().hooks = hooks;
}

} // namespace zarnik::input
