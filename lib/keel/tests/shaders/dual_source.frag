#version 450
layout(location = 0, index = 0) out vec4 outColor;
layout(location = 0, index = 1) out vec4 outFactor;
void main() {
    outColor = vec4(0.25, 0.5, 0.0, 1.0);
    outFactor = vec4(0.5, 0.0, 1.0, 0.0);
}
