// SVG files through librsvg and cairo, and the render interface's SVG textures built on them.
#include "uiengine/svg_loader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "uiengine/render_interface.hpp"

namespace uiengine {

namespace {

// Opened without blocking and checked on the open descriptor, so a FIFO or device put in the
// file's place is refused rather than waited on.
bool read_file(const std::string& path, std::vector<uint8_t>& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            std::size_t(st.st_size) <= svg_file_limit;
  if (ok) {
    out.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += std::size_t(n);
    }
    ok = done == out.size();
  }
  ::close(fd);
  return ok;
}

struct HandleDeleter {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

// Parsed from memory with no base file: references to other files resolve to nothing.
Handle open_svg(const std::string& path) {
  std::vector<uint8_t> data;
  if (!read_file(path, data)) return nullptr;
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(data.data(), gsize(data.size()), &error);
  if (error) g_error_free(error);
  return Handle(handle);
}

}  // namespace

bool read_svg_size(const std::string& path, Vector2f& size) {
  Handle handle = open_svg(path);
  if (!handle) return false;
  double w = 0, h = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h)) {
    gboolean has_viewbox = FALSE;
    RsvgRectangle viewbox{};
    rsvg_handle_get_intrinsic_dimensions(handle.get(), nullptr, nullptr, nullptr, nullptr, &has_viewbox, &viewbox);
    if (!has_viewbox) return false;
    w = viewbox.width;
    h = viewbox.height;
  }
  if (!(w > 0 && h > 0)) return false;
  size = {float(w), float(h)};
  return true;
}

bool rasterise_svg(const std::string& path, Vector2i size, std::vector<uint8_t>& rgba) {
  if (size.x <= 0 || size.y <= 0 || size.x > svg_max_dimension || size.y > svg_max_dimension) return false;
  Handle handle = open_svg(path);
  if (!handle) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.x, size.y);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, double(size.x), double(size.y)};
  GError* error = nullptr;
  bool ok = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
  if (error) g_error_free(error);
  cairo_destroy(cr);
  if (ok) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    rgba.resize(std::size_t(size.x) * size.y * 4);
    // Cairo's pixels are native-endian premultiplied ARGB words.
    for (int y = 0; y < size.y; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * stride);
      for (int x = 0; x < size.x; ++x) {
        uint32_t p = row[x];
        uint32_t a = p >> 24;
        uint8_t* out = &rgba[(std::size_t(y) * size.x + x) * 4];
        for (int c = 0; c < 3; ++c) {
          uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
          out[c] = a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
        }
        out[3] = uint8_t(a);
      }
    }
  }
  cairo_surface_destroy(surface);
  return ok;
}

bool RenderInterface::LoadSvgTexture(TextureHandle& handle, const std::string& source, Vector2i size) {
  std::vector<uint8_t> rgba;
  if (!rasterise_svg(source, size, rgba)) return false;
  return GenerateTexture(handle, rgba.data(), size);
}

}  // namespace uiengine
