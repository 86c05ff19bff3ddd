#version 450
layout(local_size_x = 64) in;
layout(set = 0, binding = 0) buffer Output { uint values[]; };
layout(push_constant) uniform Constants { uint count; uint base; } constants;
layout(constant_id = 0) const uint multiplier = 1;
void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i < constants.count) {
        values[i] = i * multiplier + constants.base;
    }
}
