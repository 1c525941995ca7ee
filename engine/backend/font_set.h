#pragma once

// The fonts texts are drawn with, opened once per face and pixel size, and the rule that picks a
// text's face. The painter draws with them and the text measurer measures with them, so a
// measured text is the text the window shows.

#include <SDL_ttf.h>

#include <map>
#include <string_view>
#include <utility>

#include "engine/backend/fonts.h"

namespace engine::backend {

class FontSet {
 public:
  enum class Face { Body, Bold, Display };

  explicit FontSet(Fonts fonts) : fonts_(std::move(fonts)) {}
  /// Closes the fonts (the font library must still be running).
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  /// The face at `pixel_size`, opened on first use; the display face falls back to the bold body
  /// face when it cannot open; null (after one log line) when the body face cannot.
  TTF_Font* font(Face face, int pixel_size);
  /// The face `text` is drawn in at `font_size`: titles and short numbers in the display face
  /// when it has every letter of them, else the body face (bold when `bold`).
  Face face_for(std::string_view text, float font_size, bool bold);

 private:
  Fonts fonts_;
  bool font_error_logged_ = false;
  std::map<std::pair<Face, int>, TTF_Font*> open_;
};

}  // namespace engine::backend
