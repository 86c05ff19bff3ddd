#include "queued_images.hpp"

namespace zarnikui {

void QueuedImages::queue(ImageFromBytes record) {
    // Each thread enqueues through its own implicit producer.
    queue_.enqueue(std::move(record));
}

const ImageFromBytes* QueuedImages::find(const std::string& name) {
    ImageFromBytes record;
    while (queue_.try_dequeue(record)) {
        std::string key = record.name;
        table_.try_emplace(std::move(key), std::move(record));
    }
    auto it = table_.find(name);
    return it != table_.end() ? &it->second : nullptr;
}

bool raw_image_size_matches(const ImageFromBytes& image) {
    return image.width > 0 && image.height > 0 &&
           uint64_t(image.bytes.size()) == uint64_t(image.width) * uint64_t(image.height) * 4;
}

std::optional<Prism::DecodedImage> decode_image(const ImageFromBytes& image) {
    if (image.kind == ImageFromBytes::file) {
        return Prism::decodeImageBytes(image.bytes.data(), image.bytes.size());
    }
    if (image.kind == ImageFromBytes::rgba32 && raw_image_size_matches(image)) {
        return Prism::DecodedImage{uint32_t(image.width), uint32_t(image.height), image.bytes};
    }
    return std::nullopt;
}

} // namespace zarnikui
