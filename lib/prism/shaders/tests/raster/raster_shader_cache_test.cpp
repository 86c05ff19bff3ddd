// The raster shader cache on the recording device, whose pipeline creations a test can hold back
// one at a time: one build per description, requests before stored records, cancelling, clearing,
// failed builds; and the cache file with its lock, including a second running copy.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "prism/directories.hpp"
#include "prism/shaders/embedded_shaders.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/raster_shader_cache.hpp"
#include "support/recording_device.hpp"

namespace Prism {
namespace {

namespace fs = std::filesystem;
using namespace keel;

// Holds back the creation of specialised pipelines (the ubershader's pass) until the test allows
// them, and can make the next one fail with an error.
struct GatedDevice : test::RecordingDevice {
    std::mutex mutex;
    std::condition_variable changed;
    bool gated = false;
    uint32_t allowed = 0;
    uint32_t entered = 0; // specialised creations begun
    bool throwNext = false;

    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc& desc) override {
        const auto* vertex = dynamic_cast<const test::RecordedShader*>(desc.vertexShader);
        if (vertex != nullptr && vertex->info.code == shaders::ubershaderVS.spirv) {
            return RecordingDevice::createGraphicsPipeline(desc);
        }
        std::unique_lock lock(mutex);
        entered++;
        changed.notify_all();
        changed.wait(lock, [&] { return !gated || allowed > 0; });
        if (gated) allowed--;
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error("Shader compilation error: refused by the test");
        }
        lock.unlock();
        return RecordingDevice::createGraphicsPipeline(desc);
    }
    void allow(uint32_t count) {
        std::lock_guard lock(mutex);
        allowed += count;
        changed.notify_all();
    }
    void open() {
        std::lock_guard lock(mutex);
        gated = false;
        changed.notify_all();
    }
    void waitUntil(const std::function<bool()>& condition) {
        std::unique_lock lock(mutex);
        changed.wait(lock, condition);
    }
    void notify() {
        std::lock_guard lock(mutex);
        changed.notify_all();
    }
    uint32_t enteredCount() {
        std::lock_guard lock(mutex);
        return entered;
    }
};

ShaderDescription description(uint32_t i) { return {0x00FC0000u | i, 0xFFFFF9F8u, 0x00000030u, 0, i << 5}; }

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> fileHeader(uint64_t fingerprint) {
    std::vector<uint8_t> bytes = {'Q', '4', 'S', 'H'};
    putU32(bytes, 1);
    putU32(bytes, uint32_t(fingerprint));
    putU32(bytes, uint32_t(fingerprint >> 32));
    return bytes;
}

void appendRecord(std::vector<uint8_t>& out, const ShaderDescription& d, const ShaderBytes& bytes = {}) {
    out.insert(out.end(), {'S', 'R', 'E', 'C'});
    const auto* raw = reinterpret_cast<const uint8_t*>(&d);
    out.insert(out.end(), raw, raw + sizeof(d));
    putU32(out, uint32_t(bytes.vertex.size()));
    putU32(out, uint32_t(bytes.pixel.size()));
    out.insert(out.end(), bytes.vertex.begin(), bytes.vertex.end());
    out.insert(out.end(), bytes.pixel.begin(), bytes.pixel.end());
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A DXBC container with one part of the given four-character code.
std::vector<uint8_t> dxbc(const char code[4]) {
    std::vector<uint8_t> bytes = {'D', 'X', 'B', 'C'};
    bytes.resize(24, 0);
    putU32(bytes, 48); // total size
    putU32(bytes, 1);  // one part
    putU32(bytes, 36); // at offset 36
    bytes.insert(bytes.end(), code, code + 4);
    putU32(bytes, 4);
    putU32(bytes, 0xDEADBEEF);
    return bytes;
}

class RasterShaderCacheTest : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("prism_shader_cache_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        setShaderCacheDirectory({});
        fixedPipelines.buildCorePipelines(&renderInterface, &device);
        device.entered = 0; // count the raster pipelines only
    }
    void TearDown() override {
        setShaderCacheDirectory({});
        fs::remove_all(folder);
    }

    void setup(RasterShaderCache& cache, RenderShaderFormat format = RenderShaderFormat::SPIRV, uint32_t samples = 1) {
        RenderMultisampling multisampling;
        multisampling.sampleCount = samples;
        cache.setup(&device, format, fixedPipelines, multisampling);
        cache.getUbershader()->waitForPipelines();
    }
    fs::path spirvFile() const { return folder / "prism_shaders_spirv.bin"; }
    uint64_t spirvFingerprint() const { return rasterShaderFingerprint(RenderShaderFormat::SPIRV, false); }

    fs::path folder;
    test::RecordingInterface renderInterface{RenderShaderFormat::SPIRV};
    GatedDevice device;
    FixedPipelineSet fixedPipelines{false, false};
};

TEST(RasterShaderCacheSizing, WorkersAndUbershaderThreadsByHardwareThreads) {
    const struct {
        uint32_t hardware, workers;
        int32_t ubershader;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 2, 2}, {5, 2, 3},
                 {6, 3, 4}, {7, 3, 5}, {8, 4, 6}, {16, 4, 14}, {64, 4, 62}};
    for (const auto& c : cases) {
        EXPECT_EQ(RasterShaderCache::workerCountFor(c.hardware), c.workers) << c.hardware;
        EXPECT_EQ(RasterShaderCache::ubershaderThreadCountFor(c.hardware), c.ubershader) << c.hardware;
    }
}

TEST_F(RasterShaderCacheTest, EachDescriptionIsBuiltOnceUntilCleared) {
    RasterShaderCache cache(2, 2);
    setup(cache);
    EXPECT_EQ(cache.getSpecializedShader(description(1)), nullptr);
    for (int i = 0; i < 5; i++) {
        cache.submit(description(1));
        cache.submit(description(2));
    }
    // One byte apart is another shader.
    ShaderDescription flagBit = description(1);
    flagBit.flags ^= 1u << 30;
    cache.submit(flagBit);
    cache.waitUntilIdle();
    EXPECT_EQ(device.enteredCount(), 3u);
    EXPECT_EQ(cache.specializedShaderCount(), 3u);
    RasterShader* first = cache.getSpecializedShader(description(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->description.ccL, description(1).ccL);
    EXPECT_NE(first->pipeline, nullptr);
    cache.submit(description(1));
    cache.waitUntilIdle();
    EXPECT_EQ(cache.getSpecializedShader(description(1)), first);
    EXPECT_EQ(device.enteredCount(), 3u);

    cache.clearShaders();
    EXPECT_EQ(cache.specializedShaderCount(), 0u);
    EXPECT_EQ(cache.getSpecializedShader(description(1)), nullptr);
    cache.submit(description(1));
    cache.waitUntilIdle();
    EXPECT_NE(cache.getSpecializedShader(description(1)), nullptr);
    EXPECT_EQ(device.enteredCount(), 4u);

    // Nothing queued: returns at once.
    cache.cancelPendingBuilds();
}

TEST_F(RasterShaderCacheTest, FailedBuildKeepsTheUbershaderAndTheWorkerGoesOn) {
    RasterShaderCache cache(1, 1);
    setup(cache);
    device.throwNext = true;
    testing::internal::CaptureStderr();
    cache.submit(description(1));
    cache.waitUntilIdle();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("refused by the test"), std::string::npos) << messages;
    EXPECT_EQ(cache.getSpecializedShader(description(1)), nullptr);
    // Still requested: not tried again.
    cache.submit(description(1));
    cache.submit(description(2));
    cache.waitUntilIdle();
    EXPECT_EQ(device.enteredCount(), 2u);
    EXPECT_NE(cache.getSpecializedShader(description(2)), nullptr);
    cache.clearShaders();
    cache.submit(description(1));
    cache.waitUntilIdle();
    EXPECT_NE(cache.getSpecializedShader(description(1)), nullptr);
}

TEST_F(RasterShaderCacheTest, RequestsGoBeforeStoredRecords) {
    std::vector<uint8_t> file = fileHeader(spirvFingerprint());
    for (uint32_t i = 0; i < 300; i++) appendRecord(file, description(100 + i));
    writeFile(spirvFile(), file);
    setShaderCacheDirectory(folder);
    device.gated = true;
    RasterShaderCache cache(1, 1);
    testing::internal::CaptureStderr();
    setup(cache);
    // The worker holds the first stored record; a request arrives.
    device.waitUntil([&] { return device.entered >= 1; });
    cache.submit(description(1));
    device.allow(1);
    device.waitUntil([&] { return device.entered >= 2; });
    device.allow(1);
    device.waitUntil([&] { return device.entered >= 3; });
    EXPECT_NE(cache.getSpecializedShader(description(100)), nullptr);
    EXPECT_NE(cache.getSpecializedShader(description(1)), nullptr);
    EXPECT_EQ(cache.getSpecializedShader(description(101)), nullptr);

    // Cancelling drops the rest; a build in progress finishes first; no readiness message.
    std::atomic<bool> cancelling{false};
    std::atomic<bool> cancelled{false};
    std::thread canceller([&] {
        cancelling = true;
        device.notify();
        cache.cancelPendingBuilds();
        cancelled = true;
        device.notify();
    });
    // Builds go on only once the cancel is under way; on a busy machine the canceller could
    // otherwise start after every stored record had been let through.
    device.waitUntil([&] { return cancelling.load(); });
    for (uint32_t seen = 3;;) {
        device.allow(1);
        device.waitUntil([&] { return cancelled || device.entered > seen; });
        if (cancelled) break;
        seen = device.entered;
    }
    canceller.join();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("300 shaders in " + spirvFile().string() + ", 300 to build"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("ready"), std::string::npos) << messages;
    EXPECT_LT(cache.specializedShaderCount(), 300u);
}

TEST_F(RasterShaderCacheTest, FirstRunCreatesHeaderAndLockAndAppendsEachShaderOnce) {
    setShaderCacheDirectory(folder);
    testing::internal::CaptureStderr();
    {
        RasterShaderCache cache(2, 1);
        setup(cache);
        cache.waitUntilIdle();
        EXPECT_EQ(readFile(spirvFile()), fileHeader(spirvFingerprint()));
        EXPECT_TRUE(fs::exists(spirvFile().string() + ".lock"));
        cache.submit(description(1));
        cache.submit(description(2));
        cache.waitUntilIdle();
    }
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("0 shaders in " + spirvFile().string() + ", 0 to build"), std::string::npos) << messages;
    std::vector<uint8_t> expected = fileHeader(spirvFingerprint());
    const std::vector<uint8_t> written = readFile(spirvFile());
    ASSERT_EQ(written.size(), 16u + 2 * 32u);
    // Both records, in the order the workers finished them.
    std::vector<uint8_t> first = expected, second = expected;
    appendRecord(first, description(1));
    appendRecord(first, description(2));
    appendRecord(second, description(2));
    appendRecord(second, description(1));
    EXPECT_TRUE(written == first || written == second);

    // The next run builds both from the file, and a request the file also holds, made while the
    // file is read: once each, and nothing is written again.
    testing::internal::CaptureStderr();
    {
        RasterShaderCache cache(1, 1);
        setup(cache);
        cache.submit(description(2));
        cache.waitUntilIdle();
        EXPECT_NE(cache.getSpecializedShader(description(1)), nullptr);
        EXPECT_NE(cache.getSpecializedShader(description(2)), nullptr);
    }
    messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("2 shaders in " + spirvFile().string() + ", "), std::string::npos) << messages;
    EXPECT_NE(messages.find("shaders ready"), std::string::npos) << messages;
    EXPECT_EQ(device.enteredCount(), 4u);
    EXPECT_EQ(readFile(spirvFile()), written);
}

TEST_F(RasterShaderCacheTest, DamagedFilesAreCutOrRewritten) {
    setShaderCacheDirectory(folder);
    std::vector<uint8_t> whole = fileHeader(spirvFingerprint());
    appendRecord(whole, description(1));
    appendRecord(whole, description(2));
    std::vector<uint8_t> partial = whole;
    appendRecord(partial, description(3));
    partial.resize(whole.size() + 10);
    std::vector<uint8_t> oversized = whole;
    appendRecord(oversized, description(3), ShaderBytes{std::vector<uint8_t>(8), {}});
    oversized[whole.size() + 24] = 0x01; // vertex count 16 MiB + 1
    oversized[whole.size() + 27] = 0x01;
    std::vector<uint8_t> otherSet = fileHeader(spirvFingerprint() ^ 1);
    appendRecord(otherSet, description(1));
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint8_t> after;
        uint32_t stored;
    } cases[] = {
        {"ends 10 bytes into a record", partial, whole, 2},
        {"oversized count", oversized, whole, 2},
        {"other shader set", otherSet, fileHeader(spirvFingerprint()), 0},
        {"short header", {'Q', '4', 'S', 'H', 1}, fileHeader(spirvFingerprint()), 0},
    };
    for (const auto& c : cases) {
        writeFile(spirvFile(), c.file);
        RasterShaderCache cache(1, 1);
        testing::internal::CaptureStderr();
        setup(cache);
        cache.waitUntilIdle();
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(readFile(spirvFile()), c.after) << c.name;
        EXPECT_EQ(cache.specializedShaderCount(), c.stored) << c.name;
        EXPECT_EQ(messages.find("damaged"), std::string::npos) << c.name;
    }
}

TEST_F(RasterShaderCacheTest, DxilRecordsAreCheckedAndCutBeforeADamagedOne) {
    setShaderCacheDirectory(folder);
    const fs::path path = folder / "prism_shaders_dxil.bin";
    std::vector<uint8_t> file = fileHeader(rasterShaderFingerprint(RenderShaderFormat::DXIL, false));
    appendRecord(file, description(1), {dxbc("DXIL"), dxbc("ISG1")});
    appendRecord(file, description(2), {{}, dxbc("OSG1")}); // stored without its vertex shader
    const size_t goodEnd = file.size();
    appendRecord(file, description(3), {dxbc("DXIL"), dxbc("PsV0")});
    appendRecord(file, description(4), {dxbc("DXIL"), dxbc("DXIL")});
    writeFile(path, file);
    RasterShaderCache cache(1, 1);
    testing::internal::CaptureStderr();
    setup(cache, RenderShaderFormat::DXIL);
    cache.waitUntilIdle();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("record 2 of " + path.string() + " is damaged, dropping it and the rest of the file"),
              std::string::npos) << messages;
    EXPECT_EQ(readFile(path), std::vector<uint8_t>(file.begin(), file.begin() + goodEnd));
    // The whole record builds from its bytes; the one without a vertex shader would need the
    // compiler this build lacks, so it keeps the ubershader.
    EXPECT_NE(cache.getSpecializedShader(description(1)), nullptr);
    EXPECT_EQ(cache.getSpecializedShader(description(2)), nullptr);
    EXPECT_EQ(cache.getSpecializedShader(description(3)), nullptr);
}

TEST(DxbcContainer, StructuralChecks) {
    std::vector<uint8_t> good = dxbc("DXIL");
    EXPECT_TRUE(isDxbcContainerValid(good));
    std::vector<uint8_t> empty = {'D', 'X', 'B', 'C'};
    empty.resize(24, 0);
    putU32(empty, 32);
    putU32(empty, 0);
    EXPECT_TRUE(isDxbcContainerValid(empty));
    const struct {
        const char* name;
        size_t offset;
        uint8_t value;
    } damage[] = {{"magic", 0, 'd'}, {"total size", 24, 49}, {"part count", 28, 5},
                  {"part offset", 32, 45}, {"part size", 40, 9}, {"lower-case code", 36, 'x'}};
    for (const auto& d : damage) {
        std::vector<uint8_t> bytes = good;
        bytes[d.offset] = d.value;
        EXPECT_FALSE(isDxbcContainerValid(bytes)) << d.name;
    }
    EXPECT_FALSE(isDxbcContainerValid(std::vector<uint8_t>(good.begin(), good.begin() + 31)));
}

// A second running copy: a helper process holds the lock file. This copy reads and builds the
// stored shaders and writes nothing.
TEST_F(RasterShaderCacheTest, SecondRunningCopyOnlyReads) {
    setShaderCacheDirectory(folder);
    std::vector<uint8_t> file = fileHeader(spirvFingerprint());
    appendRecord(file, description(1));
    file.resize(file.size() + 5); // a partial record the holder may still be writing
    writeFile(spirvFile(), file);
    const std::string lockPath = spirvFile().string() + ".lock";

    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        FileLock lock;
        const char locked = lock.open(lockPath) ? 1 : 0;
        (void)!write(ready[1], &locked, 1);
        char byte;
        (void)!read(release[0], &byte, 1);
        _exit(0);
    }
    char locked = 0;
    ASSERT_EQ(read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);

    testing::internal::CaptureStderr();
    {
        RasterShaderCache cache(1, 1);
        setup(cache);
        cache.waitUntilIdle();
        EXPECT_NE(cache.getSpecializedShader(description(1)), nullptr);
        cache.submit(description(2));
        cache.waitUntilIdle();
        EXPECT_NE(cache.getSpecializedShader(description(2)), nullptr);
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find(spirvFile().string() + " is in use by another running game, reading it only"),
              std::string::npos) << messages;
    EXPECT_EQ(readFile(spirvFile()), file);

    const char byte = 0;
    (void)!write(release[1], &byte, 1);
    int status = 0;
    waitpid(holder, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);

    // Once the holder is gone the lock is free again.
    FileLock lock;
    EXPECT_TRUE(lock.open(lockPath));
}

TEST_F(RasterShaderCacheTest, MultisamplingUsesItsOwnFileAndLock) {
    setShaderCacheDirectory(folder);
    RasterShaderCache cache(1, 1);
    setup(cache);
    cache.waitUntilIdle();
    cache.cancelPendingBuilds();
    cache.clearShaders();
    setup(cache, RenderShaderFormat::SPIRV, 4);
    cache.submit(description(1));
    cache.waitUntilIdle();
    const fs::path msaa = folder / "prism_shaders_spirv_msaa.bin";
    EXPECT_TRUE(fs::exists(msaa.string() + ".lock"));
    std::vector<uint8_t> expected = fileHeader(rasterShaderFingerprint(RenderShaderFormat::SPIRV, true));
    appendRecord(expected, description(1));
    EXPECT_EQ(readFile(msaa), expected);
    EXPECT_EQ(readFile(spirvFile()), fileHeader(spirvFingerprint()));
    // The single-sampled lock was given up at the new setup.
    FileLock lock;
    EXPECT_TRUE(lock.open(spirvFile().string() + ".lock"));
}

} // namespace
} // namespace Prism
