// The buffer upload workers on lavapipe: growth and capacities, what reaches the GPU buffer,
// what is recorded, double buffering and waiting.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "prism/shaders/buffer_upload_worker.hpp"
#include "support/recording_command_list.hpp"
#include "vulkan_test_base.hpp"

namespace Prism {
namespace {

using namespace keel;

TEST(BufferUploadCapacity, GrowsToOneAndAHalfTimesInStepsOf256) {
    const std::pair<uint64_t, uint64_t> cases[] = {{0, 256}, {1, 256}, {171, 256}, {172, 512},
                                                   {1000, 1536}, {1024, 1536}, {1025, 1792}};
    for (auto [needed, capacity] : cases) {
        EXPECT_EQ(BufferUploadWorker::capacityFor(needed), capacity) << needed;
    }
}

class BufferUploadWorkerTest : public keel::test::VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        if (context == nullptr) return;
        worker = std::make_unique<RenderWorker>(&device(), "Test Uploads", RenderCommandListType::DIRECT);
        uploads = std::make_unique<BufferUploadWorker>(&device());
    }
    void TearDown() override {
        if (uploads != nullptr) uploads->stop();
        uploads.reset();
        worker.reset();
        VulkanTest::TearDown();
    }

    // One frame as an owner runs it: submit, record, wait, execute.
    void frame(const std::vector<BufferUploadRequest>& requests) {
        uploads->submit(worker.get(), requests);
        {
            RenderWorkerExecution execution(worker.get());
            uploads->recordBarriersBefore(worker.get());
            uploads->recordCopies(worker.get());
            uploads->recordBarriersAfter(worker.get());
            uploads->wait();
        }
    }

    // The first `count` words of a pair's GPU buffer.
    std::vector<uint32_t> gpuWords(BufferPair& pair, size_t count) {
        auto readback = device().createBuffer({count * 4, RenderHeapType::READBACK, RenderBufferFlag::NONE, false});
        context->run([&](RenderCommandList& list) {
            list.copyBufferRegion(readback->at(0), pair.gpuBuffer->at(0), count * 4);
        });
        std::vector<uint32_t> words(count);
        std::memcpy(words.data(), readback->map(), count * 4);
        readback->unmap();
        return words;
    }

    BufferUploadRequest request(const std::vector<uint32_t>& source, uint64_t begin, uint64_t end, BufferPair& pair) {
        BufferUploadRequest r;
        r.source = source.data();
        r.begin = begin;
        r.end = end;
        r.stride = 4;
        r.gpuBufferFlags = RenderBufferFlag::STORAGE | RenderBufferFlag::FORMATTED;
        r.viewFormats = {RenderFormat::R32_UINT};
        r.pair = &pair;
        return r;
    }

    std::unique_ptr<RenderWorker> worker;
    std::unique_ptr<BufferUploadWorker> uploads;
};

TEST_F(BufferUploadWorkerTest, ChangedRangesReachTheGpuAndAGrowthSendsTheWholeArray) {
    std::vector<uint32_t> data(100);
    std::iota(data.begin(), data.end(), 1000u);
    BufferPair pair;
    frame({request(data, 10, 100, pair)});
    // A new pair receives the whole array, whatever the request's begin.
    EXPECT_EQ(pair.capacity, 768u);
    ASSERT_EQ(pair.views.size(), 1u);
    EXPECT_EQ(gpuWords(pair, 100), data);

    // A later frame copies only its range.
    std::vector<uint32_t> changed = data;
    for (uint32_t i = 0; i < 100; i++) changed[i] += 5000;
    const RenderBuffer* gpu = pair.gpuBuffer.get();
    frame({request(changed, 20, 30, pair)});
    EXPECT_EQ(pair.gpuBuffer.get(), gpu);
    std::vector<uint32_t> expected = data;
    std::copy(changed.begin() + 20, changed.begin() + 30, expected.begin() + 20);
    EXPECT_EQ(gpuWords(pair, 100), expected);

    // Outgrowing the buffers replaces them and sends everything again.
    std::vector<uint32_t> longer(400);
    std::iota(longer.begin(), longer.end(), 7u);
    frame({request(longer, 399, 400, pair)});
    EXPECT_EQ(pair.capacity, 2560u);
    EXPECT_EQ(gpuWords(pair, 400), longer);
}

TEST_F(BufferUploadWorkerTest, NeedEqualToTheCapacityKeepsTheBuffers) {
    std::vector<uint32_t> data(193);  // 192 words are 768 bytes: the capacity that 100 words grow to
    BufferPair pair;
    frame({request(data, 0, 100, pair)});
    const RenderBuffer* upload = pair.uploadBuffer.get();
    const RenderBuffer* gpu = pair.gpuBuffer.get();
    frame({request(data, 0, 192, pair)});
    EXPECT_EQ(pair.capacity, 768u);
    EXPECT_EQ(pair.uploadBuffer.get(), upload);
    EXPECT_EQ(pair.gpuBuffer.get(), gpu);
    frame({request(data, 0, 193, pair)});
    EXPECT_NE(pair.gpuBuffer.get(), gpu);
}

TEST_F(BufferUploadWorkerTest, InactiveRequestsRecordNothingButNewPairsGetTheirBuffers) {
    std::vector<uint32_t> data(10, 7);
    BufferPair fresh, empty, active;
    BufferUploadRequest nullSource = request(data, 0, 10, fresh);
    nullSource.source = nullptr;
    const BufferUploadRequest emptyRange = request(data, 0, 0, empty);
    uploads->submit(worker.get(), {nullSource, emptyRange, request(data, 0, 10, active)});
    // A pair without buffers gets them even with nothing to copy; a need of 0 gives 256 bytes.
    EXPECT_NE(fresh.gpuBuffer, nullptr);
    EXPECT_EQ(empty.capacity, 256u);

    auto recording = std::make_unique<test::RecordingCommandList>();
    test::RecordingCommandList& list = *recording;
    std::unique_ptr<RenderCommandList> real = std::move(worker->commandList);
    worker->commandList = std::move(recording);
    uploads->recordBarriersBefore(worker.get());
    uploads->recordCopies(worker.get());
    uploads->recordBarriersAfter(worker.get());
    uploads->wait();
    std::unique_ptr<RenderCommandList> recorded = std::move(worker->commandList);
    worker->commandList = std::move(real);

    ASSERT_EQ(list.barrierCalls.size(), 2u);
    EXPECT_EQ(list.barrierCalls[0].stages, RenderBarrierStage::COPY);
    ASSERT_EQ(list.barrierCalls[0].buffers.size(), 1u);
    EXPECT_EQ(list.barrierCalls[0].buffers[0].buffer, active.gpuBuffer.get());
    EXPECT_EQ(list.barrierCalls[0].buffers[0].accessBits, RenderBufferAccess::WRITE);
    EXPECT_EQ(list.barrierCalls[1].stages, RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE | RenderBarrierStage::COPY);
    EXPECT_EQ(list.barrierCalls[1].buffers[0].accessBits, RenderBufferAccess::READ);
    ASSERT_EQ(list.copies.size(), 1u);
    EXPECT_EQ(list.copies[0].destination, active.gpuBuffer.get());
    EXPECT_EQ(list.copies[0].source, active.uploadBuffer.get());
    EXPECT_EQ(list.copies[0].size, 40u);

    // Only inactive requests: nothing to record, and wait still returns.
    uploads->submit(worker.get(), {nullSource});
    uploads->wait();
}

TEST_F(BufferUploadWorkerTest, WaitWithoutASubmitReturnsAtOnce) {
    uploads->wait();
    uploads->stop();
    uploads->wait();
}

TEST_F(BufferUploadWorkerTest, DoubleBufferingAlternatesUploadBuffersAndKeepsReplacedOnes) {
    std::vector<uint32_t> data(50, 3);
    // Single buffering: one upload buffer every frame, replaced buffers destroyed at once.
    BufferPair single;
    frame({request(data, 0, 50, single)});
    const RenderBuffer* first = single.uploadBuffer.get();
    frame({request(data, 0, 50, single)});
    EXPECT_EQ(single.uploadBuffer.get(), first);
    frame({request(std::vector<uint32_t>(500), 0, 500, single)});
    EXPECT_EQ(single.retired.gpuBuffer, nullptr);

    uploads->doubleBuffered = true;
    BufferPair pair;
    frame({request(data, 0, 50, pair)});
    const RenderBuffer* a = pair.uploadBuffer.get();
    frame({request(data, 0, 50, pair)});
    const RenderBuffer* b = pair.uploadBuffer.get();
    frame({request(data, 0, 50, pair)});
    EXPECT_NE(a, b);
    EXPECT_EQ(pair.uploadBuffer.get(), a);
    EXPECT_EQ(gpuWords(pair, 50), data);

    // A growth keeps the whole previous set alive until the next growth.
    const RenderBuffer* gpu = pair.gpuBuffer.get();
    std::vector<uint32_t> longer(500, 9);
    frame({request(longer, 0, 500, pair)});
    EXPECT_EQ(pair.retired.gpuBuffer.get(), gpu);
    EXPECT_EQ(pair.retired.uploadBuffer.get(), a);
    EXPECT_EQ(pair.retired.secondUploadBuffer.get(), b);
    EXPECT_EQ(pair.retired.views.size(), 1u);
    EXPECT_EQ(gpuWords(pair, 500), longer);
}

} // namespace
} // namespace Prism
