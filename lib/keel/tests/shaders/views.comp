#version 450
layout(local_size_x = 16) in;
layout(set = 0, binding = 0) uniform utextureBuffer texels;
layout(set = 0, binding = 1) readonly buffer Source { uint words[]; } source;
layout(set = 0, binding = 2) buffer Result { uint values[]; } result;
void main() {
    uint i = gl_GlobalInvocationID.x;
    result.values[i] = texelFetch(texels, int(i)).x;
    result.values[16 + i] = source.words[i];
}
