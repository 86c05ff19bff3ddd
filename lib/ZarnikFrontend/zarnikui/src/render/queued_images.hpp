#pragma once
// Images handed to the render interface by name: a lock-free queue that any thread feeds and a
// table that the present thread drains it into. The first image under a name wins; entries are
// never removed, so a released image's texture can be made again.
#include <concurrentqueue/concurrentqueue.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "prism/textures/image_bytes.hpp"

namespace zarnikui {

struct ImageFromBytes {
    enum Kind : int32_t { file = 0, rgba32 = 1 };
    int32_t kind = file;
    int32_t width = 0;   // rgba32 only
    int32_t height = 0;  // rgba32 only
    std::string name;
    std::vector<uint8_t> bytes;
};

class QueuedImages {
public:
    // Any thread. A record the queue cannot take (no memory) is dropped.
    void queue(ImageFromBytes record);
    // Present thread: drains the queue, then looks the name up; null when it is not known.
    const ImageFromBytes* find(const std::string& name);

private:
    moodycamel::ConcurrentQueue<ImageFromBytes> queue_{1024};
    std::unordered_map<std::string, ImageFromBytes> table_;
};

// Raw pixels whose byte count is exactly width x height x 4 (in 64 bits), both sides positive.
bool raw_image_size_matches(const ImageFromBytes& image);

// The record's pixels as RGBA8 on the CPU: decoded, or the raw bytes when their size matches.
std::optional<Prism::DecodedImage> decode_image(const ImageFromBytes& image);

} // namespace zarnikui
