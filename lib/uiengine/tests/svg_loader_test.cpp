// SVG files: their own size, rasterising at a size, and files that are not plain SVG files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "uiengine/svg_loader.hpp"

namespace uiengine {
namespace {

namespace fs = std::filesystem;

class SvgFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("uiengine_svg_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

const char* square =
  "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10' viewBox='0 0 20 10'>"
  "<rect x='0' y='0' width='10' height='10' fill='#ff0000' fill-opacity='0.5'/></svg>";

TEST_F(SvgFiles, SizeAndPixels) {
  std::string path = write("half.svg", square);
  Vector2f size;
  ASSERT_TRUE(read_svg_size(path, size));
  EXPECT_EQ(size.x, 20);
  EXPECT_EQ(size.y, 10);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(rasterise_svg(path, {40, 20}, rgba));
  ASSERT_EQ(rgba.size(), 40u * 20 * 4);
  // Left half: red at half alpha, straight (not premultiplied); right half: empty.
  const uint8_t* left = &rgba[(10 * 40 + 5) * 4];
  EXPECT_EQ(left[0], 255);
  EXPECT_NEAR(left[3], 128, 1);
  EXPECT_EQ(rgba[(10 * 40 + 30) * 4 + 3], 0);
}

TEST_F(SvgFiles, WhatIsNotAReadableSvgFails) {
  std::string good = write("good.svg", square);
  std::string fifo = (dir_ / "fifo.svg").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string big = write("big.svg", std::string(svg_file_limit + 1, ' '));
  Vector2f size;
  std::vector<uint8_t> rgba;
  for (const std::string& path : {fifo, dir_.string(), big, write("text.svg", "not svg"), (dir_ / "none").string()}) {
    EXPECT_FALSE(read_svg_size(path, size)) << path;
    EXPECT_FALSE(rasterise_svg(path, {8, 8}, rgba)) << path;
  }
  for (Vector2i bad : {Vector2i{0, 8}, Vector2i{8, -1}, Vector2i{svg_max_dimension + 1, 8}}) {
    EXPECT_FALSE(rasterise_svg(good, bad, rgba));
  }
}

}  // namespace
}  // namespace uiengine
