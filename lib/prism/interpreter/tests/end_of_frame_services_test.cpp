// The end of frame with the renderer's caches connected (stand-ins that record the calls): each
// draw's shader submitted (fills excepted), the ubershader waited for, the frame's textures
// registered once and queued with TMEM, the upload queue waited for, idle textures evicted and
// forgotten so that they are queued again, the lock counter around render-to-RAM, the batches of
// pairs rendered to game memory, and the sample count of the state's set-up.
#include <gtest/gtest.h>

#include "prism/render/texture_upload_observer.hpp"
#include "support/interpreter_harness.hpp"
#include "support/recording_texture_cache.hpp"

namespace Prism {
namespace {

using testing::Harness;

struct RecordingShaders : ShaderCacheService {
    std::vector<RenderParams> submitted;
    int waits = 0;
    void submitShader(const RenderParams& params) override { submitted.push_back(params); }
    void waitForUbershader() override { waits++; }
};

struct RecordingObserver : TextureUploadObserver {
    std::vector<uint64_t> hashes;
    void textureUploaded(uint64_t hash, const uint8_t* tmem, uint16_t, uint16_t, uint32_t, const TileDescriptor*,
                         bool decode) override {
        EXPECT_NE(tmem, nullptr);
        EXPECT_TRUE(decode);
        hashes.push_back(hash);
    }
};

constexpr uint32_t kTexture = 0x200000;
constexpr uint64_t kTexel0 = 0xFFFFFFull | uint64_t(0xFFFFFE7Fu) << 32;

// A frame of one 16 x 16 RGBA16 textured rectangle loaded by a block load, and one fill.
void drawFrame(Harness& h) {
    h.rdp().setColorImage(0, 2, 320, 0x100000);
    h.rdp().setScissor(0, 0, 0, 1280, 960);
    h.rdp().setCombine(kTexel0);
    h.rdp().setOtherMode(0, 0);
    h.rdp().setTextureImage(0, 2, 1, kTexture);
    h.rdp().setTile(7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    h.rdp().loadBlock(7, 0, 0, 255, 512);
    h.rdp().setTile(0, 0, 2, 4, 0, 0, 0, 0, 4, 4, 0, 0);
    h.rdp().setTileSize(0, 0, 0, 15 * 4, 15 * 4);
    h.rdp().textureRect(0, 0, 64, 64, 0, 0, 0, 0x400, 0x400, false);
    h.rdp().setOtherMode(3u << 20, 0);
    h.rdp().fillRect(0, 0, 64, 64);
}

class EndOfFrameServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.state.shaderCache = &shaders;
        h.state.textureCache = &textures;
    }
    Harness h;
    RecordingShaders shaders;
    test::RecordingTextureCache textures;
};

TEST_F(EndOfFrameServicesTest, ShadersSubmittedAndTexturesQueuedOnceUntilEvicted) {
    h.state.emulatorConfiguration.renderToRAM = false;
    RecordingObserver observer;
    textureUploadObserver = &observer;
    drawFrame(h);
    h.state.endFrame();
    textureUploadObserver = nullptr;

    const Workload& first = h.state.submittedWorkload();
    ASSERT_EQ(first.drawData.renderParams.size(), 2u);
    ASSERT_EQ(shaders.submitted.size(), 1u); // the fill is a clear
    EXPECT_EQ(shaders.submitted[0], first.drawData.renderParams[0]);
    EXPECT_EQ(shaders.waits, 1);
    EXPECT_EQ(textures.uploadWaits, 1);

    ASSERT_EQ(textures.jobs.size(), 1u);
    const test::RecordingTextureCache::Job job = textures.jobs[0];
    ASSERT_FALSE(first.drawData.callTiles.empty());
    EXPECT_EQ(job.hash, first.drawData.callTiles[0].texture);
    EXPECT_EQ(job.frame, first.interpreterFrame);
    EXPECT_EQ(job.bytes, 4096u);
    EXPECT_TRUE(job.decode);
    EXPECT_EQ(job.width, 16u);
    EXPECT_EQ(job.height, 16u);
    EXPECT_EQ(job.tile.line, 4);
    EXPECT_EQ(observer.hashes, std::vector<uint64_t>{job.hash});
    EXPECT_EQ(textures.evictFrames, std::vector<uint64_t>{first.interpreterFrame});

    // Known now: the next frame queues nothing; then the cache evicts it, and it comes again.
    textures.toEvict = {job.hash};
    drawFrame(h);
    h.state.endFrame();
    EXPECT_EQ(textures.jobs.size(), 1u);
    drawFrame(h);
    h.state.endFrame();
    ASSERT_EQ(textures.jobs.size(), 2u);
    EXPECT_EQ(textures.jobs[1].hash, job.hash);
    EXPECT_EQ(textures.jobs[1].frame, h.state.submittedWorkload().interpreterFrame);
    EXPECT_EQ(shaders.waits, 3);
    EXPECT_EQ(textures.lock, 0);
    EXPECT_EQ(textures.deepest, 0); // no frame rendered here
    EXPECT_EQ(textures.uploadWaits, 3);
}

TEST_F(EndOfFrameServicesTest, AHashTheCacheHoldsIsNotQueuedAndRenderToRamHoldsTheLock) {
    drawFrame(h);
    h.state.endFrame();
    const uint64_t hash = textures.jobs.at(0).hash;

    Harness second;
    test::RecordingTextureCache secondTextures;
    secondTextures.held.insert(hash);
    second.state.textureCache = &secondTextures;
    second.state.renderToRamOverride = 1;
    drawFrame(second);
    second.state.endFrame();
    EXPECT_TRUE(secondTextures.jobs.empty());
    EXPECT_EQ(second.state.textureHashes.knownHashes.count(hash), 1u);
    // The lock is held while the frame's loads are registered, and given back.
    EXPECT_EQ(secondTextures.deepest, 1);
    EXPECT_EQ(secondTextures.lock, 0);
    EXPECT_EQ(secondTextures.uploadWaits, 0);
}

// Records the batches asked of the render-to-RAM side, with the texture jobs queued before each.
struct RecordingPairRenderer : PairRenderService {
    std::vector<uint32_t> sampleCounts;
    std::vector<std::pair<uint32_t, uint32_t>> batches;
    std::vector<size_t> jobsBefore;
    test::RecordingTextureCache* textures = nullptr;
    int prepared = 0;
    void configure(uint32_t sampleCount) override { sampleCounts.push_back(sampleCount); }
    void prepareFrame(Workload&, bool, bool) override { prepared++; }
    void renderPairs(Workload&, uint32_t first, uint32_t end, uint8_t*, uint32_t) override {
        batches.push_back({first, end});
        jobsBefore.push_back(textures->jobs.size());
    }
};

// Three pairs: a fill, the textured rectangle, a fill into a third image.
void drawThreePairs(Harness& h) {
    h.rdp().setColorImage(0, 2, 320, 0x180000);
    h.rdp().setScissor(0, 0, 0, 1280, 960);
    h.rdp().setOtherMode(3u << 20, 0);
    h.rdp().fillRect(0, 0, 64, 64);
    drawFrame(h);
    h.rdp().setColorImage(0, 2, 320, 0x1C0000);
    h.rdp().fillRect(0, 0, 64, 64);
}

// A pair that starts a framebuffer, or any pair after the first without GPU copies, waits for the
// pairs before it; a batch is drawn before that pair's texture loads replay, and the rest at the
// end, each pair once.
TEST_F(EndOfFrameServicesTest, RenderToRamDrawsPairsInBatchesBeforeTheirLoadsReplay) {
    RecordingPairRenderer pairs;
    pairs.textures = &textures;
    h.state.pairRenderer = &pairs;
    drawThreePairs(h);
    h.state.endFrame();
    ASSERT_EQ(h.state.submittedWorkload().fbPairCount, 3u);
    using Batches = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(pairs.batches, (Batches{{0, 1}, {1, 2}, {2, 3}})); // every framebuffer is new
    // The second pair's texture is queued after the first batch and before its own.
    EXPECT_EQ(pairs.jobsBefore, (std::vector<size_t>{0, 1, 1}));
    EXPECT_EQ(textures.uploadWaits, 3);

    pairs.batches.clear();
    drawThreePairs(h);
    h.state.endFrame();
    EXPECT_EQ(pairs.batches, (Batches{{0, 3}}));

    pairs.batches.clear();
    h.state.emulatorConfiguration.copyWithGPU = false;
    drawThreePairs(h);
    h.state.endFrame();
    EXPECT_EQ(pairs.batches, (Batches{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(pairs.prepared, 3);
}

// Set-up and reconfiguration give the pair renderer the configured MSAA sample count and keep its
// exponent for the render flags.
TEST_F(EndOfFrameServicesTest, SetUpAndReconfigureTakeTheSampleCount) {
    using A = UserConfiguration::Antialiasing;
    RecordingPairRenderer pairs;
    h.state.setup({nullptr, nullptr, &shaders, &textures, &pairs, true});
    EXPECT_EQ(h.state.pairRenderer, &pairs);
    EXPECT_TRUE(h.state.highPrecisionColor);
    EXPECT_EQ(h.state.sampleCountExponent, 0u);
    const struct {
        A antialiasing;
        uint32_t samples, exponent;
    } cases[] = {{A::MSAA4X, 4, 2}, {A::MSAA8X, 8, 3}, {A::MSAA2X, 2, 1}, {A::None, 1, 0}};
    for (const auto& c : cases) {
        h.state.userConfiguration.antialiasing = c.antialiasing;
        h.state.reconfigure();
        EXPECT_EQ(pairs.sampleCounts.back(), c.samples);
        EXPECT_EQ(h.state.sampleCountExponent, c.exponent);
    }
    EXPECT_EQ(pairs.sampleCounts.size(), 5u);
}

} // namespace
} // namespace Prism
