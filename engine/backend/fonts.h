#pragma once

// Where the window's fonts are (Debian's font packages).

#include <string>

namespace skimlark::backend {

/// The three faces texts are drawn in.
enum class FontFace { Body, Bold, Display };

struct Fonts {
  /// DejaVu Sans and its bold face (DejaVuSans.ttf, DejaVuSans-Bold.ttf): body text, and every
  /// text the display face lacks a letter of.
  std::string body_dir = "/usr/share/fonts/truetype/dejavu";
  /// The rounded display face of titles and numbers.
  std::string display = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

  /// The file of `face`.
  std::string file(FontFace face) const {
    return face == FontFace::Display ? display
           : face == FontFace::Bold  ? body_dir + "/DejaVuSans-Bold.ttf"
                                     : body_dir + "/DejaVuSans.ttf";
  }
};

}  // namespace skimlark::backend
