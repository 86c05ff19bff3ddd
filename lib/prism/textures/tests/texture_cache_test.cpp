// The texture cache on lavapipe: jobs through the upload thread into the map, the decode with its
// mip chain, duplicates, deferred deletion across frames in flight, prewarm batches, creation
// threads for large batches, and the process-wide registration. A device in front of lavapipe
// watches which thread creates each texture and what each direct submission carried.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/textures/texture_cache.hpp"
#include "prism/render/texture_upload_observer.hpp"
#include "vulkan_test_base.hpp"

namespace Prism {
namespace {

using namespace keel;

// Passes everything to the real device; counts textures per direct submission and can hold the
// first texture creation until another thread creates one.
struct WatchingDevice : RenderDevice {
    RenderDevice& real;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread::id> creators;
    uint32_t createdSinceSubmit = 0;
    std::vector<uint32_t> directSubmissions; // textures created before each direct submission
    bool gateClosed = false;  // creations wait while it is closed
    uint32_t waiting = 0;     // creations waiting at the gate
    size_t holdAt = 0;        // this creation waits until another thread creates one

    explicit WatchingDevice(RenderDevice& real) : real(real) {}

    struct Queue : RenderCommandQueue {
        WatchingDevice& owner;
        std::unique_ptr<RenderCommandQueue> real;
        RenderCommandListType type;
        Queue(WatchingDevice& owner, std::unique_ptr<RenderCommandQueue> real, RenderCommandListType type)
            : owner(owner), real(std::move(real)), type(type) {}
        std::unique_ptr<RenderCommandList> createCommandList() override { return real->createCommandList(); }
        std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDesc& desc) override {
            return real->createSwapChain(desc);
        }
        void executeCommandLists(const RenderCommandList* const* lists, uint32_t count, RenderCommandSemaphore* const* wait,
                                 uint32_t waitCount, RenderCommandSemaphore* const* signal, uint32_t signalCount,
                                 RenderCommandFence* fence) override {
            if (type == RenderCommandListType::DIRECT) {
                std::lock_guard lock(owner.mutex);
                owner.directSubmissions.push_back(owner.createdSinceSubmit);
                owner.createdSinceSubmit = 0;
                owner.changed.notify_all();
            }
            real->executeCommandLists(lists, count, wait, waitCount, signal, signalCount, fence);
        }
        void waitForCommandFence(RenderCommandFence* fence) override { real->waitForCommandFence(fence); }
    };

    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc& desc) override {
        {
            std::unique_lock lock(mutex);
            waiting++;
            changed.notify_all();
            changed.wait(lock, [&] { return !gateClosed; });
            waiting--;
            const std::thread::id self = std::this_thread::get_id();
            creators.push_back(self);
            createdSinceSubmit++;
            changed.notify_all();
            if (creators.size() == holdAt) {
                // Bounded, so that a cache that never starts a second thread fails instead of hanging.
                const size_t held = creators.size();
                changed.wait_for(lock, std::chrono::seconds(20), [&] {
                    return std::any_of(creators.begin() + ptrdiff_t(held), creators.end(),
                                       [&](auto id) { return id != self; });
                });
            }
        }
        return real.createTexture(desc);
    }
    std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) override {
        return std::make_unique<Queue>(*this, real.createCommandQueue(type), type);
    }

    std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc& d) override {
        return real.createDescriptorSet(d);
    }
    std::unique_ptr<RenderShader> createShader(const void* data, uint64_t size, const char* entry,
                                               RenderShaderFormat format) override {
        return real.createShader(data, size, entry, format);
    }
    std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc& d) override { return real.createSampler(d); }
    std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc& d) override {
        return real.createComputePipeline(d);
    }
    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc& d) override {
        return real.createGraphicsPipeline(d);
    }
    std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDesc& d,
                                                             const RenderPipeline* previous) override {
        return real.createRaytracingPipeline(d, previous);
    }
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& d) override { return real.createBuffer(d); }
    std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(
        const RenderAccelerationStructureDesc& d) override {
        return real.createAccelerationStructure(d);
    }
    std::unique_ptr<RenderPool> createPool(const RenderPoolDesc& d) override { return real.createPool(d); }
    std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc& d) override {
        return real.createPipelineLayout(d);
    }
    std::unique_ptr<RenderCommandFence> createCommandFence() override { return real.createCommandFence(); }
    std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() override { return real.createCommandSemaphore(); }
    std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc& d) override {
        return real.createFramebuffer(d);
    }
    std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t count) override { return real.createQueryPool(count); }
    void setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo& info, const RenderBottomLevelASMesh* meshes,
                                   uint32_t count, bool fastTrace, bool fastBuild) override {
        real.setBottomLevelASBuildInfo(info, meshes, count, fastTrace, fastBuild);
    }
    void setTopLevelASBuildInfo(RenderTopLevelASBuildInfo& info, const RenderTopLevelASInstance* instances,
                                uint32_t count, bool fastTrace, bool fastBuild) override {
        real.setTopLevelASBuildInfo(info, instances, count, fastTrace, fastBuild);
    }
    void setShaderBindingTableInfo(RenderShaderBindingTableInfo& info, const RenderShaderBindingGroups& groups,
                                   const RenderPipeline* pipeline, RenderDescriptorSet** sets, uint32_t count) override {
        real.setShaderBindingTableInfo(info, groups, pipeline, sets, count);
    }
    const RenderDeviceCapabilities& getCapabilities() const override { return real.getCapabilities(); }
    const RenderDeviceDescription& getDescription() const override { return real.getDescription(); }
    uint32_t getSampleCountsSupported(RenderFormat format) const override { return real.getSampleCountsSupported(format); }
    bool reservedQueryA() const override { return real.reservedQueryA(); }
    bool reservedQueryB() const override { return real.reservedQueryB(); }

    void reset() {
        std::lock_guard lock(mutex);
        creators.clear();
        directSubmissions.clear();
        createdSinceSubmit = 0;
        gateClosed = false;
        holdAt = 0;
    }
};

class TextureCacheTest : public test::VulkanTest {
protected:
    static void SetUpTestSuite() {
        VulkanTest::SetUpTestSuite();
        if (context == nullptr) return;
        pipelines = std::make_unique<FixedPipelineSet>(false, false);
        pipelines->buildCorePipelines(context->renderInterface.get(), context->device.get());
    }
    static void TearDownTestSuite() {
        pipelines.reset();
        VulkanTest::TearDownTestSuite();
    }
    void SetUp() override {
        VulkanTest::SetUp();
        if (context == nullptr) return;
        watching = std::make_unique<WatchingDevice>(device());
        direct = std::make_unique<RenderWorker>(watching.get(), "Texture Direct", RenderCommandListType::DIRECT);
        copy = std::make_unique<RenderWorker>(watching.get(), "Texture Copy", RenderCommandListType::COPY);
    }
    void TearDown() override {
        copy.reset();
        direct.reset();
        watching.reset();
        VulkanTest::TearDown();
    }

    std::unique_ptr<TextureCache> makeCache() {
        auto cache = std::make_unique<TextureCache>(direct.get(), copy.get(), 1, pipelines.get());
        return cache;
    }

    // A TMEM image of I8 texels: texel (x, y) of a tile with a row pitch of 8 bytes is x + 16 y,
    // odd rows stored with their halves swapped.
    static std::vector<uint8_t> i8Image(uint32_t width, uint32_t height) {
        std::vector<uint8_t> tmem(4096);
        for (uint32_t y = 0; y < height; y++) {
            for (uint32_t x = 0; x < width; x++) tmem[(y * 8 + x) ^ ((y & 1) ? 4u : 0u)] = uint8_t(x + 16 * y);
        }
        return tmem;
    }

    std::vector<uint32_t> readLevel(RenderTexture& texture, uint32_t width, uint32_t height, uint32_t level) {
        auto buffer = device().createBuffer({uint64_t(width) * height * 4, RenderHeapType::READBACK, 0, false});
        context->run([&](RenderCommandList& list) {
            RenderTextureBarrier barrier{&texture, RenderTextureLayout::COPY_SOURCE};
            list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
            list.copyTextureToBuffer(
                RenderTextureCopyLocation::PlacedFootprint(buffer.get(), RenderFormat::R8G8B8A8_UNORM, width, height, 1, width),
                RenderTextureCopyLocation::Subresource(&texture, level));
            barrier.layout = RenderTextureLayout::SHADER_READ;
            list.barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, &barrier, 1);
        });
        std::vector<uint32_t> texels(width * height);
        std::memcpy(texels.data(), buffer->map(), texels.size() * 4);
        buffer->unmap();
        return texels;
    }

    static inline std::unique_ptr<FixedPipelineSet> pipelines;
    std::unique_ptr<WatchingDevice> watching;
    std::unique_ptr<RenderWorker> direct, copy;
};

LoadTileDescriptor i8Tile() {
    LoadTileDescriptor tile;
    tile.fmt = 4;
    tile.siz = 1;
    tile.line = 1;
    return tile;
}

TEST_F(TextureCacheTest, DecodedJobsReachTheMapWithTheirMipChains) {
    auto cache = makeCache();
    const std::vector<uint8_t> tmem = i8Image(8, 4);
    cache->queueTextureUpload(0x64, 5, tmem.data(), 4096, 8, 4, 0, i8Tile(), true);
    cache->queueTextureUpload(0x65, 5, tmem.data(), 4096, 7, 4, 0, i8Tile(), true); // odd width: one level
    cache->queueTextureUpload(0x66, 5, nullptr, 0, 64, 32, 0, {}, false);           // a known hash: no bytes
    cache->queueTextureUpload(0x67, 5, tmem.data(), 4096, 0, 4, 0, i8Tile(), true);  // nothing to decode: dropped
    cache->waitForUploadQueue();
    EXPECT_TRUE(cache->hasTexture(0x64));
    EXPECT_TRUE(cache->hasTexture(0x66));
    EXPECT_FALSE(cache->hasTexture(0x67));

    uint32_t index = 0;
    ASSERT_TRUE(cache->lookupTexture(0x64, 6, index));
    Texture* decoded = cache->textureAt(index);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->mipmaps, 3u);
    EXPECT_EQ(decoded->mipmapViews.size(), 2u);
    EXPECT_EQ(decoded->format, RenderFormat::R8G8B8A8_UNORM);
    EXPECT_EQ(decoded->creationFrame, 5u);
    EXPECT_EQ(decoded->bytesTMEM, tmem);
    const std::vector<uint32_t> level0 = readLevel(*decoded->texture, 8, 4, 0);
    EXPECT_EQ(level0[1 * 8 + 3], 0x13131313u); // row 1 read back from its swapped halves
    const std::vector<uint32_t> level2 = readLevel(*decoded->texture, 2, 1, 2);
    // Texels (0..3, 0..3): their mean is 1.5 + 16 x 1.5 = 25.5.
    EXPECT_NEAR(double(level2[0] & 0xFF), 25.5, 0.51);

    ASSERT_TRUE(cache->lookupTexture(0x65, 6, index));
    EXPECT_EQ(cache->textureAt(index)->mipmaps, 1u);
    ASSERT_TRUE(cache->lookupTexture(0x66, 6, index));
    Texture* raw = cache->textureAt(index);
    EXPECT_EQ(raw->texture, nullptr);
    EXPECT_NE(raw->tmem, nullptr);
    EXPECT_EQ(raw->mipmaps, 0u);
    EXPECT_EQ(raw->format, RenderFormat::R8_UINT);

    // A 64 x 32 decoded texture has six levels.
    cache->queueTextureUpload(0x68, 7, tmem.data(), 4096, 64, 32, 0, i8Tile(), true);
    cache->waitForUploadQueue();
    TextureLookup lookup;
    ASSERT_TRUE(cache->useTexture(0x68, 8, lookup));
    EXPECT_EQ(cache->textureAt(lookup.index)->mipmaps, 6u);
    EXPECT_EQ(cache->textureAt(lookup.index)->mipmapViews.size(), 5u);
    EXPECT_EQ(lookup.size, (float3{64.0f, 32.0f, 6.0f}));
}

TEST_F(TextureCacheTest, DuplicateInOneBatchAndDeletionDeferredAcrossTwoFramesInFlight) {
    auto cache = makeCache();
    std::vector<uint8_t> first(16, 1), second(16, 2);
    cache->queueTextureUpload(0x10, 100, first.data(), 16, 4, 4, 0, {}, false);
    cache->queueTextureUpload(0x10, 100, second.data(), 16, 4, 4, 0, {}, false);
    cache->waitForUploadQueue();
    uint32_t index = 0;
    ASSERT_TRUE(cache->lookupTexture(0x10, 103, index));
    EXPECT_EQ(cache->textureAt(index)->bytesTMEM, first);
    EXPECT_EQ(cache->deferredDeletionCount(), 1u);

    cache->incrementLock();
    cache->incrementLock();
    std::vector<uint64_t> evicted = {0xDEAD};
    EXPECT_FALSE(cache->evictTextures(110, evicted));
    EXPECT_TRUE(evicted.empty());
    EXPECT_TRUE(cache->evictTextures(111, evicted));
    EXPECT_EQ(evicted, std::vector<uint64_t>{0x10});
    EXPECT_FALSE(cache->hasTexture(0x10));
    EXPECT_EQ(cache->textureAt(index), nullptr);
    cache->decrementLock();
    EXPECT_EQ(cache->deferredDeletionCount(), 2u);
    cache->decrementLock();
    EXPECT_EQ(cache->deferredDeletionCount(), 0u);
}

TEST_F(TextureCacheTest, PrewarmTakesTwentyFourPerPassAndStaysUntilLookedUp) {
    auto cache = makeCache();
    // Wait for the thread's start-up resources before watching its submissions.
    cache->waitForUploadQueue();
    watching->reset();
    for (uint64_t hash = 1; hash <= 30; hash++) {
        TextureUpload upload;
        upload.hash = hash;
        upload.width = upload.height = 4;
        cache->queuePrewarmUpload(upload);
    }
    // Prewarm jobs are not waited for: watch their two passes, then a normal job's pass, which
    // the upload thread takes only after them.
    {
        std::unique_lock lock(watching->mutex);
        watching->changed.wait(lock, [&] { return watching->directSubmissions.size() >= 2; });
    }
    cache->queueTextureUpload(0x100, 1, nullptr, 0, 4, 4, 0, {}, false);
    cache->waitForUploadQueue();
    for (uint64_t hash = 1; hash <= 30; hash++) EXPECT_TRUE(cache->hasTexture(hash)) << hash;
    {
        std::lock_guard lock(watching->mutex);
        EXPECT_EQ(watching->directSubmissions, (std::vector<uint32_t>{24, 6, 1}));
    }
    std::vector<uint64_t> evicted;
    cache->evictTextures(1000000, evicted);
    EXPECT_EQ(evicted, std::vector<uint64_t>{0x100});
    TextureLookup lookup;
    ASSERT_TRUE(cache->useTexture(7, 1000000, lookup));
    // Prewarmed at frame 0: a long life, so 128 idle frames.
    EXPECT_FALSE(cache->evictTextures(1000127, evicted));
    cache->evictTextures(1000128, evicted);
    EXPECT_EQ(evicted, std::vector<uint64_t>{7});
}

TEST_F(TextureCacheTest, ThirtyTwoJobsShareTheirCreationWithOtherThreads) {
    auto cache = makeCache();
    cache->waitForUploadQueue();
    for (uint32_t jobs : {31u, 32u}) {
        // A first job holds the upload thread at its texture creation, so that the batch after it
        // takes all the jobs at once.
        watching->reset();
        watching->gateClosed = true;
        cache->queueTextureUpload(uint64_t(jobs) << 40, 1, nullptr, 0, 4, 4, 0, {}, false);
        {
            std::unique_lock lock(watching->mutex);
            watching->changed.wait(lock, [&] { return watching->waiting == 1; });
        }
        for (uint64_t hash = 0; hash < jobs; hash++) {
            cache->queueTextureUpload((uint64_t(jobs) << 32) | hash, 1, nullptr, 0, 4, 4, 0, {}, false);
        }
        {
            std::lock_guard lock(watching->mutex);
            // The batch's first creation waits for one made on another thread.
            watching->holdAt = jobs == 32 ? 2 : 0;
            watching->gateClosed = false;
            watching->changed.notify_all();
        }
        cache->waitForUploadQueue();
        std::lock_guard lock(watching->mutex);
        ASSERT_EQ(watching->creators.size(), jobs + 1);
        const std::set<std::thread::id> threads(watching->creators.begin() + 1, watching->creators.end());
        if (jobs == 31) {
            EXPECT_EQ(threads, std::set{watching->creators.front()});
        } else {
            EXPECT_GT(threads.size(), 1u);
        }
    }
}

TEST_F(TextureCacheTest, LaterCacheKeepsTheRegistrationAndPoolLimitFloor) {
    TextureCacheRegistration& registration = textureCacheRegistration();
    auto first = makeCache();
    EXPECT_EQ(registration.texture_cache_instance, first.get());
    auto second = makeCache();
    first.reset();
    EXPECT_EQ(registration.texture_cache_instance, second.get());
    second.reset();
    EXPECT_EQ(registration.texture_cache_instance, nullptr);

    EXPECT_EQ(TextureCache::texturePoolLimitFor(768ull << 20), 536870912u);
    EXPECT_EQ(TextureCache::texturePoolLimitFor(3ull << 30), 2ull << 30);
    auto cache = makeCache();
    EXPECT_EQ(cache->averageStreamLoadTime(), 0u);
    cache->setTexturePoolLimit(12345);
    uint64_t used = 1, cached = 1, limit = 0;
    cache->texturePoolStats(used, cached, limit);
    EXPECT_EQ(limit, 12345u);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(textureUploadObserver.load(), nullptr);
}

} // namespace
} // namespace Prism
