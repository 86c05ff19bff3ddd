#pragma once
// The GPU objects of a framebuffer pair (a colour image with an optional depth image) kept from
// frame to frame: keel framebuffers binding the pair's colour and depth render targets, made once
// per description and dropped when one of those targets is recreated (its textures changed).
// Each cache belongs to one owner and is used on that owner's thread.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "keel/render_interface.hpp"

namespace Prism {

struct RenderTarget;

// The caller's description of a pair; only hashed, compared and copied here.
using FramebufferPairDescription = std::array<uint8_t, 36>;

// XXH3-64 of the description's bytes.
uint64_t hashPairDescription(const FramebufferPairDescription& description);

struct RenderFramebufferStorage {
    FramebufferPairDescription description{};
    RenderTarget* colorTarget = nullptr; // not owned; either may be null
    RenderTarget* depthTarget = nullptr;
    std::unique_ptr<keel::RenderFramebuffer> framebuffer;
    std::unique_ptr<keel::RenderFramebuffer> framebufferDepthReadOnly; // only with a depth target
    uint64_t colorGeneration = 0, depthGeneration = 0; // the targets' generations when made

    // Hands the GPU objects to the retirement lists (freed at once while the queue runs serially).
    void release();
};

class RenderFramebufferStorageCache {
public:
    using Hash = uint64_t (*)(const FramebufferPairDescription&);
    // The hash only spreads the storages: descriptions are compared whole, so two that hash
    // alike never share one (tests pass a colliding hash).
    explicit RenderFramebufferStorageCache(Hash hash = hashPairDescription) : storages_(0, Hasher{hash}) {}

    // The storage of the description, made over the given targets the first time; an existing one
    // is returned as it is, whatever targets are passed.
    RenderFramebufferStorage& get(keel::RenderDevice* device, const FramebufferPairDescription& description,
                                  RenderTarget* colorTarget, RenderTarget* depthTarget);
    // Drops every storage built on the target (called for each target that grew).
    void invalidateTarget(const RenderTarget* target);
    void clear();
    size_t size() const { return storages_.size(); }

private:
    struct Hasher {
        Hash hash;
        size_t operator()(const FramebufferPairDescription& description) const { return size_t(hash(description)); }
    };
    std::unordered_map<FramebufferPairDescription, std::unique_ptr<RenderFramebufferStorage>, Hasher> storages_;
};

} // namespace Prism
