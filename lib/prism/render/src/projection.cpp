#include "prism/render/projection.hpp"

#include <cmath>

#include "prism/render/pooled_storage.hpp"

namespace Prism {

void LightAccumulator::reset() {
    directionSums.clear();
    spare.clear();
    ambientSum = {};
    ambientCount = 0;
}

void accumulateDirectionalLight(LightAccumulator& accumulator, const N64LightBytes& light, bool skipMarked) {
    if (skipMarked && light.marker != 0) {
        return;
    }
    float3 color{float(light.r) / 255.0f, float(light.g) / 255.0f, float(light.b) / 255.0f};
    float weight = color.x * color.x + color.y * color.y + color.z * color.z;
    float3 direction{float(light.dx) / 127.0f, float(light.dy) / 127.0f, float(light.dz) / 127.0f};
    for (auto& entry : accumulator.directionSums) {
        if (entry.direction == direction) {
            entry.colorSum.x += color.x * weight;
            entry.colorSum.y += color.y * weight;
            entry.colorSum.z += color.z * weight;
            entry.weight += weight;
            return;
        }
    }
    accumulator.directionSums.push_back({direction, {color.x * weight, color.y * weight, color.z * weight}, weight});
}

void accumulateAmbientLight(LightAccumulator& accumulator, const N64LightBytes& light) {
    accumulator.ambientSum.x += float(light.r) / 255.0f;
    accumulator.ambientSum.y += float(light.g) / 255.0f;
    accumulator.ambientSum.z += float(light.b) / 255.0f;
    accumulator.ambientCount++;
}

SceneLight estimateSceneLight(const LightAccumulator& accumulator, float intensity, float distance) {
    const LightAccumulator::DirectionSum* best = nullptr;
    for (const auto& entry : accumulator.directionSums) {
        if (entry.weight > 0.0f && (best == nullptr || entry.weight > best->weight)) {
            best = &entry;
        }
    }
    float3 d{0.5f, 1.0f, 0.0f};
    float3 c{0.8f, 0.7f, 0.6f};
    if (best != nullptr) {
        d = best->direction;
        c = {best->colorSum.x / best->weight, best->colorSum.y / best->weight, best->colorSum.z / best->weight};
    }
    SceneLight light;
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A dominant direction of length zero (all three bytes 0) puts the light at the origin
    // instead of dividing by zero.
    if (length > 0.0f) {
        light.position = {d.x / length * distance, d.y / length * distance, d.z / length * distance};
    }
    light.direction = d;
    light.diffuseColor = {c.x * intensity, c.y * intensity, c.z * intensity};
    light.specularColor = {c.x * intensity * 0.5f, c.y * intensity * 0.5f, c.z * intensity * 0.5f};
    light.attenuationRadius = 1e11f;
    light.pointRadius = distance * 0.01f;
    light.spotFalloffCosine = 1.0f;
    light.spotMaxCosine = 1.0f;
    light.shadowOffset = 0.0f;
    light.attenuationExponent = 1.0f;
    light.flickerIntensity = 0.0f;
    light.groupBits = 1;
    return light;
}

void Projection::reset() {
    type = 0;
    transformIndex = 0;
    drawCallCount = 0;
    lightCount = 0;
    flag = 0;
    rect.reset();
    accumulator.reset();
}

void Projection::addDrawCall(const DrawCall& drawCall) {
    pooledSlot(drawCalls, drawCallCount, DrawCall{}) = drawCall;
    drawCallCount++;
    if (!drawCall.rect.isNull()) {
        rect.merge(drawCall.rect);
    }
}

void Projection::appendLight(const SceneLight& light) {
    pooledSlot(lights, lightCount, SceneLight{}) = light;
    lightCount++;
}

} // namespace Prism
