/*
 * Round-trips an image through a temporary folder, then feeds damaged files to the reader; an
 * empty string means success and a non-empty one an error.
 */
#include "engine/backend/png.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace {

using skimlark::backend::read_png;
using skimlark::backend::RgbaImage;
using skimlark::backend::write_png;

TEST(Png, WrittenImageReadsBackTheSame) {
  test_support::TempDir dir;
  RgbaImage image;
  image.width = 7;
  image.height = 5;
  // Each channel has its own offset, so swapped channels would show: pixel 1 is 13, 84, 155, 226.
  // Later values pass 255 and wrap in the cast.
  for (int i = 0; i < image.width * image.height; ++i)
    for (int c = 0; c < 4; ++c) image.pixels.push_back(static_cast<std::uint8_t>(i * 13 + c * 71));
  ASSERT_EQ(write_png(dir / "shot.png", image), "");

  RgbaImage back;
  ASSERT_EQ(read_png(dir / "shot.png", back), "");
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.pixels, image.pixels);
}

TEST(Png, BadInputIsAnErrorNotACrash) {
  test_support::TempDir dir;
  RgbaImage empty;
  EXPECT_NE(write_png(dir / "empty.png", empty), "");
  RgbaImage image{1, 1, {1, 2, 3, 4}};
  EXPECT_NE(write_png(dir / "missing-dir" / "x.png", image), "");

  ASSERT_EQ(write_png(dir / "good.png", image), "");
  std::ifstream in(dir / "good.png", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cases[] = {
      "", "not a png", bytes.substr(0, bytes.size() / 2),  // cut inside the image data
      bytes.substr(0, 8) + "\xff\xff\xff\xff",             // a chunk longer than the file
  };
  for (const std::string& text : cases) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // read_png opens the file. Each case replaces the one before.
    std::ofstream(dir / "bad.png", std::ios::binary) << text;
    RgbaImage out;
    EXPECT_NE(read_png(dir / "bad.png", out), "") << text.size();
  }
  RgbaImage out;
  EXPECT_NE(read_png(dir / "absent.png", out), "");
}

}  // namespace
