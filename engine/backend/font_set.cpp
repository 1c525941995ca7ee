#include "engine/backend/font_set.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/text_runs.h"
#include "engine/log.h"

namespace skimlark::backend {

namespace {

constexpr SDL_Color kWhite{255, 255, 255, 255};

// Shapes the font's next texts as `run` asks until the returned guard puts back the font
// library's defaults, which every other text is drawn with.
auto shaped_as(TTF_Font* font, const TextRun& run) {
  TTF_SetFontDirection(font, run.right_to_left ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  TTF_SetFontScriptName(font, run.script.c_str());
  auto reset = [](TTF_Font* f) {
    TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(f, "Zzzz");
  };
  return std::unique_ptr<TTF_Font, decltype(reset)>(font, reset);
}

int run_width(TTF_Font* font, const TextRun& run) {
  auto shaping = shaped_as(font, run);
  int w = 0, h = 0;
  return TTF_SizeUTF8(font, run.text.c_str(), &w, &h) == 0 ? w : 0;
}

}  // namespace

FontSet::~FontSet() {
  for (auto& [key, f] : open_) {
    // A display size that fell back to the bold face shares the bold face's font.
    const auto bold = open_.find({Face::Bold, key.second});
    if (f && !(key.first == Face::Display && bold != open_.end() && bold->second == f)) TTF_CloseFont(f);
  }
}

TTF_Font* FontSet::font(Face face, int pixel_size) {
  auto key = std::make_pair(face, pixel_size);
  auto it = open_.find(key);
  if (it != open_.end()) return it->second;
  const std::string path = fonts_.file(face);
  TTF_Font* f = nullptr;
  if (const std::vector<unsigned char>* data = files_.get(path)) {
    // From the file read once for every size: opening a size costs no file reads of its own.
    SDL_RWops* source = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
    f = source ? TTF_OpenFontRW(source, 1, pixel_size) : nullptr;
  } else {
    f = TTF_OpenFont(path.c_str(), pixel_size);  // says why the file cannot be opened
  }
  if (!f && face == Face::Display) {
    // Without the display face, titles and numbers fall back to the bold body face.
    if (!font_error_logged_)
      default_logger().warning("cannot open the display font '" + path + "' (" + TTF_GetError() +
                               "); titles use DejaVu Sans Bold. Install fonts-comfortaa.");
    font_error_logged_ = true;
    f = font(Face::Bold, pixel_size);
    open_.emplace(key, f);  // the bold face's own entry closes it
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
  const Face plain = bold ? Face::Bold : Face::Body;
  if (!wants_display_face(text, font_size)) return plain;
  // The display face draws the text only when it has every letter of it.
  TTF_Font* display = font(Face::Display, 24);
  return display && has_every_letter(
                        text, [&](std::uint32_t cp) { return TTF_GlyphIsProvided32(display, cp) != 0; })
             ? Face::Display
             : plain;
}

int FontSet::line_width(TTF_Font* font, const std::string& line) {
  if (line.empty()) return 0;
  int w = 0, h = 0;
  if (!has_right_to_left(line)) return TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0 ? w : 0;
  for (const TextRun& run : visual_runs(line)) w += run_width(font, run);
  return w;
}

SDL_Surface* FontSet::render(TTF_Font* font, const std::string& text) {
  if (!has_right_to_left(text)) return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), kWhite, 0);
  // Each line's runs side by side, drawn from the left in their visual order, each run's
  // picture copied as the font library draws it.
  std::vector<std::vector<TextRun>> lines;
  std::vector<int> widths;
  int width = 1;
  for (std::string_view line : split_lines(text)) {
    lines.push_back(visual_runs(line));
    int w = 0;
    for (const TextRun& run : lines.back()) w += run_width(font, run);
    widths.push_back(w);
    width = std::max(width, w);
  }
  const int skip = TTF_FontLineSkip(font);
  const int height = TTF_FontHeight(font) + static_cast<int>(lines.size() - 1) * skip;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SDL_Rect at{(width - widths[i]) / 2, static_cast<int>(i) * skip, 0, 0};
    for (const TextRun& run : lines[i]) {
      auto shaping = shaped_as(font, run);
      SDL_Surface* part = TTF_RenderUTF8_Blended(font, run.text.c_str(), kWhite);
      if (!part) continue;
      SDL_SetSurfaceBlendMode(part, SDL_BLENDMODE_NONE);  // runs do not overlap: copied as drawn
      SDL_BlitSurface(part, nullptr, out, &at);
      at.x += part->w;
      SDL_FreeSurface(part);
    }
  }
  return out;
}

}  // namespace skimlark::backend
