#pragma once

// The fonts texts are drawn with, opened once per face and pixel size, the rule that picks a
// text's face, and the drawing of a text in one of them. The painter draws with them and the text
// measurer measures with them, so a measured text is the text the window shows.

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/backend/fonts.h"
#include "engine/backend/text_runs.h"

namespace skimlark::backend {

class FontSet {
 public:
  using Face = FontFace;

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

  /// `text` drawn white in `font`: one line per '\n', each centred on the widest. A line with
  /// Arabic or Hebrew letters is laid out right to left with its left-to-right runs (numbers,
  /// Latin words) kept in reading order, and each run is shaped in its script and direction, so
  /// Arabic letters join; other texts are drawn as the font library draws them. Null on failure.
  static SDL_Surface* render(TTF_Font* font, const std::string& text);
  /// The width of one line (no '\n') as render draws it.
  static int line_width(TTF_Font* font, const std::string& line);

 private:
  Fonts fonts_;
  bool font_error_logged_ = false;
  FontFiles files_;  // outlives open_, which reads it
  std::map<std::pair<Face, int>, TTF_Font*> open_;
};

}  // namespace skimlark::backend
