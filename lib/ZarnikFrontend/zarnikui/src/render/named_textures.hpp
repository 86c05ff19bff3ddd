#pragma once
// Which textures a render interface made from which named image.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zarnikui {

// Which textures a render interface made from which named image, so that releasing a name
// finds them; the placeholder of an unknown name is not one of them.
class NamedTextures {
public:
    void add(uint64_t handle, const std::string& name) { names_[handle] = name; }
    void forget(uint64_t handle) { names_.erase(handle); }
    // The handles made from the name, forgotten.
    std::vector<uint64_t> take(const std::string& name);

private:
    std::unordered_map<uint64_t, std::string> names_;
};

} // namespace zarnikui
