#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "prism/frames/rsp_vertex_passes.hpp"
#include "prism/gbi_encoding.hpp"
#include "prism/render/transform_math.hpp"
#include "support/frames_gpu_test.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using namespace gbi::geometry;
constexpr uint32_t kVertices = 0x20000, kMatrices = 0x30000, kLights = 0x38000;

// The vertex passes on lavapipe, fed with what the interpreter made of a few vertex loads, and
// compared with the interpreter's own transform of the same vertices.
class RspVertexPassTest : public test::FramesGpuTest {
protected:
    void SetUp() override {
        FramesGpuTest::SetUp();
        if (context == nullptr) return;
        h.beginTask(GBIFamily::F3DEX2);
        h.memory.fixedMatrix(kMatrices, testing::perspectiveMatrix(60.0f, 4.0f / 3.0f, 10.0f, 1000.0f));
        h.rsp().matrix(kMatrices, gbi::f3dex2::MTX_PROJECTION | gbi::f3dex2::MTX_LOAD);
        loadModelView(translationMatrix({0, 0, -300}));
        h.memory.viewport(0x8000, 640, 480, 511, 640, 480, 511);
        h.rsp().setViewport(0x8000);
        for (int i = 0; i < 32; i++) {
            h.memory.vertex(kVertices + 16 * i, int16_t(4 * i - 60), int16_t(50 - 3 * i), int16_t(2 * i), 32, 64,
                            0x10203040u + uint32_t(i));
        }
    }
    void loadModelView(const float4x4& m) {
        h.memory.fixedMatrix(kMatrices + 0x40, m);
        h.rsp().matrix(kMatrices + 0x40, gbi::f3dex2::MTX_LOAD);
    }

    struct Outputs {
        std::vector<float4> pos, col;
        std::vector<float> tc;
    };
    // Uploads the draw data, runs the process pass (or the world pass) and reads back its three
    // outputs: screen positions, texture coordinates and colours (or world positions, normals and
    // velocities, the last two in tc and col).
    Outputs run(const Workload& source, bool worldPass = false) {
        Workload w = source;
        w.updateCounts();
        DrawData& d = w.drawData;
        prepareWorldTransforms(d);
        // Every buffer exists before the upload thread starts mapping: the allocator's blocks
        // are not to be bound and mapped from two threads at once.
        WorkloadBuffers buffers;
        BufferUploadWorker upload(&device());
        buffers.ensureOutputBuffers(device(), d.vertexCount());
        const uint32_t n = d.vertexCount();
        const uint32_t first = worldPass ? WorkloadBuffers::WorldPos : WorkloadBuffers::ScreenPos;
        const uint64_t sizes[3] = {n * 16ull, n * (worldPass ? 16ull : 8ull), n * 16ull};
        std::unique_ptr<keel::RenderBuffer> readback[3];
        for (int o = 0; o < 3; o++) {
            readback[o] = device().createBuffer({sizes[o], keel::RenderHeapType::READBACK, keel::RenderBufferFlag::NONE, false});
        }
        std::vector<BufferUploadRequest> requests = drawDataUploadRequests(w, buffers);
        for (BufferUploadRequest& r : transformUploadRequests(d, buffers)) requests.push_back(std::move(r));
        upload.submit(worker.get(), requests);
        buffers.clearOutputCursorsA();
        buffers.clearOutputCursorsB();
        RSPProcessPass process(&device());
        RSPWorldPass world(&device());
        process.setup(d, buffers, 0.0f, 1.0f);
        world.setup(d, buffers, 0.0f, 1.0f);
        EXPECT_EQ(process.constants.vertexCount, d.vertexCount());
        {
            RenderWorkerExecution execution(worker.get());
            keel::RenderCommandList& list = *worker->commandList;
            upload.recordBarriersBefore(worker.get());
            upload.recordCopies(worker.get());
            upload.recordBarriersAfter(worker.get());
            if (worldPass) {
                world.record(list, *pipelines, buffers);
            } else {
                process.record(list, *pipelines, buffers);
            }
            keel::RenderBufferBarrier copyable[3];
            for (int o = 0; o < 3; o++) {
                copyable[o] = {buffers.outputBuffers[first + o].buffer.get(), keel::RenderBufferAccess::READ};
            }
            list.barriers(keel::RenderBarrierStage::COPY, copyable, 3, nullptr, 0);
            for (int o = 0; o < 3; o++) {
                list.copyBufferRegion(readback[o]->at(0), buffers.outputBuffers[first + o].buffer->at(0), sizes[o]);
            }
            upload.wait();
        }
        Outputs out;
        out.pos.resize(n);
        out.tc.resize(sizes[1] / 4);
        out.col.resize(n);
        void* targets[3] = {out.pos.data(), out.tc.data(), out.col.data()};
        for (int o = 0; o < 3; o++) {
            std::memcpy(targets[o], readback[o]->map(), sizes[o]);
            readback[o]->unmap();
        }
        upload.stop();
        return out;
    }
    static void expectScreen(const Outputs& out, const DrawData& d, uint32_t v) {
        const float4 p = out.pos[v];
        EXPECT_NEAR(p.x / p.w, d.posScreen[v].x, 0.01f) << v;
        EXPECT_NEAR(p.y / p.w, d.posScreen[v].y, 0.01f) << v;
        EXPECT_NEAR(p.z / p.w, d.posScreen[v].z, 0.01f) << v;
    }

    testing::Harness h;
};

// 65 vertices under two model-views and a perspective projection: every one lands where the
// interpreter put it (the 65th needs a second group of 64); modifications replace x and y or z,
// the later of two on the same word standing, as the interpreter applied them.
TEST_F(RspVertexPassTest, PositionsAndModificationsMatchTheInterpreter) {
    RSP& rsp = h.rsp();
    rsp.loadVertices(kVertices, 32, 0);
    float4x4 turn = float4x4::identity();
    turn.m[0][0] = turn.m[2][2] = std::cos(0.5f);
    turn.m[0][2] = -std::sin(0.5f);
    turn.m[2][0] = std::sin(0.5f);
    loadModelView(turn * translationMatrix({10, -20, -250}));
    rsp.loadVertices(kVertices, 32, 32);
    rsp.loadVertices(kVertices + 16 * 7, 1, 64);
    rsp.modifyVertex(3, 0x18, (uint32_t(uint16_t(int16_t(400))) << 16) | uint16_t(int16_t(-12)));
    rsp.modifyVertex(3, 0x18, (uint32_t(uint16_t(int16_t(88))) << 16) | uint16_t(int16_t(36)));
    rsp.modifyVertex(40, 0x1C, 0x8000);
    const DrawData& d = h.workload().drawData;
    ASSERT_EQ(d.vertexCount(), 65u);
    Outputs out = run(h.workload());
    for (uint32_t v = 0; v < 65; v++) {
        expectScreen(out, d, v);
    }
    EXPECT_NEAR(out.pos[3].x / out.pos[3].w, 22.0f, 1e-4f);
    EXPECT_NEAR(out.pos[3].y / out.pos[3].w, 9.0f, 1e-4f);
    EXPECT_NEAR(out.pos[40].z / out.pos[40].w, 0.5f, 1e-5f);
    // Unlit and without fog: the vertex colour as loaded; texture coordinates in texels.
    EXPECT_NEAR(out.col[2].x, 0x10 / 255.0f, 1e-6f);
    EXPECT_NEAR(out.col[2].w, 0x42 / 255.0f, 1e-6f);
    EXPECT_NEAR(out.tc[2 * 2], d.tc[2 * 2], 1e-6f);
}

// Lighting adds each light's colour by how squarely the normal faces it to the ambient colour;
// fog takes alpha from the depth by the fog multiplier and offset (0 to 255).
TEST_F(RspVertexPassTest, LightsAndFogShadeTheVertex) {
    RSP& rsp = h.rsp();
    h.memory.light(kLights, 0xC86432, 0, 0, 127); // towards the viewer
    h.memory.light(kLights + 16, 0x141414, 0, 0, 0);
    rsp.setLight(0, kLights);
    rsp.setLight(1, kLights + 16);
    rsp.setLightCount(1);
    rsp.setGeometryMode(G_LIGHTING | G_FOG);
    rsp.setFog(5000, -4636);
    // Normals in the colour bytes: facing the light, facing away, and half-way.
    h.memory.vertex(kVertices, 0, 0, 0, 0, 0, 0x00007FFFu);
    h.memory.vertex(kVertices + 16, 10, 0, 0, 0, 0, 0x000081FFu);
    h.memory.vertex(kVertices + 32, 20, 0, 0, 0, 0, 0x00595900u);
    rsp.loadVertices(kVertices, 3, 0);
    const DrawData& d = h.workload().drawData;
    Outputs out = run(h.workload());
    const float ambient = 0x14 / 255.0f;
    const float light[3] = {0xC8 / 255.0f, 0x64 / 255.0f, 0x32 / 255.0f};
    const float facing[3] = {1.0f, -1.0f, std::sqrt(0.5f)};
    for (uint32_t v = 0; v < 3; v++) {
        const float f = std::max(facing[v], 0.0f);
        EXPECT_NEAR(out.col[v].x, std::min(ambient + light[0] * f, 1.0f), 1e-3f) << v;
        EXPECT_NEAR(out.col[v].y, std::min(ambient + light[1] * f, 1.0f), 1e-3f) << v;
        EXPECT_NEAR(out.col[v].z, std::min(ambient + light[2] * f, 1.0f), 1e-3f) << v;
        const float4 clip = d.posTransformed[v];
        const float fog = std::clamp((clip.z / clip.w * 5000.0f - 4636.0f) / 255.0f, 0.0f, 1.0f);
        EXPECT_NEAR(out.col[v].w, fog, 2e-3f) << v;
    }
    EXPECT_GT(out.col[0].w, 0.0f); // the depth lies inside the fog's range
    EXPECT_LT(out.col[0].w, 1.0f);
}

// The world pass: positions through the world transform alone, the normal turned by its inverse
// transpose (a stretch along x tilts it towards y) and made unit length, no velocity while both
// weights name the same transforms.
TEST_F(RspVertexPassTest, WorldPassGivesWorldPositionsAndNormals) {
    float4x4 stretch = translationMatrix({10, -20, -250});
    stretch.m[0][0] = 2.0f;
    loadModelView(stretch);
    h.memory.vertex(kVertices, 5, 6, 7, 0, 0, 0x40400000u);
    h.rsp().loadVertices(kVertices, 2, 0);
    const DrawData& d = h.workload().drawData;
    Outputs out = run(h.workload(), true);
    for (uint32_t v = 0; v < 2; v++) {
        const float* p = &d.pos[v * 3];
        const float4 expected = transformPoint({p[0], p[1], p[2]}, d.worldTransforms[d.worldIndices[v]]);
        EXPECT_NEAR(out.pos[v].x, expected.x, 1e-3f);
        EXPECT_NEAR(out.pos[v].y, expected.y, 1e-3f);
        EXPECT_NEAR(out.pos[v].z, expected.z, 1e-3f);
        EXPECT_FLOAT_EQ(out.col[v].x, 0.0f); // velocity
    }
    EXPECT_NEAR(out.tc[0], 1.0f / std::sqrt(5.0f), 1e-4f); // (64, 64, 0) through diag(1/2, 1, 1)
    EXPECT_NEAR(out.tc[1], 2.0f / std::sqrt(5.0f), 1e-4f);
}

} // namespace
} // namespace Prism
