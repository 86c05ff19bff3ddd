#pragma once
// The renderer's configuration records: the user's persistent settings (the "configuration"
// object of "prism.json"), and the emulation and enhancement switches that are never saved.
// The application owns one of each; the interpreter and the frame workload read copies.
#include <cstdint>
#include <iosfwd>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Prism {

struct UserConfiguration {
    enum class GraphicsAPI : int32_t { D3D12 = 0, Vulkan = 1, Metal = 2, Automatic = 3 };
    enum class Resolution : int32_t { Original = 0, WindowIntegerScale = 1, Manual = 2 };
    enum class Antialiasing : int32_t { None = 0, MSAA2X = 1, MSAA4X = 2, MSAA8X = 3 };
    enum class Filtering : int32_t { Nearest = 0, Linear = 1, AntiAliasedPixelScaling = 2 };
    enum class AspectRatio : int32_t { Original = 0, Expand = 1, Manual = 2 };
    enum class Upscale2D : int32_t { Original = 0, ScaledOnly = 1, All = 2 };
    enum class RefreshRate : int32_t { Original = 0, Display = 1, Manual = 2, Variable = 3 };
    enum class InternalColorFormat : int32_t { Standard = 0, High = 1, Automatic = 2 };
    enum class HardwareResolve : int32_t { Disabled = 0, Enabled = 1, Automatic = 2 };

    GraphicsAPI graphicsAPI = GraphicsAPI::Automatic;
    Resolution resolution = Resolution::WindowIntegerScale;
    int32_t displayBuffering = 0; // 0 double, 1 triple buffering
    Antialiasing antialiasing = Antialiasing::None;
    double resolutionMultiplier = 2.0;
    int32_t downsampleMultiplier = 1;
    Filtering filtering = Filtering::AntiAliasedPixelScaling;
    AspectRatio aspectRatio = AspectRatio::Original;
    double aspectTarget = double(16.0f / 9.0f);
    AspectRatio extAspectRatio = AspectRatio::Original;
    double extAspectTarget = double(16.0f / 9.0f);
    Upscale2D upscale2D = Upscale2D::ScaledOnly;
    bool threePointFiltering = true;
    RefreshRate refreshRate = RefreshRate::Original;
    int32_t refreshRateTarget = 60;
    InternalColorFormat internalColorFormat = InternalColorFormat::Automatic;
    HardwareResolve hardwareResolve = HardwareResolve::Automatic;
    bool idleWorkActive = true;
    bool developerMode = false;

    uint32_t msaaSampleCount() const;
    bool operator==(const UserConfiguration&) const = default;
};

// Never saved; the inspector shows them as "Emulator Configuration (not persistent)".
struct EmulatorConfiguration {
    bool postBlendNoise = true;
    bool postBlendNoiseNegative = false;
    bool renderToRAM = true;
    bool copyWithGPU = true;
};

// Never saved; the inspector shows them as "Enhancement Configuration (not persistent)".
struct EnhancementConfiguration {
    enum class PresentationMode : int32_t { Console = 0, SkipBuffering = 1, PresentEarly = 2 };

    bool reinterpretationFixULS = true;
    PresentationMode presentationMode = PresentationMode::SkipBuffering;
    bool removeBlackBorders = true;
    bool fixRectLR = true;
    bool forceBranch = false;
    bool fixBilerpMismatch = true;
    bool framebufferFastPath = true;
    bool scaleLOD = false;
};

// Brings every field into its range, in place.
void clampUserConfig(UserConfiguration& config);
uint32_t sampleCountFromAntialiasing(UserConfiguration::Antialiasing antialiasing);
// Whether this platform has the back end: Vulkan only here.
bool isGraphicsApiSupported(UserConfiguration::GraphicsAPI api);
// Automatic resolves to the back end this platform has; other values stand.
UserConfiguration::GraphicsAPI pickAutomaticApi(UserConfiguration::GraphicsAPI api);

// The JSON form: one key per field, enumerations as their value names. Reading takes the
// default for a missing key and the first value for an unknown name; a value of the wrong JSON
// type throws.
void userConfigToJson(nlohmann::json& json, const UserConfiguration& config);
void userConfigFromJson(const nlohmann::json& json, UserConfiguration& config);

// The configuration file: a root object with "configuration". Loading does not clamp; on any
// JSON error it prints "JSON parsing error: ..." to standard error, resets the configuration to
// the defaults and returns false. Both return whether the stream is free of the bad state.
bool loadUserConfigFile(UserConfiguration& config, std::istream& stream);
bool saveUserConfigFile(const UserConfiguration& config, std::ostream& stream);

// Enumeration names, as the file holds them.
std::string toJsonText(UserConfiguration::GraphicsAPI v);
std::string toJsonText(UserConfiguration::Resolution v);
std::string toJsonText(UserConfiguration::Antialiasing v);
std::string toJsonText(UserConfiguration::Filtering v);
std::string toJsonText(UserConfiguration::AspectRatio v);
std::string toJsonText(UserConfiguration::Upscale2D v);
std::string toJsonText(UserConfiguration::RefreshRate v);
std::string toJsonText(UserConfiguration::InternalColorFormat v);
std::string toJsonText(UserConfiguration::HardwareResolve v);

} // namespace Prism
