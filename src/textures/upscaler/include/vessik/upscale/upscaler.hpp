#pragma once
// The program's one Upscaler: the renderer's texture observer behind live texture upscaling, and
// the state that its observer thread, its upscale worker, the option handlers, the texture page
// and the dump and install threads share. It is created during static initialisation, before
// main and before any other thread exists, published through `upscaler_instance()`, and never
// destroyed (its threads may use it until the process ends).
//
// Locking: `mutex` guards every member that is neither atomic nor `observed` (which
// `observed_mutex` guards) nor `install_message` (written by the install thread while
// `installing` is set, read after it clears). `mutex` may be held while `observed_mutex` is
// taken, never the other way round.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "prism/interpreter/texture_observer.hpp"
#include "vessik/catalog/texture_hash.hpp"
#include "vessik/upscale/image.hpp"

namespace vessik::upscale {

// The "texture_upscaling" option's values.
enum UpscaleMethod : uint32_t { kMethodOff = 0, kMethodHq2x = 1, kMethodHq4x = 2, kMethodCustom = 3 };

// What is known of one texture hash the renderer has loaded.
struct SeenTexture {
    uint64_t image_hash = 0; // 0 until the observer thread has decoded it
    uint64_t last_frame = ~uint64_t(0);
    uint32_t frames = 0;
    bool seen_2d = false, frequent = false, from_dc = false, seen_3d = false;
};

// One upscale candidate image, keyed by the hash of its decoded pixels.
struct ImageEntry {
    Image image;
    uint8_t wrap_s = 0, wrap_t = 0; // 0 repeat, 1 mirror, 2 clamp
    std::vector<uint64_t> textures;  // every texture hash showing this image, in order of recording
    uint64_t base = 0;               // first image with the same texel indices, when another one
    std::vector<uint64_t> waiting;   // images waiting to reuse this one's upscale
    bool is_ui = false, queued = false, done = false, failed = false;
    uint64_t indices_hash = 0;
};

// A picture the program generated as palette indices, with its true colours.
struct GeneratedImage {
    std::vector<uint8_t> indices;
    Image image;
};

struct GeneratedMatch {
    uint64_t index = 0; // into `generated`
    uint32_t row = 0;   // row of the generated image where the loaded texture begins
};

// One texture load handed from the renderer's thread to the observer thread.
struct ObservedLoad {
    bool match_generated = false, derive_2d = false, derive_3d = false, candidate = false;
    uint64_t hash = 0;
    uint8_t tmem[4096] = {};
    catalog::Tile tile;
    uint16_t width = 0, height = 0;
    uint32_t tlut = 0;
    uint32_t address = 0;
    bool perspective = false;
};

class Upscaler final : public Prism::TextureObserver {
public:
    Upscaler() = default;
    Upscaler(const Upscaler&) = delete;
    Upscaler& operator=(const Upscaler&) = delete;

    // The renderer calls this only once the worker has registered the Upscaler with it; until
    // then no load reaches it, so there is nothing to count.
    void textureLoaded(const Prism::TextureNotification& notification) override;

    // Cache of finished upscales: one folder per method under the generated-texture cache
    // ("hq2x", "hq4x", "custom" / hex16 of the command's hash; the cache folder itself for any
    // other method, where nothing is written), one "<hex16 of the image hash>.dds" per image.
    std::filesystem::path method_folder(uint32_t method) const;
    std::filesystem::path cache_file(uint32_t method, uint64_t image_hash) const;

    // Sets `status_text` unless the settings changed since the pass of that generation began.
    void set_status_text(uint64_t pass_generation, const std::string& text);

    std::mutex observed_mutex;
    std::condition_variable observed_cv;
    std::deque<std::unique_ptr<ObservedLoad>> observed;

    std::atomic<bool> ready{false};
    std::atomic<bool> installing{false};
    std::atomic<int32_t> installed_count{0};
    std::string install_message;

    std::mutex mutex;
    std::condition_variable work_cv;
    std::thread worker; // detached as soon as it starts
    std::unordered_map<uint64_t, SeenTexture> seen;
    std::unordered_map<uint64_t, ImageEntry> images;
    std::unordered_map<uint64_t, uint64_t> first_by_indices;
    std::unordered_set<uint64_t> ui_images;
    bool upscale_interface = false;
    std::deque<uint64_t> upscale_queue;
    std::vector<std::pair<uint64_t, uint64_t>> apply_requests; // {texture hash, image hash}
    std::vector<uint64_t> removals;
    std::vector<uint64_t> new_ui_images;
    uint32_t method = kMethodOff; // no upscaling until the options are applied
    std::string command;
    std::atomic<uint64_t> command_hash{0};
    uint64_t generation = 0;
    std::atomic<bool> cancel{false};
    bool refresh = false;
    bool busy = false;
    std::string progress_text;
    std::string status_text;
    uint32_t dc_state = 0;
    uint64_t dc_generation = 0;
    uint64_t dc_drawn = 0;
    uint64_t dc_drawn_reported = 0;
    std::atomic<bool> dumping{false};
    std::atomic<uint64_t> dump_progress{0};
    std::atomic<uint64_t> dumped_count{0};
    std::string dump_message;
    std::vector<GeneratedImage> generated; // never shrinks
    std::unordered_map<uint64_t, GeneratedMatch> generated_matches;
    std::vector<uint64_t> generated_pending;
};

// The one instance; never null, never changes.
Upscaler& upscaler_instance();
// The texture-pack mod that holds the user's installed upscales: "vessik_custom_textures".
const std::string& custom_pack_name();

} // namespace vessik::upscale
