#include "engine/backend/window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/backend/audio.h"
#include "engine/backend/frame_clock.h"
#include "engine/canvas.h"
#include "engine/backend/painter.h"
#include "engine/backend/png.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace engine::backend {

namespace {

constexpr double kStep = FrameClock::kStep;

Key key_of(SDL_Keycode code) {
  switch (code) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
      return Key::Enter;
    default:
      return Key::Other;
  }
}

struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool ttf = false;
  ~SdlSession() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (ttf) TTF_Quit();
    SDL_Quit();
  }
};

int no_display(const char* what) {
  std::fprintf(stderr,
               "skimlark: no display to open a window on (%s: %s); run with --headless to play without one\n",
               what, SDL_GetError());
  return kNoDisplay;
}

std::string save_screenshot(SDL_Renderer* renderer, const std::filesystem::path& file) {
  RgbaImage image;
  if (SDL_GetRendererOutputSize(renderer, &image.width, &image.height) != 0) return SDL_GetError();
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  SDL_Rect all{0, 0, image.width, image.height};
  if (SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4) != 0)
    return SDL_GetError();
  return write_png(file, image);
}

}  // namespace

std::string no_display_reason() {
  // Probing for a display without one only prints the probes' complaints: look first.
  if (SDL_getenv("SDL_VIDEODRIVER") || SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY")) return {};
  return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); run with --headless "
         "to "
         "play without one";
}

int run_window(Scene& scene, const WindowOptions& options) {
  // A screenshot must look the same on every machine: draw it with the software renderer.
  if (!options.screenshot.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // a finger arrives as the mouse: touch 0
  if (std::string why = no_display_reason(); !why.empty()) {
    std::fprintf(stderr, "skimlark: %s\n", why.c_str());
    return kNoDisplay;
  }
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  SdlSession sdl;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return no_display("video");
  // With no display SDL falls back to drawing off screen, where nobody could see or play: that
  // is only wanted when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strcmp(asked, driver) == 0)) {
    SDL_SetError("only the %s video driver is available", driver);
    return no_display("video");
  }

  Layout layout = Layout::of(scene);
  // The canvas at its own size when the screen has room, else scaled down to fit.
  int width = static_cast<int>(layout.canvas_width), height = static_cast<int>(layout.canvas_height);
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    PixelRect fit = letterbox(layout.canvas_width, layout.canvas_height, usable.w * 0.9f, usable.h * 0.9f);
    if (fit.w < width) {
      width = static_cast<int>(fit.w);
      height = static_cast<int>(fit.h);
    }
  }
  sdl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, SDL_WINDOW_RESIZABLE);
  if (!sdl.window) return no_display("window");
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl.renderer) return no_display("renderer");
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl.renderer, &info);
  const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  sdl.ttf = TTF_Init() == 0;

  auto audio = std::make_unique<Audio>();
  auto painter = std::make_unique<Painter>(sdl.renderer, options.font_dir);
  Input& input = scene.input();

  const bool fixed_frames = options.frames > 0;
  const Uint64 ticks_per_second = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  FrameClock clock;
  Pointer pointer(scene);
  PixelRect view{};
  int result = 0;

  for (int frame = 1; options.frames <= 0 || frame <= options.frames; ++frame) {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &out_w, &out_h);
    view = letterbox(layout.canvas_width, layout.canvas_height, static_cast<float>(out_w),
                     static_cast<float>(out_h));
    const float scale = view.w / layout.canvas_width;
    auto to_canvas = [&](int x, int y, float& px, float& py) {
      px = (static_cast<float>(x) - view.x) / scale;
      py = (static_cast<float>(y) - view.y) / scale;
    };

    SDL_Event event;
    bool quit = false;
    while (SDL_PollEvent(&event)) {
      float px = 0, py = 0;
      switch (event.type) {
        case SDL_QUIT:
          quit = true;
          break;
        case SDL_KEYDOWN:
          if (event.key.keysym.sym == SDLK_ESCAPE) quit = true;  // as the window's close button
          if (!event.key.repeat) input.key_down(key_of(event.key.keysym.sym));
          break;
        case SDL_KEYUP:
          input.key_up(key_of(event.key.keysym.sym));
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (event.button.button != SDL_BUTTON_LEFT) break;
          to_canvas(event.button.x, event.button.y, px, py);
          pointer.press(px, py);
          break;
        case SDL_MOUSEMOTION:
          to_canvas(event.motion.x, event.motion.y, px, py);
          pointer.drag(px, py);
          break;
        case SDL_MOUSEBUTTONUP:
          if (event.button.button != SDL_BUTTON_LEFT) break;
          to_canvas(event.button.x, event.button.y, px, py);
          pointer.drag(px, py);
          pointer.release();
          break;
        default:
          break;
      }
    }
    if (quit) break;

    Uint64 now = SDL_GetPerformanceCounter();
    if (fixed_frames) {
      scene.step(static_cast<float>(kStep));
    } else {
      const int steps =
          clock.advance(static_cast<double>(now - last) / static_cast<double>(ticks_per_second));
      for (int i = 0; i < steps; ++i) scene.step(static_cast<float>(kStep));
    }
    last = now;
    audio->update(scene);

    layout = Layout::of(scene);
    painter->draw(scene, layout, view);
    if (fixed_frames && frame == options.frames && !options.screenshot.empty()) {
      std::string error = save_screenshot(sdl.renderer, options.screenshot);
      if (!error.empty()) {
        std::fprintf(stderr, "skimlark: cannot save the screenshot '%s': %s\n", options.screenshot.c_str(),
                     error.c_str());
        result = 1;
      }
    }
    SDL_RenderPresent(sdl.renderer);
    if (!vsync && !fixed_frames) {
      // No vsync to pace us: sleep out the rest of a step.
      double spent =
          static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(ticks_per_second);
      if (spent < kStep) SDL_Delay(static_cast<Uint32>((kStep - spent) * 1000.0));
    }
  }
  painter.reset();
  audio.reset();
  return result;
}

}  // namespace engine::backend
