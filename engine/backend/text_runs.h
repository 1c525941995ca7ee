#pragma once

// What the drawing and the measuring of a label's text share, apart from the font library that
// does either: its lines, the runs of a right-to-left line in the order they are drawn, and the
// rule that picks its face.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend/fonts.h"

namespace skimlark::backend {

/// Calls `visit` with each code point of UTF-8 `text` (a broken sequence reads as U+FFFD).
template <class Visit>
void for_each_code_point(std::string_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
      visit(0xfffdu);
      ++i;
      continue;
    }
    std::uint32_t cp = length == 1 ? c : c & (0x7fu >> length);
    for (int k = 1; k < length; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3fu);
    visit(cp);
    i += static_cast<std::size_t>(length);
  }
}

/// A stretch of one line drawn in one direction and shaped in one script.
struct TextRun {
  std::string text;
  bool right_to_left = false;
  std::string script;  ///< a four-letter script code; "Zzzz" leaves it to the font library
};

/// Whether `text` has an Arabic, Hebrew or other right-to-left letter.
bool has_right_to_left(std::string_view text);

/// The runs of one line with right-to-left letters, in the order they are drawn from the left:
/// the line's direction is that of its first letter, and numbers and left-to-right words keep
/// their reading order inside it.
std::vector<TextRun> visual_runs(std::string_view line);

/// The lines of `text`, broken at '\n' only, as labels are drawn.
std::vector<std::string_view> split_lines(std::string_view text);

/// Whether `text` at `font_size` is drawn in the display face when that face has every letter of
/// it: titles, and short numbers.
bool wants_display_face(std::string_view text, float font_size);

/// Whether a face for which `provided(code point)` tells its letters has every letter of `text`
/// (spaces need none).
template <class Provided>
bool has_every_letter(std::string_view text, Provided provided) {
  bool all = true;
  for_each_code_point(text, [&](std::uint32_t cp) {
    if (cp >= 0x20 && cp != 0xa0 && !provided(cp)) all = false;
  });
  return all;
}

/// The pixel size a text of `font_size` is drawn at, `scale` window pixels per canvas pixel.
int text_pixel_size(float font_size, float scale);

/// Font files read whole at their first use, by path, and kept for the faces opened from them
/// (which read the bytes, so the cache must outlive them).
class FontFiles {
 public:
  /// The bytes of the file at `path`; null when it cannot be read.
  const std::vector<unsigned char>* get(const std::string& path);

 private:
  std::map<std::string, std::vector<unsigned char>> files_;
};

}  // namespace skimlark::backend
