#pragma once

// Where the window's fonts are (Debian's font packages).

#include <string>

namespace skimlark::backend {

struct Fonts {
  /// DejaVu Sans and its bold face (DejaVuSans.ttf, DejaVuSans-Bold.ttf): body text, and every
  /// text the display face lacks a letter of.
  std::string body_dir = "/usr/share/fonts/truetype/dejavu";
  /// The rounded display face of titles and numbers.
  std::string display = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
};

}  // namespace skimlark::backend
