#include "prism/render/configuration.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

namespace Prism {
namespace {

using UC = UserConfiguration;

bool load(const std::string& text, UC& config) {
    std::istringstream in(text);
    return loadUserConfigFile(config, in);
}

TEST(UserConfigurationTest, BrokenDocumentsResetToTheDefaults) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"", false},
        {"[]", false},
        {"{\"configuration\": 5}", false},
        {"{\"configuration\": {\"threePointFiltering\": 1}}", false},
        {"{\"configuration\": {\"refreshRateTarget\": \"60\"}}", false},
        {"{\"other\": 1}", true},
    };
    for (const Case& c : cases) {
        UC config;
        config.developerMode = true;
        config.refreshRateTarget = 144;
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(c.text, config), c.ok) << c.text;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(config, UC{}) << c.text;
        EXPECT_EQ(err.rfind("JSON parsing error: ", 0) == 0, !c.ok) << err;
    }
}

TEST(UserConfigurationTest, ReadingNamesAndNumbers) {
    UC config;
    ASSERT_TRUE(load(R"({"configuration": {"graphicsAPI": "vulkan", "antialiasing": "MSAA4X",
        "downsampleMultiplier": 3.9, "aspectTarget": 2.5, "upscale2D": 7, "developerMode": true}})",
                     config));
    EXPECT_EQ(config.graphicsAPI, UC::GraphicsAPI::D3D12); // names are case-sensitive
    EXPECT_EQ(config.antialiasing, UC::Antialiasing::MSAA4X);
    EXPECT_EQ(config.msaaSampleCount(), 4u);
    EXPECT_EQ(config.downsampleMultiplier, 3); // truncated toward zero
    EXPECT_EQ(config.aspectTarget, 2.5);
    EXPECT_EQ(config.upscale2D, UC::Upscale2D::Original); // not a string: the first value
    EXPECT_TRUE(config.developerMode);
    EXPECT_EQ(config.refreshRateTarget, 60); // missing: the default

    ASSERT_TRUE(load(R"({"configuration": {"graphicsAPI": "Metal"}})", config));
    EXPECT_EQ(config.graphicsAPI, UC::GraphicsAPI::Metal);
    clampUserConfig(config);
    EXPECT_EQ(config.graphicsAPI, UC::GraphicsAPI::Automatic);
}

TEST(UserConfigurationTest, Clamping) {
    struct Case {
        int32_t downsample, refresh, buffering;
        double aspect, multiplier;
        int32_t expectDownsample, expectRefresh, expectBuffering;
        double expectAspect, expectMultiplier;
    } cases[] = {
        {0, 10, 5, 0.0, -1.5, 1, 10, 1, double(0.1f), 0.0},
        {33, 5, -3, 250.0, 64.0, 32, 10, 0, 100.0, 32.0},
        {2, 2000, 1, 1.5, 4.0, 2, 1000, 1, 1.5, 4.0},
    };
    for (const Case& c : cases) {
        UC config;
        config.downsampleMultiplier = c.downsample;
        config.refreshRateTarget = c.refresh;
        config.displayBuffering = c.buffering;
        config.aspectTarget = c.aspect;
        config.resolutionMultiplier = c.multiplier;
        config.antialiasing = UC::Antialiasing(9);
        clampUserConfig(config);
        EXPECT_EQ(config.downsampleMultiplier, c.expectDownsample);
        EXPECT_EQ(config.refreshRateTarget, c.expectRefresh);
        EXPECT_EQ(config.displayBuffering, c.expectBuffering);
        EXPECT_EQ(config.aspectTarget, c.expectAspect);
        EXPECT_EQ(config.resolutionMultiplier, c.expectMultiplier);
        EXPECT_EQ(config.antialiasing, UC::Antialiasing::MSAA8X);
    }
    EXPECT_EQ(double(0.1f), 0.10000000149011612);
}

TEST(UserConfigurationTest, SavingWritesSortedKeysThatReadBack) {
    UC config;
    config.refreshRate = UC::RefreshRate::Variable;
    config.resolutionMultiplier = 1.25;
    std::ostringstream out;
    ASSERT_TRUE(saveUserConfigFile(config, out));
    std::string text = out.str();
    EXPECT_EQ(text.rfind("{\n    \"configuration\": {\n        \"antialiasing\": \"None\",\n", 0), 0u) << text;
    EXPECT_NE(text.find("\"aspectTarget\": 1.7777777910232544,"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(nlohmann::json::parse(text)["configuration"].size(), 19u);
    UC back;
    ASSERT_TRUE(load(text, back));
    EXPECT_EQ(back, config);
}

TEST(UserConfigurationTest, SampleCountsAndApis) {
    EXPECT_EQ(sampleCountFromAntialiasing(UC::Antialiasing(0)), 1u);
    EXPECT_EQ(sampleCountFromAntialiasing(UC::Antialiasing(4)), 1u);
    EXPECT_EQ(sampleCountFromAntialiasing(UC::Antialiasing(-1)), 1u);
    EXPECT_EQ(sampleCountFromAntialiasing(UC::Antialiasing(3)), 8u);
    EXPECT_EQ(pickAutomaticApi(UC::GraphicsAPI::Automatic), UC::GraphicsAPI::Vulkan);
    EXPECT_EQ(pickAutomaticApi(UC::GraphicsAPI::D3D12), UC::GraphicsAPI::D3D12);
    EXPECT_EQ(pickAutomaticApi(UC::GraphicsAPI::Metal), UC::GraphicsAPI::Metal);
    EXPECT_TRUE(isGraphicsApiSupported(UC::GraphicsAPI::Vulkan));
    EXPECT_FALSE(isGraphicsApiSupported(UC::GraphicsAPI::Metal));
    EXPECT_EQ(toJsonText(UC::GraphicsAPI(17)), "D3D12");
    EXPECT_EQ(toJsonText(UC::Filtering::AntiAliasedPixelScaling), "AntiAliasedPixelScaling");
}

} // namespace
} // namespace Prism
