// The end of frame with the renderer's caches connected (stand-ins that record the calls): each
// draw's shader submitted (fills excepted), the ubershader waited for, the frame's textures
// registered once and queued with TMEM, the upload queue waited for, idle textures evicted and
// forgotten so that they are queued again, and the lock counter around render-to-RAM.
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

} // namespace
} // namespace Prism
