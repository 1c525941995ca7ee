#include "engine/backend/painter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/scene.h"
#include "engine/widgets.h"

namespace {

using skimlark::backend::Painter;

// The signed distance of (px, py) from the outline of a rounded rectangle: negative inside.
float rounded_distance(float px, float py, float x, float y, float w, float h, float radius) {
  radius = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
  const float qx = std::fabs(px - (x + w * 0.5f)) - (w * 0.5f - radius);
  const float qy = std::fabs(py - (y + h * 0.5f)) - (h * 0.5f - radius);
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A software renderer drawing into a surface the test reads back.
class Canvas {
 public:
  Canvas(int w, int h)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {}
  ~Canvas() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  SDL_Renderer* renderer() const { return renderer_; }
  std::uint32_t pixel(int x, int y) const {
    return static_cast<const std::uint32_t*>(surface_->pixels)[y * surface_->pitch / 4 + x];
  }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

bool near(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 3)
      return false;
  return true;
}

// The button sizes of the shipped screens (canvas pixels): every one is drawn at the canvas's
// own size and at twice it, and inside its face and its gloss, each shaded only from top to
// bottom, every pixel of a row must match the rest of that row: a seam, a gap or an overlap of
// the pieces a shape is made of shows as a pixel that does not.
TEST(Painter, ButtonFaceAndGlossHaveNoSeamAtAnySizeTheScreensUse) {
  const std::pair<float, float> sizes[] = {{300, 90}, {210, 72}, {210, 64}, {440, 62}, {440, 58}, {460, 58},
                                           {220, 62}, {360, 68}, {300, 72}, {300, 62}, {400, 62}, {280, 76},
                                           {150, 56}, {240, 56}, {260, 64}, {120, 44}};
  skimlark::register_engine_components();
  for (const float scale : {1.0f, 2.0f}) {
    const int cw = static_cast<int>(540 * scale), ch = static_cast<int>(960 * scale);
    for (const auto& [w, h] : sizes) {
      skimlark::Scene scene;
      skimlark::Object& object = scene.create_object("Button");
      auto& image = static_cast<skimlark::Image&>(object.attach(std::make_unique<skimlark::Image>()));
      image.size = {w, h, 0};
      image.color = {0.22f, 0.55f, 0.95f, 1};
      static_cast<skimlark::Button&>(object.attach(std::make_unique<skimlark::Button>())).size = {w, h, 0};
      Canvas canvas(cw, ch);
      ASSERT_TRUE(canvas.renderer()) << SDL_GetError();
      {
        Painter painter(canvas.renderer(), {});
        painter.draw(scene, skimlark::Layout{}, {0, 0, static_cast<float>(cw), static_cast<float>(ch)});
      }
      // The button's face and gloss in window pixels, as the painter lays them out.
      const float x = (270 - w * 0.5f) * scale, y = (480 - h * 0.5f) * scale, fw = w * scale, fh = h * scale;
      const float radius = std::min(fh * 0.5f, 22.0f * scale);
      const float gx = x + 4 * scale, gy = y + 3 * scale, gw = fw - 8 * scale, gh = fh * 0.42f;
      const float gradius = radius * 0.8f;
      std::ostringstream faults;
      int bad = 0;
      for (int py = static_cast<int>(y); py < static_cast<int>(y + fh) + 1; ++py) {
        // The first pixel of each part of this row, and whether the rest match it.
        std::map<int, std::uint32_t> first;
        for (int px = static_cast<int>(x); px < static_cast<int>(x + fw) + 1; ++px) {
          const float fx = static_cast<float>(px) + 0.5f, fy = static_cast<float>(py) + 0.5f;
          const float face = rounded_distance(fx, fy, x, y, fw, fh, radius);
          const float gloss = rounded_distance(fx, fy, gx, gy, gw, gh, gradius);
          if (face > -1.5f || std::fabs(gloss) < 1.5f) continue;  // the soft edges
          const int part = gloss < 0 ? 1 : 0;
          const std::uint32_t p = canvas.pixel(px, py);
          auto [at, fresh] = first.try_emplace(part, p);
          if (!fresh && !near(at->second, p) && ++bad <= 5)
            faults << " (" << px << ", " << py << ") " << std::hex << p << " against " << at->second
                   << std::dec;
        }
      }
      EXPECT_EQ(bad, 0) << w << " x " << h << " at " << scale << "x:" << faults.str();
    }
  }
}

}  // namespace
