#include "prism/render/configuration.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <istream>
#include <ostream>
#include <span>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace Prism {

using UC = UserConfiguration;

namespace {

template <typename E>
using Names = std::span<const std::pair<E, const char*>>;

constexpr std::pair<UC::GraphicsAPI, const char*> kGraphicsAPI[] = {
    {UC::GraphicsAPI::D3D12, "D3D12"}, {UC::GraphicsAPI::Vulkan, "Vulkan"},
    {UC::GraphicsAPI::Metal, "Metal"}, {UC::GraphicsAPI::Automatic, "Automatic"}};
constexpr std::pair<UC::Resolution, const char*> kResolution[] = {
    {UC::Resolution::Original, "Original"}, {UC::Resolution::WindowIntegerScale, "WindowIntegerScale"},
    {UC::Resolution::Manual, "Manual"}};
constexpr std::pair<UC::Antialiasing, const char*> kAntialiasing[] = {
    {UC::Antialiasing::None, "None"}, {UC::Antialiasing::MSAA2X, "MSAA2X"},
    {UC::Antialiasing::MSAA4X, "MSAA4X"}, {UC::Antialiasing::MSAA8X, "MSAA8X"}};
constexpr std::pair<UC::Filtering, const char*> kFiltering[] = {
    {UC::Filtering::Nearest, "Nearest"}, {UC::Filtering::Linear, "Linear"},
    {UC::Filtering::AntiAliasedPixelScaling, "AntiAliasedPixelScaling"}};
constexpr std::pair<UC::AspectRatio, const char*> kAspectRatio[] = {
    {UC::AspectRatio::Original, "Original"}, {UC::AspectRatio::Expand, "Expand"},
    {UC::AspectRatio::Manual, "Manual"}};
constexpr std::pair<UC::Upscale2D, const char*> kUpscale2D[] = {
    {UC::Upscale2D::Original, "Original"}, {UC::Upscale2D::ScaledOnly, "ScaledOnly"}, {UC::Upscale2D::All, "All"}};
constexpr std::pair<UC::RefreshRate, const char*> kRefreshRate[] = {
    {UC::RefreshRate::Original, "Original"}, {UC::RefreshRate::Display, "Display"},
    {UC::RefreshRate::Manual, "Manual"}, {UC::RefreshRate::Variable, "Variable"}};
constexpr std::pair<UC::InternalColorFormat, const char*> kInternalColorFormat[] = {
    {UC::InternalColorFormat::Standard, "Standard"}, {UC::InternalColorFormat::High, "High"},
    {UC::InternalColorFormat::Automatic, "Automatic"}};
constexpr std::pair<UC::HardwareResolve, const char*> kHardwareResolve[] = {
    {UC::HardwareResolve::Disabled, "Disabled"}, {UC::HardwareResolve::Enabled, "Enabled"},
    {UC::HardwareResolve::Automatic, "Automatic"}};

template <typename E>
std::string nameOf(Names<E> names, E value) {
    for (const auto& [v, text] : names) {
        if (v == value) {
            return text;
        }
    }
    return names.front().second;
}

template <typename E>
E valueOf(Names<E> names, const nlohmann::json& json) {
    if (json.is_string()) {
        const auto& text = json.get_ref<const std::string&>();
        for (const auto& [v, name] : names) {
            if (text == name) {
                return v;
            }
        }
    }
    return names.front().first;
}

template <typename E>
void clampEnum(E& value, int32_t high) {
    value = E(std::clamp(int32_t(value), 0, high));
}

double clampDouble(double v, double low, double high) {
    if (std::isnan(v)) {
        return v;
    }
    return std::min(std::max(v, low), high);
}

struct JsonTypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int32_t readInt(const nlohmann::json& json, const char* key) {
    if (!json.is_number()) {
        throw JsonTypeError(std::string("the value of \"") + key + "\" is not a number");
    }
    if (json.is_number_float()) {
        return int32_t(std::trunc(json.get<double>()));
    }
    return json.get<int32_t>();
}

double readDouble(const nlohmann::json& json, const char* key) {
    if (!json.is_number()) {
        throw JsonTypeError(std::string("the value of \"") + key + "\" is not a number");
    }
    return json.get<double>();
}

bool readBool(const nlohmann::json& json, const char* key) {
    if (!json.is_boolean()) {
        throw JsonTypeError(std::string("the value of \"") + key + "\" is not a boolean");
    }
    return json.get<bool>();
}

} // namespace

std::string toJsonText(UC::GraphicsAPI v) { return nameOf<UC::GraphicsAPI>(kGraphicsAPI, v); }
std::string toJsonText(UC::Resolution v) { return nameOf<UC::Resolution>(kResolution, v); }
std::string toJsonText(UC::Antialiasing v) { return nameOf<UC::Antialiasing>(kAntialiasing, v); }
std::string toJsonText(UC::Filtering v) { return nameOf<UC::Filtering>(kFiltering, v); }
std::string toJsonText(UC::AspectRatio v) { return nameOf<UC::AspectRatio>(kAspectRatio, v); }
std::string toJsonText(UC::Upscale2D v) { return nameOf<UC::Upscale2D>(kUpscale2D, v); }
std::string toJsonText(UC::RefreshRate v) { return nameOf<UC::RefreshRate>(kRefreshRate, v); }
std::string toJsonText(UC::InternalColorFormat v) { return nameOf<UC::InternalColorFormat>(kInternalColorFormat, v); }
std::string toJsonText(UC::HardwareResolve v) { return nameOf<UC::HardwareResolve>(kHardwareResolve, v); }

uint32_t sampleCountFromAntialiasing(UC::Antialiasing antialiasing) {
    static constexpr uint8_t kCounts[3] = {2, 4, 8};
    int32_t v = int32_t(antialiasing);
    return v >= 1 && v <= 3 ? kCounts[v - 1] : 1;
}

uint32_t UserConfiguration::msaaSampleCount() const { return sampleCountFromAntialiasing(antialiasing); }

void clampUserConfig(UC& c) {
    bool metal = c.graphicsAPI == UC::GraphicsAPI::Metal;
    clampEnum(c.graphicsAPI, 3);
    clampEnum(c.resolution, 2);
    c.displayBuffering = c.displayBuffering > 0 ? 1 : 0;
    clampEnum(c.antialiasing, 3);
    clampEnum(c.filtering, 2);
    clampEnum(c.aspectRatio, 2);
    clampEnum(c.extAspectRatio, 2);
    clampEnum(c.upscale2D, 2);
    clampEnum(c.refreshRate, 3);
    clampEnum(c.internalColorFormat, 2);
    clampEnum(c.hardwareResolve, 2);
    c.resolutionMultiplier = clampDouble(c.resolutionMultiplier, 0.0, 32.0);
    c.downsampleMultiplier = std::min(c.downsampleMultiplier < 2 ? 1 : c.downsampleMultiplier, 32);
    c.aspectTarget = clampDouble(c.aspectTarget, double(0.1f), 100.0);
    c.extAspectTarget = clampDouble(c.extAspectTarget, double(0.1f), 100.0);
    c.refreshRateTarget = std::min(c.refreshRateTarget < 11 ? 10 : c.refreshRateTarget, 1000);
    if (metal) {
        c.graphicsAPI = UC::GraphicsAPI::Automatic;
    }
}

bool isGraphicsApiSupported(UC::GraphicsAPI api) {
    // Neither Metal nor Direct3D 12 exists on this platform.
    return api != UC::GraphicsAPI::Metal && api != UC::GraphicsAPI::D3D12;
}

UC::GraphicsAPI pickAutomaticApi(UC::GraphicsAPI api) {
    return api == UC::GraphicsAPI::Automatic ? UC::GraphicsAPI::Vulkan : api;
}

void userConfigToJson(nlohmann::json& json, const UC& c) {
    json = nlohmann::json::object();
    json["graphicsAPI"] = toJsonText(c.graphicsAPI);
    json["resolution"] = toJsonText(c.resolution);
    json["displayBuffering"] = c.displayBuffering;
    json["antialiasing"] = toJsonText(c.antialiasing);
    json["resolutionMultiplier"] = c.resolutionMultiplier;
    json["downsampleMultiplier"] = c.downsampleMultiplier;
    json["filtering"] = toJsonText(c.filtering);
    json["aspectRatio"] = toJsonText(c.aspectRatio);
    json["aspectTarget"] = c.aspectTarget;
    json["extAspectRatio"] = toJsonText(c.extAspectRatio);
    json["extAspectTarget"] = c.extAspectTarget;
    json["upscale2D"] = toJsonText(c.upscale2D);
    json["threePointFiltering"] = c.threePointFiltering;
    json["refreshRate"] = toJsonText(c.refreshRate);
    json["refreshRateTarget"] = c.refreshRateTarget;
    json["internalColorFormat"] = toJsonText(c.internalColorFormat);
    json["hardwareResolve"] = toJsonText(c.hardwareResolve);
    json["idleWorkActive"] = c.idleWorkActive;
    json["developerMode"] = c.developerMode;
}

void userConfigFromJson(const nlohmann::json& json, UC& c) {
    if (!json.is_object()) {
        throw JsonTypeError("\"configuration\" is not an object");
    }
    c = UC{};
    auto has = [&json](const char* key) { return json.contains(key); };
    if (has("graphicsAPI")) c.graphicsAPI = valueOf<UC::GraphicsAPI>(kGraphicsAPI, json["graphicsAPI"]);
    if (has("resolution")) c.resolution = valueOf<UC::Resolution>(kResolution, json["resolution"]);
    if (has("displayBuffering")) c.displayBuffering = readInt(json["displayBuffering"], "displayBuffering");
    if (has("antialiasing")) c.antialiasing = valueOf<UC::Antialiasing>(kAntialiasing, json["antialiasing"]);
    if (has("resolutionMultiplier"))
        c.resolutionMultiplier = readDouble(json["resolutionMultiplier"], "resolutionMultiplier");
    if (has("downsampleMultiplier"))
        c.downsampleMultiplier = readInt(json["downsampleMultiplier"], "downsampleMultiplier");
    if (has("filtering")) c.filtering = valueOf<UC::Filtering>(kFiltering, json["filtering"]);
    if (has("aspectRatio")) c.aspectRatio = valueOf<UC::AspectRatio>(kAspectRatio, json["aspectRatio"]);
    if (has("aspectTarget")) c.aspectTarget = readDouble(json["aspectTarget"], "aspectTarget");
    if (has("extAspectRatio")) c.extAspectRatio = valueOf<UC::AspectRatio>(kAspectRatio, json["extAspectRatio"]);
    if (has("extAspectTarget")) c.extAspectTarget = readDouble(json["extAspectTarget"], "extAspectTarget");
    if (has("upscale2D")) c.upscale2D = valueOf<UC::Upscale2D>(kUpscale2D, json["upscale2D"]);
    if (has("threePointFiltering"))
        c.threePointFiltering = readBool(json["threePointFiltering"], "threePointFiltering");
    if (has("refreshRate")) c.refreshRate = valueOf<UC::RefreshRate>(kRefreshRate, json["refreshRate"]);
    if (has("refreshRateTarget")) c.refreshRateTarget = readInt(json["refreshRateTarget"], "refreshRateTarget");
    if (has("internalColorFormat"))
        c.internalColorFormat = valueOf<UC::InternalColorFormat>(kInternalColorFormat, json["internalColorFormat"]);
    if (has("hardwareResolve"))
        c.hardwareResolve = valueOf<UC::HardwareResolve>(kHardwareResolve, json["hardwareResolve"]);
    if (has("idleWorkActive")) c.idleWorkActive = readBool(json["idleWorkActive"], "idleWorkActive");
    if (has("developerMode")) c.developerMode = readBool(json["developerMode"], "developerMode");
}

bool loadUserConfigFile(UC& config, std::istream& stream) {
    try {
        nlohmann::json root;
        stream >> root;
        if (!root.is_object()) {
            throw JsonTypeError("the document is not an object");
        }
        UC result;
        auto it = root.find("configuration");
        if (it != root.end()) {
            userConfigFromJson(*it, result);
        }
        config = result;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "JSON parsing error: %s\n", e.what());
        config = UC{};
        return false;
    }
    return !stream.bad();
}

bool saveUserConfigFile(const UC& config, std::ostream& stream) {
    nlohmann::json root = nlohmann::json::object();
    userConfigToJson(root["configuration"], config);
    stream << std::setw(4) << root << '\n';
    stream.flush();
    return !stream.bad();
}

} // namespace Prism
