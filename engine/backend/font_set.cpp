#include "engine/backend/font_set.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/log.h"

namespace engine::backend {

namespace {

// Titles are at least this tall; shorter texts with a digit are numbers. Both take the display face.
constexpr float kTitleSize = 36.0f;
constexpr std::size_t kNumberLength = 24;

// The code points of UTF-8 `text` (a broken sequence reads as U+FFFD).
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

}  // namespace

FontSet::~FontSet() {
  for (auto& [key, f] : open_)
    if (f) TTF_CloseFont(f);
}

TTF_Font* FontSet::font(Face face, int pixel_size) {
  auto key = std::make_pair(face, pixel_size);
  auto it = open_.find(key);
  if (it != open_.end()) return it->second;
  std::string path = face == Face::Display ? fonts_.display
                     : face == Face::Bold  ? fonts_.body_dir + "/DejaVuSans-Bold.ttf"
                                           : fonts_.body_dir + "/DejaVuSans.ttf";
  TTF_Font* f = TTF_OpenFont(path.c_str(), pixel_size);
  if (!f && face == Face::Display) {
    // Without the display face, titles and numbers fall back to the bold body face.
    if (!font_error_logged_)
      default_logger().warning("cannot open the display font '" + path + "' (" + TTF_GetError() +
                               "); titles use DejaVu Sans Bold. Install fonts-comfortaa.");
    font_error_logged_ = true;
    f = font(Face::Bold, pixel_size);
    open_.emplace(key, nullptr);
    return f;
  }
  if (!f && !font_error_logged_) {
    default_logger().error("cannot open the font '" + path + "' (" + TTF_GetError() +
                           "); texts are not drawn. Install fonts-dejavu-core.");
    font_error_logged_ = true;
  }
  if (f) TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);  // lines of a label centred on it
  open_.emplace(key, f);
  return f;
}

FontSet::Face FontSet::face_for(std::string_view text, float font_size, bool bold) {
  const bool title = font_size >= kTitleSize;
  const bool number = text.size() <= kNumberLength && text.find('\n') == std::string_view::npos &&
                      std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const Face plain = bold ? Face::Bold : Face::Body;
  if (!title && !number) return plain;
  // The display face draws the text only when it has every letter of it.
  TTF_Font* display = font(Face::Display, 24);
  if (!display) return plain;
  bool all = true;
  for_each_code_point(text, [&](std::uint32_t cp) {
    if (cp >= 0x20 && cp != 0xa0 && !TTF_GlyphIsProvided32(display, cp)) all = false;
  });
  return all ? Face::Display : plain;
}

}  // namespace engine::backend
