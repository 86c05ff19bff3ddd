#pragma once
// The sequel's content source (its N64 ROM or Dreamcast disc), as the sound code asks for it.
// None is loaded yet.
#include <cstdint>
#include <memory>
#include <vector>

namespace vessik::rompellix {

class Source {
public:
    virtual ~Source() = default;
    // 0 the N64 ROM, 1 the Dreamcast disc.
    virtual int32_t kind() const = 0;
    // File n of the source's file table, cached; none when it cannot be read.
    virtual std::shared_ptr<const std::vector<uint8_t>> cached_file(uint32_t) const { return nullptr; }
};

// The active source, copied under the source mutex; none when no ROM or disc is loaded.
std::shared_ptr<Source> current_source();
// The sequel's tracks are switched on and one of its sources is loaded.
bool tracks_enabled();

} // namespace vessik::rompellix
