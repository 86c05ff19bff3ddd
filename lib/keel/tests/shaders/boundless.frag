#version 450
#extension GL_EXT_nonuniform_qualifier : require
layout(set = 0, binding = 0) uniform sampler pointSampler;
layout(set = 0, binding = 1) uniform texture2D textures[];
layout(push_constant) uniform Constants { uint first; } constants;
layout(location = 0) out vec4 outColor;
void main() {
    uint index = constants.first + uint(gl_FragCoord.x);
    outColor = texture(sampler2D(textures[nonuniformEXT(index)], pointSampler), vec2(0.5));
}
