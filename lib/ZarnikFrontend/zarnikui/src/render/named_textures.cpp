#include "named_textures.hpp"

namespace zarnikui {

std::vector<uint64_t> NamedTextures::take(const std::string& name) {
    std::vector<uint64_t> handles;
    for (auto it = names_.begin(); it != names_.end();) {
        if (it->second == name) {
            handles.push_back(it->first);
            it = names_.erase(it);
        } else {
            ++it;
        }
    }
    return handles;
}

} // namespace zarnikui
