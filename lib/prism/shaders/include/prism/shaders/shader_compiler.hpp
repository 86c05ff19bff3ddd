#pragma once
// The run-time compiler of DXIL raster shaders. This build carries no DirectX Shader Compiler, so
// nothing is ever compiled: a DXIL raster shader exists only when its compiled bytes were stored
// by an earlier run (the shader cache file), and every other description keeps the ubershader.
// SPIR-V raster shaders never need it (they are specialised from prebuilt modules).
namespace Prism {

class ShaderCompiler {
public:
    // Whether compile and link can produce code.
    bool available() const { return false; }
};

} // namespace Prism
