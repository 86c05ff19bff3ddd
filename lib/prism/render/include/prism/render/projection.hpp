#pragma once
// The draw calls of a frame grouped by projection, with the screen area they cover and the
// lights the renderer applies to them; and the light estimate that turns the game's lights of a
// perspective projection into one distant scene light.
//
// Records are reused from frame to frame: resetting clears counts, storage only grows.
#include <cstdint>
#include <vector>

#include "prism/render/draw_call.hpp"

namespace Prism {

// One light as the renderer and the light presets use it.
struct SceneLight {
    float3 position;
    float3 direction;
    float3 diffuseColor;
    float attenuationRadius = 0;
    float pointRadius = 0;
    float spotFalloffCosine = 0;
    float spotMaxCosine = 0;
    float3 specularColor;
    float shadowOffset = 0;
    float attenuationExponent = 0;
    float flickerIntensity = 0;
    uint32_t groupBits = 0;
};

// The game's lights seen while lit draws of a projection were drawn.
struct LightAccumulator {
    struct DirectionSum {
        float3 direction;
        float3 colorSum; // colour x weight, summed
        float weight = 0;
    };
    std::vector<DirectionSum> directionSums;
    std::vector<DirectionSum> spare; // emptied with the others; nothing adds to it
    float3 ambientSum;
    uint32_t ambientCount = 0;

    void reset();
};

// A light as the RSP holds it: the game's 16-byte record, bytes in the console's order.
struct N64LightBytes {
    uint8_t r, g, b;
    uint8_t marker; // the byte after the colour: a point light's constant attenuation
    int8_t dx, dy, dz;
};

// Accumulates one directional light; with skipMarked, a light whose marker byte is set is
// ignored entirely.
void accumulateDirectionalLight(LightAccumulator& accumulator, const N64LightBytes& light, bool skipMarked);
void accumulateAmbientLight(LightAccumulator& accumulator, const N64LightBytes& light);
// The dominant direction's weight-averaged colour as a distant light, or a default light.
SceneLight estimateSceneLight(const LightAccumulator& accumulator, float intensity, float distance);

enum ProjectionType : uint32_t {
    ProjectionPerspective = 1,
    ProjectionOrthographic = 2,
    ProjectionRectangle = 3,
    ProjectionTriangle = 4,
};

struct Projection {
    uint32_t type = 0;
    uint32_t transformIndex = 0; // view-projection transform of the projection
    std::vector<DrawCall> drawCalls;
    uint32_t drawCallCount = 0;
    LightAccumulator accumulator;
    std::vector<SceneLight> lights;
    uint32_t lightCount = 0;
    FixedPointRect rect; // union of the draw calls' rectangles
    uint8_t flag = 0;

    void reset();
    void addDrawCall(const DrawCall& drawCall);
    void appendLight(const SceneLight& light);
    // Only projections of types 1 and 2 index the vertex arrays through the face indices.
    bool usesFaceIndices() const { return type == ProjectionPerspective || type == ProjectionOrthographic; }
};

} // namespace Prism
