#version 450
layout(push_constant) uniform Constants { layout(offset = 16) vec4 color; } constants;
layout(location = 0) out vec4 outColor;
void main() { outColor = constants.color; }
