// NonUniformResourceIndex for glslang's HLSL front end, which lacks it. The index is tagged by
// adding a specialisation constant of value 0; the build's SPIR-V tool turns the tag into
// NonUniform decorations and removes it. The id is the tool's NonUniformMarkerSpecId.
#ifndef NONUNIFORM_HLSLI
#define NONUNIFORM_HLSLI

[[vk::constant_id(2046)]] const uint gNonUniformMarker = 0;
#define NonUniformResourceIndex(index) ((index) + gNonUniformMarker)

#endif
