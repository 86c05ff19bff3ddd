// Mesa keeps its compiled shaders in the build tree for these tests, so that a cold cache in
// the user's home neither slows them nor fills up.
#include <cstdlib>

namespace {
const bool shaderCacheInBuildTree = [] {
    setenv("MESA_SHADER_CACHE_DIR", PRISM_MESA_SHADER_CACHE, 0);
    return true;
}();
} // namespace
