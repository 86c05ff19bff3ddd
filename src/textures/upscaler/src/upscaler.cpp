// The Upscaler's start-up and its cache folders.
#include "vessik/upscale/upscaler.hpp"

#include "vessik/upscale/folders.hpp"

namespace vessik::upscale {

Upscaler& upscaler_instance() {
    // Never destroyed: detached threads may use it until the process ends.
    static Upscaler* const instance = new Upscaler();
    return *instance;
}

const std::string& custom_pack_name() {
    static const std::string name = "vessik_custom_textures";
    return name;
}

namespace {

// Both are made during static initialisation, the pack name first, so they exist before main
// and before any other thread; a user in another file's initialiser still finds them made.
[[maybe_unused]] const bool kMadeAtStart = (custom_pack_name(), upscaler_instance(), true);

} // namespace

void Upscaler::textureLoaded(const Prism::TextureNotification&) {}

std::filesystem::path Upscaler::method_folder(uint32_t m) const {
    const std::filesystem::path cache = generated_cache_folder();
    switch (m) {
    case kMethodHq2x:
        return cache / "hq2x";
    case kMethodHq4x:
        return cache / "hq4x";
    case kMethodCustom:
        return cache / "custom" / hex16(command_hash.load());
    default:
        return cache;
    }
}

std::filesystem::path Upscaler::cache_file(uint32_t m, uint64_t image_hash) const {
    return method_folder(m) / (hex16(image_hash) + ".dds");
}

void Upscaler::set_status_text(uint64_t pass_generation, const std::string& text) {
    std::lock_guard lock(mutex);
    if (pass_generation == generation) {
        status_text = text;
    }
}

} // namespace vessik::upscale
