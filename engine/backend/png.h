#pragma once

// PNG files of 8-bit RGBA images (screenshots), through SDL2_image.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace skimlark::backend {

/// An RGBA image, rows top to bottom, 4 bytes a pixel.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  const std::uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

/// Writes `image` to `file` as PNG; returns an error text, or empty on success.
std::string write_png(const std::filesystem::path& file, const RgbaImage& image);

/// Reads a PNG file as 8-bit RGBA; returns an error text, or empty on success.
std::string read_png(const std::filesystem::path& file, RgbaImage& image);

}  // namespace skimlark::backend
