// Every text of the shipped scenes, in every language they show, drawn by the window's painter
// at the sizes a screen can give the canvas (a phone turned sideways to a desktop at three window
// pixels per canvas pixel): no glyph of it loses a pixel on the way from the font library to the
// window, and no text reaches past the canvas, where the window cuts it.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "engine/backend/font_set.h"
#include "engine/backend/painter.h"
#include "engine/backend/text_measure_ft.h"
#include "engine/backend/text_measure_ttf.h"
#include "engine/backend/text_runs.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "tests/app/game_play.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using skimlark::backend::Fonts;
using skimlark::backend::FontSet;
using skimlark::backend::Painter;

// Window pixels per canvas pixel: a 640 x 360 strip, a small and a large phone, a desktop.
constexpr float kScales[] = {0.3f, 0.375f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};

// A text as a label shows it: its font size, its object's vertical scale, bold or not, and where
// it was met (for messages).
struct Sample {
  std::string text;
  float font_size = 0, scale_y = 1;
  bool bold = false;
  std::string where;
  bool shown = false;
  float cx = 0, cy = 0;  // the label's centre on the canvas
  float canvas_width = 0, canvas_height = 0;
  auto key() const { return std::tie(text, font_size, scale_y, bold); }
};

// The texts of every label of the scene (shown or not), at its centre on the canvas.
void collect(const skimlark::Scene& scene, const std::string& where, std::vector<Sample>& out) {
  const skimlark::Layout layout = skimlark::Layout::of(scene);
  for (const skimlark::Object* object : scene.objects()) {
    if (object->is_template()) continue;
    float cx, cy;
    layout.ui_to_canvas(object->world_position(), cx, cy);
    const float sy = std::fabs(skimlark::world_scale(*object).y);
    auto add = [&](const std::string& text, float font_size, bool bold, bool shown) {
      if (!text.empty())
        out.push_back({text, font_size, sy, bold, where + " " + object->path(),
                       shown && object->active_in_hierarchy(), cx, cy, layout.canvas_width,
                       layout.canvas_height});
    };
    if (const auto* label = object->get_component<skimlark::Label>())
      add(label->text, label->font_size, false, label->enabled());
    if (const auto* rich = object->get_component<skimlark::RichLabel>())
      add(rich->text, rich->font_size, rich->font.name == "Bold", rich->enabled());
  }
}

// The game in its six languages, after a round has ended (the summary written), every screen
// shown; the localization demo in each locale it offers.
std::vector<Sample> shipped_texts() {
  std::vector<Sample> all;
  for (const char* lang : {"English", "Spanish", "French", "Portuguese", "German", "Italian"}) {
    app_test::GamePlay play("2026-01-05T10:00:00", {}, app::AdsMode::Ready, lang);
    play.line("frames 2");
    play.line("call Gameover");
    play.line("wait 1");
    for (const char* screen : app_test::kGameScreens) play.line(std::string("activate ") + screen);
    play.line("frames 1");
    collect(play.scene(), lang, all);
  }
  test_support::TempDir dir;
  app::Options options;
  options.headless = true;
  options.data_dir = (dir / "data").string();
  options.scene = (fs::path(SKIMLARK_SOURCE_DIR) / "assets/scenes/localization_demo.json").string();
  options.now = skimlark::LocalDateTime::parse("2026-01-05T10:00:00");
  std::string error;
  std::unique_ptr<app::Session> demo = app::Session::start(options, true, error);
  EXPECT_TRUE(demo) << error;
  if (!demo) return all;
  std::ostringstream ignored;
  demo->runner()->run_line("frames 2", ignored);
  for (const char* locale : {"en", "fr", "de", "es", "es-MX", "ar", "he", "en-XA", "ar-XB"}) {
    EXPECT_EQ(demo->runner()->run_line(std::string("locale ") + locale, ignored), "");
    demo->runner()->run_line("frames 1", ignored);
    collect(demo->scene(), std::string("demo ") + locale, all);
  }
  return all;
}

struct Box {
  int left, top, right, bottom;  // right and bottom exclusive
  int w() const { return std::max(0, right - left); }
  int h() const { return std::max(0, bottom - top); }
  std::string text() const { return std::to_string(w()) + " x " + std::to_string(h()); }
};

// Each pixel's alpha (for a text drawn white on black: its brightness), row by row.
struct Ink {
  int w = 0, h = 0;
  std::vector<int> alpha;
  long total = 0;
  long inked = 0;  // pixels with any ink
  // The box of the pixels inked more than `faint`.
  Box bounds(int faint = 0) const {
    Box b{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (alpha[static_cast<std::size_t>(y * w + x)] > faint)
          b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
    return b;
  }
};

// The alpha (or, for a window, the brightness) of the top-left `w` x `h` pixels of `s` (all of
// it when 0).
Ink surface_alpha(SDL_Surface* s, bool brightness, int w = 0, int h = 0) {
  Ink ink{w ? w : s->w, h ? h : s->h, {}, 0, 0};
  SDL_LockSurface(s);
  for (int y = 0; y < ink.h; ++y)
    for (int x = 0; x < ink.w; ++x) {
      const Uint32 pixel = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
      Uint8 r, g, b, a;
      SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
      const int v = brightness ? r : a;
      ink.alpha.push_back(v);
      ink.total += v;
      ink.inked += v > 0;
    }
  SDL_UnlockSurface(s);
  return ink;
}

// `text` as the font library draws it with room to spare: every line between no-break spaces, so
// that nothing of a glyph can reach the edge of the picture.
Ink padded(TTF_Font* font, const std::string& text) {
  std::string roomy;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    roomy += "\u00a0" + text.substr(start, end == std::string::npos ? end : end - start) + "\u00a0";
    if (end == std::string::npos) break;
    roomy += "\n";
    start = end + 1;
  }
  SDL_Surface* s = FontSet::render(font, roomy);
  if (!s) return {};
  Ink ink = surface_alpha(s, false);
  SDL_FreeSurface(s);
  return ink;
}

// A window the painter draws in (a software renderer on a surface the test reads), grown to the
// largest picture so far; each text is drawn into its top-left corner.
struct Window {
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Painter> painter;
  bool fit(int w, int h, bool one_call) {
    if (target && target->w >= w && target->h >= h) return true;
    close();
    target =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 256), std::max(h, 256), 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (renderer) painter = std::make_unique<Painter>(renderer, Fonts{}, one_call);
    return painter != nullptr;
  }
  void close() {
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
    target = nullptr;
    renderer = nullptr;
  }
  ~Window() { close(); }
};

class ShippedTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(Fonts{}.body_dir + "/DejaVuSans.ttf")) GTEST_SKIP() << "fonts-dejavu-core is missing";
    ASSERT_EQ(TTF_Init(), 0);
    skimlark::register_engine_components();
  }
  void TearDown() override { TTF_Quit(); }
};

TEST_F(ShippedTexts, NoGlyphIsCutAtAnyScale) {
  std::vector<Sample> samples = shipped_texts();
  ASSERT_GT(samples.size(), 100u);
  // Each text once per size and face.
  std::map<decltype(samples[0].key()), const Sample*> unique;
  for (const Sample& s : samples) unique.emplace(s.key(), &s);

  FontSet fonts{Fonts{}};
  Window windows[2];  // the painter's two ways of drawing a frame
  std::map<std::pair<decltype(samples[0].key()), float>, std::pair<float, float>> sizes;  // in canvas pixels
  std::ostringstream faults;
  int bad = 0, checked = 0;
  auto fault = [&](const std::string& line) {
    if (++bad <= 2000) faults << "\n  " << line;
  };
  for (const float scale : kScales) {
    for (const auto& [key, found] : unique) {
      const Sample* sample = found;  // a plain name, which lambdas may take
      const FontSet::Face face = fonts.face_for(sample->text, sample->font_size, sample->bold);
      auto picture_at = [&](float painter_scale) {
        TTF_Font* font = fonts.font(
            face, skimlark::backend::text_pixel_size(sample->font_size * sample->scale_y, painter_scale));
        SDL_Surface* surface = font ? FontSet::render(font, sample->text) : nullptr;
        EXPECT_TRUE(surface) << sample->text;
        Ink ink = surface ? surface_alpha(surface, false) : Ink{};
        if (surface) SDL_FreeSurface(surface);
        return std::pair{font, ink};
      };
      // The label alone, white on black (its shadow vanishes), in a canvas with room around it,
      // drawn at the size the painter picks from its own window pixels per canvas pixel.
      const Ink nominal = picture_at(scale).second;
      const int vw = nominal.w + 40, vh = nominal.h + 40;
      skimlark::Layout layout;
      layout.canvas_width = static_cast<float>(vw) / scale;
      layout.canvas_height = static_cast<float>(vh) / scale;
      const float painter_scale = static_cast<float>(vw) / layout.canvas_width;
      const auto [font, picture] = picture_at(painter_scale);
      if (!font || picture.w == 0) continue;
      sizes[{key, scale}] = {static_cast<float>(picture.w) / painter_scale,
                             static_cast<float>(picture.h) / painter_scale};
      const Ink roomy = padded(font, sample->text);
      std::ostringstream what_stream;
      what_stream << "'" << sample->text << "' (" << sample->where << ") at " << scale;
      const std::string what = what_stream.str();

      // The font library's picture holds every glyph whole: it has the ink of the same text drawn
      // with room around it.
      const Box pb = picture.bounds(), rb = roomy.bounds();
      ++checked;
      if (std::abs(pb.h() - rb.h()) > 0 || std::abs(pb.w() - rb.w()) > 1 ||
          std::abs(picture.total - roomy.total) > roomy.total / 50 + 255)
        fault(what + ": the font library's picture has ink " + pb.text() + ", " +
              std::to_string(picture.total) + ", drawn with room " + rb.text() + ", " +
              std::to_string(roomy.total));

      // And the window shows that picture whole, on either path of the painter.
      skimlark::Scene scene;
      skimlark::Object& camera = scene.create_object("Camera");
      static_cast<skimlark::Camera&>(camera.attach(std::make_unique<skimlark::Camera>())).background = {0, 0,
                                                                                                        0, 1};
      skimlark::Object& object = scene.create_object("Text");
      object.transform().local_scale = {1, sample->scale_y, 1};
      if (sample->bold) {
        auto& rich =
            static_cast<skimlark::RichLabel&>(object.attach(std::make_unique<skimlark::RichLabel>()));
        rich.text = sample->text;
        rich.font_size = sample->font_size;
        rich.font.name = "Bold";
        rich.color = {1, 1, 1, 1};
      } else {
        auto& label = static_cast<skimlark::Label&>(object.attach(std::make_unique<skimlark::Label>()));
        label.text = sample->text;
        label.font_size = sample->font_size;
        label.color = {1, 1, 1, 1};
      }
      for (const bool one_call : {false, true}) {
        Window& window = windows[one_call];
        ASSERT_TRUE(window.fit(vw, vh, one_call)) << SDL_GetError();
        window.painter->draw(scene, layout, {0, 0, static_cast<float>(vw), static_cast<float>(vh)}, nullptr,
                             true);
        const Ink shown = surface_alpha(window.target, true, vw, vh);
        // Blending may round a pixel down by a step, so the faintest ink may go, but nothing more.
        const Box sb = shown.bounds(), fb = picture.bounds(1);
        ++checked;
        if (sb.w() < fb.w() || sb.h() < fb.h() || sb.w() > pb.w() || sb.h() > pb.h() ||
            std::abs(shown.total - picture.total) > picture.inked + 255)
          fault(what + (one_call ? " in one call" : "") + ": the window shows ink " + sb.text() + ", " +
                std::to_string(shown.total) + " of the picture's " + fb.text() + ", " +
                std::to_string(picture.total));
      }
    }
  }
  EXPECT_EQ(bad, 0) << bad << " of " << checked << " pictures lost ink:" << faults.str();

  // A shown text stays inside the canvas at every scale, though its glyphs' hinting makes it a
  // little wider or narrower beside the canvas than at one window pixel per canvas pixel.
  std::ostringstream outside;
  int out = 0, shown = 0;
  for (const float scale : kScales)
    for (const Sample& s : samples) {
      const auto size = sizes.find({s.key(), scale});
      if (!s.shown || size == sizes.end()) continue;
      ++shown;
      const auto [w, h] = size->second;
      const float past = std::max({w * 0.5f - s.cx, s.cx + w * 0.5f - s.canvas_width, h * 0.5f - s.cy,
                                   s.cy + h * 0.5f - s.canvas_height});
      if (past * scale > 1.0f && ++out <= 20)
        outside << "\n  '" << s.text << "' (" << s.where << ") at " << scale << ": " << past
                << " px past the canvas";
    }
  EXPECT_GT(shown, 1000);
  EXPECT_EQ(out, 0) << out << " texts reach past the canvas:" << outside.str();
}

// The text library measures without the window's font library, on the libraries that library
// lays text out with: every text, at every size the window draws it, measures as the font
// library measures it, to the pixel.
TEST_F(ShippedTexts, MeasureAsTheWindowsFontLibraryAtEverySize) {
  std::vector<Sample> samples = shipped_texts();
  std::map<decltype(samples[0].key()), const Sample*> unique;
  for (const Sample& s : samples) unique.emplace(s.key(), &s);
  std::unique_ptr<skimlark::TextMeasurer> window = skimlark::backend::make_default_ttf_text_measurer();
  std::unique_ptr<skimlark::TextMeasurer> own = skimlark::backend::make_default_ft_text_measurer();
  ASSERT_TRUE(window && own);
  std::ostringstream faults;
  int bad = 0, measured = 0;
  for (const float scale : kScales)
    for (const auto& [key, sample] : unique) {
      const char* font = sample->bold ? "Bold" : "";
      const float at = sample->scale_y * scale;
      const skimlark::TextSize expected = window->measure(sample->text, font, sample->font_size, at);
      const skimlark::TextSize got = own->measure(sample->text, font, sample->font_size, at);
      ++measured;
      if ((got.width != expected.width || got.height != expected.height) && ++bad <= 20)
        faults << "\n  '" << sample->text << "' " << sample->font_size << " px at " << at << ": " << got.width
               << " x " << got.height << ", where the font library measures " << expected.width << " x "
               << expected.height;
    }
  EXPECT_GT(measured, 3000);
  EXPECT_EQ(bad, 0) << bad << " of " << measured << " texts measure otherwise:" << faults.str();
}

}  // namespace
