#include "engine/backend/font_set.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>

#include "engine/log.h"

namespace skimlark::backend {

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

constexpr SDL_Color kWhite{255, 255, 255, 255};

// A stretch of one line drawn in one direction and shaped in one script.
struct Run {
  std::string text;
  bool right_to_left = false;
  std::string script;  // a four-letter script code; "Zzzz" leaves it to the font library
};

bool has_right_to_left(std::string_view text) {
  bool found = false;
  for_each_code_point(text, [&](std::uint32_t cp) {
    const auto direction = u_charDirection(static_cast<UChar32>(cp));
    found = found || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
  });
  return found;
}

// The runs of one line with right-to-left letters, in the order they are drawn from the left:
// the line's direction is that of its first letter, and numbers and left-to-right words keep
// their reading order inside it.
std::vector<Run> visual_runs(std::string_view line) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(nullptr, 0, &length, line.data(), static_cast<int32_t>(line.size()), 0xfffd, nullptr,
                       &status);
  std::u16string utf16(static_cast<std::size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(utf16.data(), length, &length, line.data(), static_cast<int32_t>(line.size()), 0xfffd,
                       nullptr, &status);
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_open(), &ubidi_close);
  if (U_SUCCESS(status)) ubidi_setPara(bidi.get(), utf16.data(), length, UBIDI_DEFAULT_LTR, nullptr, &status);
  const int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi.get(), &status) : 0;
  if (U_FAILURE(status)) return {Run{std::string(line), false, "Zzzz"}};
  std::vector<Run> runs;
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0, size = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(bidi.get(), i, &start, &size);
    Run run{{}, direction == UBIDI_RTL, "Zzzz"};
    // The run's script is that of its first letter that has one.
    for (int32_t k = start; k < start + size;) {
      UChar32 cp;
      U16_NEXT(utf16.data(), k, start + size, cp);
      UErrorCode script_status = U_ZERO_ERROR;
      const UScriptCode script = uscript_getScript(cp, &script_status);
      if (U_SUCCESS(script_status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
        run.script = uscript_getShortName(script);
        break;
      }
    }
    int32_t bytes = 0;
    UErrorCode utf8_status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &bytes, utf16.data() + start, size, &utf8_status);
    run.text.resize(static_cast<std::size_t>(bytes));
    utf8_status = U_ZERO_ERROR;
    u_strToUTF8(run.text.data(), bytes, &bytes, utf16.data() + start, size, &utf8_status);
    if (U_SUCCESS(utf8_status) && !run.text.empty()) runs.push_back(std::move(run));
  }
  return runs;
}

// Shapes the font's next texts as `run` asks until the returned guard puts back the font
// library's defaults, which every other text is drawn with.
auto shaped_as(TTF_Font* font, const Run& run) {
  TTF_SetFontDirection(font, run.right_to_left ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  TTF_SetFontScriptName(font, run.script.c_str());
  auto reset = [](TTF_Font* f) {
    TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(f, "Zzzz");
  };
  return std::unique_ptr<TTF_Font, decltype(reset)>(font, reset);
}

int run_width(TTF_Font* font, const Run& run) {
  auto shaping = shaped_as(font, run);
  int w = 0, h = 0;
  return TTF_SizeUTF8(font, run.text.c_str(), &w, &h) == 0 ? w : 0;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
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
  TTF_Font* f = nullptr;
  if (const std::vector<unsigned char>* data = file(path)) {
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

const std::vector<unsigned char>* FontSet::file(const std::string& path) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    std::vector<unsigned char> data;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
      unsigned char chunk[1 << 16];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        data.insert(data.end(), chunk, chunk + n);
      const bool failed = std::ferror(in) != 0;
      std::fclose(in);
      if (failed) data.clear();
    }
    it = files_.emplace(path, std::move(data)).first;
  }
  return it->second.empty() ? nullptr : &it->second;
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

int FontSet::line_width(TTF_Font* font, const std::string& line) {
  if (line.empty()) return 0;
  int w = 0, h = 0;
  if (!has_right_to_left(line)) return TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0 ? w : 0;
  for (const Run& run : visual_runs(line)) w += run_width(font, run);
  return w;
}

SDL_Surface* FontSet::render(TTF_Font* font, const std::string& text) {
  if (!has_right_to_left(text)) return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), kWhite, 0);
  // Each line's runs side by side, drawn from the left in their visual order, each run's
  // picture copied as the font library draws it.
  std::vector<std::vector<Run>> lines;
  std::vector<int> widths;
  int width = 1;
  for (std::string_view line : split_lines(text)) {
    lines.push_back(visual_runs(line));
    int w = 0;
    for (const Run& run : lines.back()) w += run_width(font, run);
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
    for (const Run& run : lines[i]) {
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
