#include "engine/backend/text_measure_ttf.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/backend/font_set.h"
#include "engine/backend/text_runs.h"
#include "engine/log.h"

namespace skimlark::backend {

namespace {

class TtfTextMeasurer : public TextMeasurer {
 public:
  explicit TtfTextMeasurer(const Fonts& fonts) { fonts_.emplace(fonts); }
  ~TtfTextMeasurer() override {
    fonts_.reset();  // closes the fonts while the library still runs
    TTF_Quit();
  }
  TtfTextMeasurer(const TtfTextMeasurer&) = delete;
  TtfTextMeasurer& operator=(const TtfTextMeasurer&) = delete;

  bool usable() { return fonts_->font(FontSet::Face::Body, 32) != nullptr; }

  TextSize measure(std::string_view text, std::string_view font_name, float font_size, float scale) override {
    if (text.empty()) return {};
    // The window's choice of face and its whole-pixel sizes, at one window pixel per canvas pixel.
    FontSet::Face face = fonts_->face_for(text, font_size, font_name == "Bold");
    const int pixel_size = text_pixel_size(font_size, scale);
    TTF_Font* font = fonts_->font(face, pixel_size);
    if (!font) return {};
    // Lines break at '\n' only, as labels are rendered: the block is as wide as its widest line
    // and one line skip taller per further line.
    TextSize out;
    int lines = 0;
    for (std::size_t start = 0;;) {
      std::size_t end = text.find('\n', start);
      line_.assign(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
      out.width = std::max(out.width, static_cast<float>(FontSet::line_width(font, line_)));
      ++lines;
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    out.height = static_cast<float>(TTF_FontHeight(font) + (lines - 1) * TTF_FontLineSkip(font));
    return out;
  }

 private:
  std::optional<FontSet> fonts_;
  std::string line_;
};

}  // namespace

std::unique_ptr<TextMeasurer> make_ttf_text_measurer(const Fonts& fonts) {
  if (TTF_Init() != 0) {
    default_logger().error(std::string("cannot start the font library (") + TTF_GetError() +
                           "); texts cannot be measured");
    return nullptr;
  }
  auto measurer = std::make_unique<TtfTextMeasurer>(fonts);
  if (!measurer->usable()) return nullptr;  // the font set has said why
  return measurer;
}

std::unique_ptr<TextMeasurer> make_default_ttf_text_measurer() { return make_ttf_text_measurer(Fonts{}); }

}  // namespace skimlark::backend
