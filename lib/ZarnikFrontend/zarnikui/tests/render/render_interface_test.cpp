// The render interface on lavapipe under the validation layer, checked against the UI engine's CPU
// rasteriser (the same interface without a device) and against pixels known by construction.
#include "zarnikui/render/render_interface.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <functional>
#include <string>

#include "keel/memory_framebuffer.hpp"
#include "keel/vulkan_diagnostics.hpp"
#include "render/render_interface_prism.hpp"
#include "uiengine/context.hpp"
#include "uiengine/document.hpp"
#include "uiengine/font_engine.hpp"
#include "uiengine/style_sheet.hpp"
#include "vulkan_fixture.hpp"
#include "zarnikui/core/color_parser.hpp"

namespace zarnikui {
namespace {

using uiengine::Vertex;

constexpr int32_t kWidth = 160, kHeight = 120;
const keel::RenderColor kBackground{0.2f, 0.4f, 0.6f, 1.0f};
const uint8_t kBackgroundBytes[4] = {51, 102, 153, 255};

std::vector<uint8_t> png_bytes(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> file;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &file, width, height, 4, rgba.data(), width * 4);
    return file;
}

// A DDS of uncompressed A8R8G8B8 pixels (given as R, G, B, A).
std::vector<uint8_t> dds_bytes(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> file(128);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    std::memcpy(file.data(), "DDS ", 4);
    put(4, 124), put(12, height), put(16, width), put(76, 32), put(80, 0x41), put(88, 32);
    put(92, 0x00FF0000), put(96, 0x0000FF00), put(100, 0x000000FF), put(104, 0xFF000000);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        file.insert(file.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
    }
    return file;
}

std::vector<uint8_t> solid(int width, int height, std::initializer_list<uint8_t> colour) {
    std::vector<uint8_t> out;
    for (int i = 0; i < width * height; i++) out.insert(out.end(), colour);
    return out;
}

// A quad of vertices in pixels with texture coordinates over the whole texture.
struct Quad {
    Vertex vertices[4];
    uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    Quad(float x, float y, float w, float h, uiengine::Colourb colour = {255, 255, 255, 255}) {
        vertices[0] = {{x, y}, colour, {0, 0}};
        vertices[1] = {{x + w, y}, colour, {1, 0}};
        vertices[2] = {{x + w, y + h}, colour, {1, 1}};
        vertices[3] = {{x, y + h}, colour, {0, 1}};
    }
};

class RenderInterfaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gpu = keel::test::VulkanContext::create(true); }
    static void TearDownTestSuite() { gpu.reset(); }

    void SetUp() override {
        if (gpu == nullptr) GTEST_SKIP() << "no Vulkan device";
        errors_before = keel::vulkanValidationErrorCount();
        make_target(kWidth, kHeight, target, framebuffer);
    }
    static void make_target(uint32_t width, uint32_t height, std::unique_ptr<keel::RenderTexture>& texture,
                            std::unique_ptr<keel::RenderFramebuffer>& target_framebuffer) {
        keel::RenderTextureDesc desc;
        desc.dimension = keel::RenderTextureDimension::TEXTURE_2D;
        desc.width = width;
        desc.height = height;
        desc.format = keel::RenderFormat::B8G8R8A8_UNORM;
        desc.flags = keel::RenderTextureFlag::RENDER_TARGET;
        texture = gpu->device->createTexture(desc);
        const keel::RenderTexture* attachments[] = {texture.get()};
        keel::RenderFramebufferDesc framebuffer_desc;
        framebuffer_desc.colorAttachments = attachments;
        framebuffer_desc.colorAttachmentsCount = 1;
        target_framebuffer = gpu->device->createFramebuffer(framebuffer_desc);
    }
    void TearDown() override {
        if (gpu == nullptr) return;
        ui.reset();
        framebuffer.reset();
        target.reset();
        RmlRenderInterface_Prism::override_sample_count_for_testing(0);
        EXPECT_EQ(keel::vulkanValidationErrorCount(), errors_before) << "validation errors (see stderr)";
    }

    void init(uint32_t samples = 0) {
        RmlRenderInterface_Prism::override_sample_count_for_testing(samples);
        ui.init(gpu->renderInterface.get(), gpu->device.get());
    }
    RmlRenderInterface_Prism_impl& impl() { return *dynamic_cast<RmlRenderInterface_Prism_impl*>(ui.get_rml_interface()); }

    // One frame as the present thread records it: the target cleared, the UI's frame, submitted
    // and waited for; then the target read back as R, G, B, A.
    std::vector<uint8_t> frame_on(keel::RenderTexture& texture, keel::RenderFramebuffer& target_framebuffer,
                                  int32_t width, int32_t height,
                                  const std::function<void(uiengine::RenderInterface&)>& draw) {
        gpu->run([&](keel::RenderCommandList& list) {
            keel::RenderTextureBarrier barrier{&texture, keel::RenderTextureLayout::COLOR_WRITE};
            list.barriers(keel::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
            list.setFramebuffer(&target_framebuffer);
            list.clearColor(0, kBackground);
            ui.start(&list, width, height);
            draw(*ui.get_rml_interface());
            ui.end(&list, &target_framebuffer);
        });
        std::vector<uint8_t> pixels =
            gpu->readback(texture, keel::RenderFormat::B8G8R8A8_UNORM, uint32_t(width), uint32_t(height));
        for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
        return pixels;
    }
    std::vector<uint8_t> frame(const std::function<void(uiengine::RenderInterface&)>& draw) {
        return frame_on(*target, *framebuffer, kWidth, kHeight, draw);
    }

    static const uint8_t* at(const std::vector<uint8_t>& pixels, int x, int y) {
        return &pixels[(size_t(y) * kWidth + x) * 4];
    }
    static void expect_pixel(const std::vector<uint8_t>& pixels, int x, int y, std::initializer_list<int> rgba,
                             int tolerance = 1) {
        const uint8_t* p = at(pixels, x, y);
        int c = 0;
        for (int expected : rgba) {
            EXPECT_NEAR(p[c], expected, tolerance) << "channel " << c << " at " << x << "," << y;
            c++;
        }
    }

    static inline std::unique_ptr<keel::test::VulkanContext> gpu;
    std::unique_ptr<keel::RenderTexture> target;
    std::unique_ptr<keel::RenderFramebuffer> framebuffer;
    RmlRenderInterface_Prism ui;
    uint32_t errors_before = 0;
};

// A small screen: translucent panels, rounded borders, text in DejaVu (its glyph pages are
// generated and updated textures), a clipped overflow, a named image and an unknown one.
const char* kSheet = R"(
body { font-family: "DejaVu Sans"; font-size: 14px; color: #f0e0d0; }
.panel { position: absolute; left: 8px; top: 8px; width: 120px; height: 70px; background-color: rgba(200, 40, 40, 0.63);
         border: 3px #30c030; border-radius: 10px; padding: 6px; overflow: hidden; }
.long { width: 300px; background-color: rgba(20, 20, 220, 0.8); }
.shade { position: absolute; left: 60px; top: 50px; width: 90px; height: 60px; background-color: rgba(255, 255, 255, 0.35); }
img { position: absolute; left: 130px; top: 10px; }
)";

void draw_document(uiengine::RenderInterface& render) {
    uiengine::FreeTypeFontEngine fonts;
    ASSERT_TRUE(fonts.LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false));
    install_color_parser();
    auto sheet = uiengine::StyleSheetContainer::parse(kSheet);
    uiengine::Context context("test", &render, &fonts);
    context.SetDimensions({kWidth, kHeight});
    uiengine::ElementDocument* document = context.CreateDocument();
    document->SetStyleSheetContainer(sheet);
    document->SetInnerRML(
        "<div class='panel'>Vessik menu text<div class='long'>clipped on the right</div></div>"
        "<div class='shade'/><img src='?/test/logo'/><img src='?/test/missing'/>");
    document->Show();
    context.Update();
    context.Render();
}

// The picture on the GPU (direct, and through the multisampled composite) against the same
// document drawn on the CPU over the same background.
TEST_F(RenderInterfaceTest, DocumentMatchesTheCpuRasteriser) {
    const std::vector<uint8_t> logo = solid(16, 12, {250, 200, 20, 255});
    RmlRenderInterface_Prism software;
    software.init(nullptr, nullptr);
    software.queue_image_from_bytes_file("?/test/logo", png_bytes(16, 12, logo));
    keel::MemoryFramebuffer memory(kWidth, kHeight);
    memory.clear(kBackgroundBytes[0], kBackgroundBytes[1], kBackgroundBytes[2], kBackgroundBytes[3]);
    software.start(nullptr, kWidth, kHeight);
    draw_document(*software.get_rml_interface());
    software.end(nullptr, &memory);
    const std::vector<uint8_t>& expected = memory.pixels();
    EXPECT_EQ(at(expected, 135, 15)[0], 250) << "the logo is drawn";

    for (uint32_t samples : {1u, 4u}) {
        if (samples > 1 && (gpu->device->getSampleCountsSupported(keel::RenderFormat::B8G8R8A8_UNORM) & samples) == 0) {
            continue;
        }
        SCOPED_TRACE(samples);
        init(samples);
        ASSERT_EQ(impl().sample_count(), samples);
        ui.queue_image_from_bytes_file("?/test/logo", png_bytes(16, 12, logo));
        const std::vector<uint8_t> actual = frame(draw_document);
        // Edges of rounded corners and glyphs are smoothed differently by multisampling; the
        // rest agrees to a rounding step.
        int far = 0, worst = 0;
        for (size_t i = 0; i < actual.size(); i += 4) {
            int diff = 0;
            for (int c = 0; c < 4; c++) diff = std::max(diff, std::abs(int(actual[i + c]) - int(expected[i + c])));
            far += diff > 4;
            worst = std::max(worst, diff);
        }
        const int allowed = samples == 1 ? kWidth * kHeight / 200 : kWidth * kHeight / 25;
        EXPECT_LE(far, allowed) << "pixels off by more than 4 (worst " << worst << ")";
        EXPECT_GT(impl().texture_count(), 2u);
        ui.reset();
    }
}

// More vertex and index bytes than the buffers start with, in one frame: the buffers grow at the
// draw that overflows, the draws before it still show, and the next frame starts on the larger
// buffers with the old ones freed.
TEST_F(RenderInterfaceTest, BuffersGrowMidFrame) {
    init(1);
    // Strips of 100 quads (400 vertices, 8,000 bytes; 600 indices) in three colours.
    auto strip = [](float y, uiengine::Colourb colour) {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        for (int i = 0; i < 100; i++) {
            Quad q(float(i), y, 1, 10, colour);
            for (uint32_t index : q.indices) indices.push_back(uint32_t(vertices.size()) + index);
            vertices.insert(vertices.end(), q.vertices, q.vertices + 4);
        }
        return std::make_pair(vertices, indices);
    };
    const auto red = strip(0, {255, 0, 0, 255}), green = strip(20, {0, 255, 0, 255}), blue = strip(40, {0, 0, 255, 255});
    auto draw = [&](uiengine::RenderInterface& render) {
        for (const auto* s : {&red, &green, &blue}) {
            render.RenderGeometry(s->first.data(), int(s->first.size()), s->second.data(), int(s->second.size()), 0, {});
        }
    };
    std::vector<uint8_t> pixels = frame([&](uiengine::RenderInterface& render) {
        draw(render);
        EXPECT_EQ(impl().retired_count(), 2u);  // one vertex and one index buffer replaced
    });
    // The second strip overflowed both: 16,000 > 10,240 vertex bytes, 4,800 > 4,096 index bytes.
    EXPECT_EQ(impl().vertex_capacity(), 16000u * 3 / 2);
    EXPECT_EQ(impl().index_capacity(), 4800u * 3 / 2);
    for (int y : {5, 25, 45}) {
        expect_pixel(pixels, 50, y, {y == 5 ? 255 : 0, y == 25 ? 255 : 0, y == 45 ? 255 : 0, 255}, 0);
    }
    pixels = frame([&](uiengine::RenderInterface& render) {
        EXPECT_EQ(impl().retired_count(), 0u);
        draw(render);
        EXPECT_EQ(impl().retired_count(), 0u);  // exactly full is not past the end
    });
    EXPECT_EQ(impl().vertex_capacity(), 24000u);
    for (int y : {5, 25, 45}) {
        expect_pixel(pixels, 99, y, {y == 5 ? 255 : 0, y == 25 ? 255 : 0, y == 45 ? 255 : 0, 255}, 0);
    }
}

// Generated textures drawn texel for texel: 64 pixels wide fills 256-byte rows exactly, 65 needs
// a 512-byte pitch and a copy row by row.
TEST_F(RenderInterfaceTest, GeneratedTexturesOfEveryRowPitch) {
    init(1);
    for (int width : {64, 65}) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 3; y++) {
            for (int x = 0; x < width; x++) rgba.insert(rgba.end(), {uint8_t(x * 3), uint8_t(y * 80), uint8_t(255 - x), 255});
        }
        uiengine::TextureHandle handle = 0;
        ASSERT_TRUE(ui.get_rml_interface()->GenerateTexture(handle, rgba.data(), {width, 3}));
        EXPECT_GE(handle, 2u);
        Quad quad(0, 0, float(width), 3);
        const std::vector<uint8_t> pixels = frame([&](uiengine::RenderInterface& render) {
            render.RenderGeometry(quad.vertices, 4, quad.indices, 6, handle, {10, 20});
        });
        for (int y = 0; y < 3; y++) {
            for (int x = 0; x < width; x++) {
                expect_pixel(pixels, 10 + x, 20 + y, {x * 3, y * 80, 255 - x, 255});
            }
        }
        expect_pixel(pixels, 10 + width, 20, {51, 102, 153, 255});
    }
}

// Handles: 0 and 1 reserved and never released, empty textures give 0, sizes past the device's
// limit are refused before anything is allocated, and numbers are never reused.
TEST_F(RenderInterfaceTest, TextureHandlesAndRefusals) {
    init(1);
    uiengine::RenderInterface& render = *ui.get_rml_interface();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    uiengine::TextureHandle a = 99, b = 0, c = 0;
    EXPECT_TRUE(render.GenerateTexture(a, pixel, {0, 5}));
    EXPECT_EQ(a, 0u);
    ASSERT_TRUE(render.GenerateTexture(a, pixel, {1, 1}));
    const uint64_t limit = gpu->device->getCapabilities().maxTextureSize;
    ASSERT_GT(limit, 0u);
    const size_t before = impl().texture_count();
    // The pixels are never read: the size is refused first.
    EXPECT_FALSE(render.GenerateTexture(b, pixel, {int(limit + 1), 1}));
    EXPECT_FALSE(render.GenerateTexture(b, pixel, {1, int(limit + 1)}));
    EXPECT_EQ(impl().texture_count(), before);
    render.ReleaseTexture(a);
    render.ReleaseTexture(a);
    render.ReleaseTexture(0);
    render.ReleaseTexture(1);
    ASSERT_TRUE(render.GenerateTexture(c, pixel, {1, 1}));
    EXPECT_GT(c, b);
    EXPECT_GT(b, a);
}

// A texture released after a draw of the same frame used it stays until that frame's work is
// done: the frame still shows it, and the next frame's start frees it.
TEST_F(RenderInterfaceTest, ReleasedTextureLivesUntilTheNextFrame) {
    init(1);
    const std::vector<uint8_t> green = solid(2, 2, {0, 255, 0, 255});
    uiengine::TextureHandle handle = 0;
    ASSERT_TRUE(ui.get_rml_interface()->GenerateTexture(handle, green.data(), {2, 2}));
    Quad quad(0, 0, 20, 20);
    const std::vector<uint8_t> pixels = frame([&](uiengine::RenderInterface& render) {
        render.RenderGeometry(quad.vertices, 4, quad.indices, 6, handle, {});
        render.ReleaseTexture(handle);
        EXPECT_EQ(impl().retired_count(), 1u);
    });
    expect_pixel(pixels, 10, 10, {0, 255, 0, 255});
    frame([&](uiengine::RenderInterface&) { EXPECT_EQ(impl().retired_count(), 0u); });
}

// Transform and scissor are read at each draw: a transform scales about the origin and no
// matrix restores the plain projection; an enabled scissor of width 0 draws nothing, a disabled
// one the whole quad; and a transform left set applies in the next frame too.
TEST_F(RenderInterfaceTest, TransformAndScissorAtEachDraw) {
    init(1);
    uiengine::Matrix4f twice;
    twice.at(0, 0) = 2;
    twice.at(1, 1) = 2;
    Quad quad(10, 10, 10, 10, {255, 0, 0, 255});
    const std::vector<uint8_t> pixels = frame([&](uiengine::RenderInterface& render) {
        render.SetTransform(&twice);
        render.RenderGeometry(quad.vertices, 4, quad.indices, 6, 0, {});  // 20..40
        render.SetTransform(nullptr);
        render.EnableScissorRegion(true);
        render.SetScissorRegion(100, 0, 0, 100);
        render.RenderGeometry(quad.vertices, 4, quad.indices, 6, 0, {90, 0});  // nothing
        render.SetScissorRegion(100, 0, 5, 100);
        render.RenderGeometry(quad.vertices, 4, quad.indices, 6, 0, {90, 40});  // 100..105 of 100..110
        render.EnableScissorRegion(false);
        render.RenderGeometry(quad.vertices, 4, quad.indices, 6, 0, {120, 40});  // 130..140
        render.SetTransform(&twice);
    });
    expect_pixel(pixels, 21, 21, {255, 0, 0, 255}, 0);
    expect_pixel(pixels, 39, 39, {255, 0, 0, 255}, 0);
    expect_pixel(pixels, 41, 30, {51, 102, 153, 255});
    expect_pixel(pixels, 105, 15, {51, 102, 153, 255});
    expect_pixel(pixels, 102, 55, {255, 0, 0, 255}, 0);
    expect_pixel(pixels, 107, 55, {51, 102, 153, 255});
    expect_pixel(pixels, 135, 55, {255, 0, 0, 255}, 0);
    const std::vector<uint8_t> next = frame([&](uiengine::RenderInterface& render) {
        render.RenderGeometry(quad.vertices, 4, quad.indices, 6, 0, {});
    });
    expect_pixel(next, 39, 39, {255, 0, 0, 255}, 0);
}

// Multisampled: a frame of another size rebuilds the anti-aliased image at its start and the
// picture lands where it should; back at the first size it is rebuilt again.
TEST_F(RenderInterfaceTest, MultisampledImageFollowsTheFrameSize) {
    if ((gpu->device->getSampleCountsSupported(keel::RenderFormat::B8G8R8A8_UNORM) & 4) == 0) {
        GTEST_SKIP() << "no 4x multisampling";
    }
    init(4);
    Quad quad(4, 4, 8, 8, {255, 0, 0, 255});
    auto draw = [&](uiengine::RenderInterface& render) { render.RenderGeometry(quad.vertices, 4, quad.indices, 6, 0, {}); };
    expect_pixel(frame(draw), 8, 8, {255, 0, 0, 255}, 0);
    std::unique_ptr<keel::RenderTexture> small;
    std::unique_ptr<keel::RenderFramebuffer> small_framebuffer;
    make_target(40, 30, small, small_framebuffer);
    const std::vector<uint8_t> pixels = frame_on(*small, *small_framebuffer, 40, 30, draw);
    auto small_pixel = [&](int x, int y) { return std::vector<uint8_t>(&pixels[(y * 40 + x) * 4], &pixels[(y * 40 + x) * 4 + 4]); };
    EXPECT_EQ(small_pixel(8, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(small_pixel(30, 20), (std::vector<uint8_t>{51, 102, 153, 255}));
    expect_pixel(frame(draw), 8, 8, {255, 0, 0, 255}, 0);
    expect_pixel(frame(draw), 100, 100, {51, 102, 153, 255});
    small_framebuffer.reset();
    small.reset();
}

// Images by name: the first queued under a name wins (also when the second arrives after a
// load); an unknown name gives the transparent placeholder and a later load finds the image once
// it is queued; PNG and DDS decode; garbage and raw pixels of the wrong size fail every time.
TEST_F(RenderInterfaceTest, NamedImages) {
    init(1);
    uiengine::RenderInterface& render = *ui.get_rml_interface();
    ui.queue_image_from_bytes_rgba32("?/red", solid(2, 2, {255, 0, 0, 255}), 2, 2);
    ui.queue_image_from_bytes_rgba32("?/red", solid(3, 3, {0, 0, 255, 255}), 3, 3);
    ui.queue_image_from_bytes_file("?/png", png_bytes(4, 2, solid(4, 2, {10, 200, 30, 255})));
    ui.queue_image_from_bytes_file("?/dds", dds_bytes(3, 5, solid(3, 5, {200, 100, 50, 255})));
    ui.queue_image_from_bytes_file("?/garbage", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    ui.queue_image_from_bytes_rgba32("?/short", std::vector<uint8_t>(15), 2, 2);

    struct Load {
        uiengine::TextureHandle handle = 77;
        uiengine::Vector2i size{-1, -1};
        bool ok = false;
    };
    auto load = [&](const std::string& name) {
        Load l;
        l.ok = render.LoadTexture(l.handle, l.size, name);
        return l;
    };
    Load unknown = load("?/later");
    EXPECT_TRUE(unknown.ok);
    EXPECT_EQ(unknown.handle, 1u);
    EXPECT_EQ(unknown.size, (uiengine::Vector2i{1, 1}));
    ui.queue_image_from_bytes_rgba32("?/later", solid(1, 1, {9, 9, 9, 255}), 1, 1);
    EXPECT_GE(load("?/later").handle, 2u);

    Load red = load("?/red");
    ui.queue_image_from_bytes_rgba32("?/red", solid(4, 4, {0, 0, 255, 255}), 4, 4);
    Load red_again = load("?/red");
    Load png = load("?/png"), dds = load("?/dds");
    for (const Load* l : {&red, &red_again, &png, &dds}) ASSERT_TRUE(l->ok);
    EXPECT_EQ(red.size, (uiengine::Vector2i{2, 2}));
    EXPECT_EQ(red_again.size, (uiengine::Vector2i{2, 2}));
    EXPECT_NE(red.handle, red_again.handle);
    EXPECT_EQ(png.size, (uiengine::Vector2i{4, 2}));
    EXPECT_EQ(dds.size, (uiengine::Vector2i{3, 5}));
    for (const char* name : {"?/garbage", "?/short", "?/garbage"}) {
        Load failed = load(name);
        EXPECT_FALSE(failed.ok) << name;
        EXPECT_EQ(failed.handle, 77u) << name;
    }

    Quad quad(0, 0, 10, 10);
    const std::vector<uint8_t> pixels = frame([&](uiengine::RenderInterface& r) {
        r.RenderGeometry(quad.vertices, 4, quad.indices, 6, red_again.handle, {0, 0});
        r.RenderGeometry(quad.vertices, 4, quad.indices, 6, png.handle, {20, 0});
        r.RenderGeometry(quad.vertices, 4, quad.indices, 6, dds.handle, {40, 0});
        r.RenderGeometry(quad.vertices, 4, quad.indices, 6, unknown.handle, {60, 0});
    });
    expect_pixel(pixels, 5, 5, {255, 0, 0, 255});
    expect_pixel(pixels, 25, 5, {10, 200, 30, 255});
    expect_pixel(pixels, 45, 5, {200, 100, 50, 255});
    expect_pixel(pixels, 65, 5, {51, 102, 153, 255});  // the placeholder shows nothing
}

// Releasing a named image frees every texture made from it, after the frame that drew one;
// the image stays queued, so a later load makes a new texture. Without a device the same holds.
TEST_F(RenderInterfaceTest, ReleasingANamedImage) {
    init(1);
    ui.queue_image_from_bytes_rgba32("?/red", solid(2, 2, {255, 0, 0, 255}), 2, 2);
    ui.queue_image_from_bytes_rgba32("?/blue", solid(2, 2, {0, 0, 255, 255}), 2, 2);
    uiengine::RenderInterface& render = *ui.get_rml_interface();
    uiengine::TextureHandle red = 0, red_twice = 0, blue = 0, placeholder = 0;
    uiengine::Vector2i size;
    ASSERT_TRUE(render.LoadTexture(red, size, "?/red"));
    ASSERT_TRUE(render.LoadTexture(red_twice, size, "?/red"));
    ASSERT_TRUE(render.LoadTexture(blue, size, "?/blue"));
    ASSERT_TRUE(render.LoadTexture(placeholder, size, "?/never"));
    const size_t live = impl().texture_count();

    Quad quad(0, 0, 10, 10);
    const std::vector<uint8_t> pixels = frame([&](uiengine::RenderInterface& r) {
        r.RenderGeometry(quad.vertices, 4, quad.indices, 6, red, {0, 0});
        EXPECT_TRUE(ui.release_image("?/red"));
        EXPECT_EQ(impl().retired_count(), 2u);
        EXPECT_FALSE(ui.release_image("?/red"));
        EXPECT_FALSE(ui.release_image("?/never"));
        r.RenderGeometry(quad.vertices, 4, quad.indices, 6, blue, {20, 0});
    });
    expect_pixel(pixels, 5, 5, {255, 0, 0, 255});
    expect_pixel(pixels, 25, 5, {0, 0, 255, 255});
    EXPECT_EQ(impl().texture_count(), live - 2);
    frame([&](uiengine::RenderInterface&) { EXPECT_EQ(impl().retired_count(), 0u); });

    // A texture released by its handle is no longer found under its name.
    render.ReleaseTexture(blue);
    EXPECT_FALSE(ui.release_image("?/blue"));
    uiengine::TextureHandle again = 0;
    ASSERT_TRUE(render.LoadTexture(again, size, "?/red"));
    EXPECT_GT(again, blue);
    EXPECT_TRUE(ui.release_image("?/red"));

    // Without a device: a texture that is gone refuses an update.
    ui.init(nullptr, nullptr);
    uiengine::RenderInterface& software = *ui.get_rml_interface();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    ASSERT_TRUE(software.LoadTexture(red, size, "?/red"));
    ASSERT_TRUE(software.LoadTexture(placeholder, size, "?/never"));
    EXPECT_TRUE(ui.release_image("?/red"));
    EXPECT_FALSE(software.UpdateTexture(red, pixel, {1, 1}));
    EXPECT_TRUE(software.UpdateTexture(placeholder, pixel, {1, 1}));
    EXPECT_FALSE(ui.release_image("?/red"));
    EXPECT_FALSE(ui.release_image("?/never"));
}

} // namespace
} // namespace zarnikui
