#pragma once
// The sequel's content source (its N64 ROM or Dreamcast disc), as the sound code asks for it.
// None is loaded yet.
#include <cstdint>
#include <memory>

namespace vessik::rompellix {

class Source {
public:
    virtual ~Source() = default;
    // 0 the N64 ROM, 1 the Dreamcast disc.
    virtual int32_t kind() const = 0;
};

// The active source, copied under the source mutex; none when no ROM or disc is loaded.
std::shared_ptr<Source> current_source();

} // namespace vessik::rompellix
