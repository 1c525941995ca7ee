#include "engine/backend/text_measure_ft.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/backend/text_runs.h"
#include "engine/log.h"

namespace skimlark::backend {

namespace {

// FreeType's 26.6 fixed point to whole pixels, as the window's font library rounds.
int floor_pixels(int x) { return (x & -64) / 64; }
int ceil_pixels(int x) { return floor_pixels(x + 63); }

// The hinting the window's font library draws with; its shaper is given the same, so that its
// advances are the drawn ones.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;

// Where a glyph's picture lies from its pen position, in whole pixels.
struct GlyphBox {
  int left = 0, width = 0;
  bool loaded = false;
};

// One face at one pixel size.
struct SizedFace {
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;
  int height = 0, lineskip = 0;
  std::unordered_map<FT_UInt, GlyphBox> glyphs;

  ~SizedFace() {
    if (shaper) hb_font_destroy(shaper);
    if (face) FT_Done_Face(face);
  }
};

// The Unicode character map the font library picks: UCS-4 first, else the first of the 16-bit
// Unicode ones (or the symbol one).
void pick_character_map(FT_Face face) {
  FT_CharMap found = nullptr;
  for (int i = 0; i < face->num_charmaps && !found; ++i)
    if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 10)
      found = face->charmaps[i];
  for (int i = 0; i < face->num_charmaps && !found; ++i) {
    const FT_CharMap map = face->charmaps[i];
    if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
        (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0)
      found = map;
  }
  if (found) FT_Set_Charmap(face, found);
}

class FtTextMeasurer : public TextMeasurer {
 public:
  explicit FtTextMeasurer(Fonts fonts) : fonts_(std::move(fonts)) {}
  ~FtTextMeasurer() override {
    open_.clear();  // the faces before the library
    if (buffer_) hb_buffer_destroy(buffer_);
    if (library_) FT_Done_FreeType(library_);
  }
  FtTextMeasurer(const FtTextMeasurer&) = delete;
  FtTextMeasurer& operator=(const FtTextMeasurer&) = delete;

  bool start() {
    if (const FT_Error error = FT_Init_FreeType(&library_)) {
      library_ = nullptr;
      default_logger().error("cannot start FreeType (error " + std::to_string(error) +
                             "); texts cannot be measured");
      return false;
    }
    buffer_ = hb_buffer_create();
    return hb_buffer_allocation_successful(buffer_) && font(FontFace::Body, 32) != nullptr;
  }

  TextSize measure(std::string_view text, std::string_view font_name, float font_size, float scale) override {
    if (text.empty()) return {};
    // The window's choice of face and its whole-pixel sizes, at one window pixel per canvas pixel.
    SizedFace* sized =
        font(face_for(text, font_size, font_name == "Bold"), text_pixel_size(font_size, scale));
    if (!sized) return {};
    // Lines break at '\n' only, as labels are rendered: the block is as wide as its widest line
    // and one line skip taller per further line.
    const std::vector<std::string_view> lines = split_lines(text);
    TextSize out;
    for (std::string_view line : lines)
      out.width = std::max(out.width, static_cast<float>(line_width(*sized, line)));
    out.height = static_cast<float>(sized->height + static_cast<int>(lines.size() - 1) * sized->lineskip);
    return out;
  }

 private:
  FontFace face_for(std::string_view text, float font_size, bool bold) {
    const FontFace plain = bold ? FontFace::Bold : FontFace::Body;
    if (!wants_display_face(text, font_size)) return plain;
    // The display face measures the text only when it has every letter of it.
    SizedFace* display = font(FontFace::Display, 24);
    return display && has_every_letter(
                          text, [&](std::uint32_t cp) { return FT_Get_Char_Index(display->face, cp) != 0; })
               ? FontFace::Display
               : plain;
  }

  // The face at `pixel_size`, opened on first use; the display face falls back to the bold body
  // face when it cannot open; null (after one log line) when the body face cannot.
  SizedFace* font(FontFace face, int pixel_size) {
    const auto key = std::make_pair(face, pixel_size);
    if (auto it = open_.find(key); it != open_.end()) return it->second.get();
    const std::string path = fonts_.file(face);
    std::string why;
    std::shared_ptr<SizedFace> sized = open(path, pixel_size, why);
    if (!sized && face == FontFace::Display) {
      if (!error_logged_)
        default_logger().warning("cannot open the display font '" + path + "' (" + why +
                                 "); titles are measured in DejaVu Sans Bold. Install fonts-comfortaa.");
      error_logged_ = true;
      font(FontFace::Bold, pixel_size);
      sized = open_.at({FontFace::Bold, pixel_size});
    } else if (!sized && !error_logged_) {
      default_logger().error("cannot open the font '" + path + "' (" + why +
                             "); texts cannot be measured. Install fonts-dejavu-core.");
      error_logged_ = true;
    }
    return open_.emplace(key, std::move(sized)).first->second.get();
  }

  // Opened as the window's font library opens a font: its Unicode map, the shaper on the face
  // with the drawing's hinting, then the size at 72 dots an inch (a point a pixel).
  std::shared_ptr<SizedFace> open(const std::string& path, int pixel_size, std::string& why) {
    const std::vector<unsigned char>* data = files_.get(path);
    if (!data) {
      why = "cannot read it";
      return nullptr;
    }
    auto sized = std::make_shared<SizedFace>();
    if (FT_New_Memory_Face(library_, data->data(), static_cast<FT_Long>(data->size()), 0, &sized->face) !=
        0) {
      sized->face = nullptr;
      why = "not a font FreeType reads";
      return nullptr;
    }
    FT_Face face = sized->face;
    pick_character_map(face);
    sized->shaper = hb_ft_font_create(face, nullptr);
    hb_ft_font_set_load_flags(sized->shaper, kLoadFlags);
    if (FT_IS_SCALABLE(face)) {
      if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixel_size) * 64, 0, 0) != 0) {
        why = "cannot set its size";
        return nullptr;
      }
      const FT_Fixed scale = face->size->metrics.y_scale;
      sized->height = ceil_pixels(static_cast<int>(FT_MulFix(face->ascender - face->descender, scale)));
      sized->lineskip = ceil_pixels(static_cast<int>(FT_MulFix(face->height, scale)));
    } else {
      if (face->num_fixed_sizes <= 0 ||
          FT_Select_Size(face, std::clamp(pixel_size, 0, face->num_fixed_sizes - 1)) != 0) {
        why = "cannot select its size";
        return nullptr;
      }
      sized->height = ceil_pixels(static_cast<int>(face->size->metrics.height));
      sized->lineskip = sized->height;
    }
    hb_ft_font_changed(sized->shaper);
    return sized;
  }

  // Where the glyph's picture lies: the box FreeType works out as it loads the glyph (or, where
  // it gives none, from the glyph's outline metrics), as the font library keeps it.
  const GlyphBox& glyph(SizedFace& sized, FT_UInt index) {
    auto [it, fresh] = sized.glyphs.try_emplace(index);
    GlyphBox& box = it->second;
    if (!fresh) return box;
    if (FT_Load_Glyph(sized.face, index, kLoadFlags) != 0) return box;
    const FT_GlyphSlot slot = sized.face->glyph;
    box = {slot->bitmap_left, static_cast<int>(slot->bitmap.width), true};
    if (slot->bitmap_left == 0 && slot->bitmap_top == 0 && slot->bitmap.rows == 0 &&
        slot->bitmap.width == 0) {
      const FT_Glyph_Metrics& m = slot->metrics;
      const int left = floor_pixels(static_cast<int>(m.horiBearingX));
      box.left = left;
      box.width = ceil_pixels(static_cast<int>(m.horiBearingX + m.width)) - left;
    }
    return box;
  }

  // The width of `text` shaped in `direction` and `script`, as the font library sizes a line: the
  // span of every glyph's picture at its pen position and of the pen's end.
  int shaped_width(SizedFace& sized, const std::string& text, hb_direction_t direction, hb_script_t script) {
    hb_buffer_reset(buffer_);
    hb_buffer_set_direction(buffer_, direction);
    hb_buffer_set_script(buffer_, script);
    hb_buffer_add_utf8(buffer_, text.c_str(), -1, 0, -1);
    hb_shape(sized.shaper, buffer_, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
    int x = 0, min_x = 0, max_x = 0;
    for (unsigned int g = 0; g < count; ++g) {
      const GlyphBox& box = glyph(sized, infos[g].codepoint);
      if (!box.loaded) return 0;
      const int left = floor_pixels(x + positions[g].x_offset) + box.left;
      x += positions[g].x_advance;
      min_x = std::min(min_x, left);
      max_x = std::max(max_x, left + box.width);
    }
    max_x = std::max(max_x, floor_pixels(x));
    return max_x - min_x;
  }

  int line_width(SizedFace& sized, std::string_view line) {
    if (line.empty()) return 0;
    if (!has_right_to_left(line))
      return shaped_width(sized, std::string(line), HB_DIRECTION_LTR, HB_SCRIPT_UNKNOWN);
    int width = 0;
    for (const TextRun& run : visual_runs(line)) {
      const std::string& s = run.script;
      const hb_script_t script =
          s.size() == 4 ? static_cast<hb_script_t>(HB_TAG(s[0], s[1], s[2], s[3])) : HB_SCRIPT_UNKNOWN;
      width += shaped_width(sized, run.text, run.right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR, script);
    }
    return width;
  }

  Fonts fonts_;
  FT_Library library_ = nullptr;
  hb_buffer_t* buffer_ = nullptr;
  bool error_logged_ = false;
  FontFiles files_;  // outlives open_, whose faces read it
  // Null where a face cannot open; the display face's entries share the bold face's where it
  // falls back to it.
  std::map<std::pair<FontFace, int>, std::shared_ptr<SizedFace>> open_;
};

}  // namespace

std::unique_ptr<TextMeasurer> make_ft_text_measurer(const Fonts& fonts) {
  auto measurer = std::make_unique<FtTextMeasurer>(fonts);
  if (!measurer->start()) return nullptr;  // it has said why
  return measurer;
}

std::unique_ptr<TextMeasurer> make_default_ft_text_measurer() { return make_ft_text_measurer(Fonts{}); }

}  // namespace skimlark::backend
