#include "engine/backend/window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/backend/audio.h"
#include "engine/backend/frame_clock.h"
#include "engine/backend/painter.h"
#include "engine/backend/png.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/settings_store.h"

namespace skimlark::backend {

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

std::nullptr_t no_display(const char* what) {
  std::fprintf(stderr,
               "skimlark: no display to open a window on (%s: %s); run with --headless to play without one\n",
               what, SDL_GetError());
  return nullptr;
}

}  // namespace

// What SDL gives the window, released in the reverse order.
struct Window::Sdl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool ttf = false;
  bool vsync = false;
  std::unique_ptr<Audio> audio;
  std::unique_ptr<Painter> painter;
  FrameClock clock;
  double last = 0;  // seconds_now() at the last frame that let time pass
  ~Sdl() {
    painter.reset();
    audio.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (ttf) TTF_Quit();
    SDL_Quit();
  }
};

std::string no_display_reason() {
#ifdef __EMSCRIPTEN__
  return "";  // a page always has its canvas
#else
  // Probing for a display without one only prints the probes' complaints: look first.
  if (SDL_getenv("SDL_VIDEODRIVER") || SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY")) return {};
  return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); run with --headless "
         "to play without one";
#endif
}

Window::Window(Scene& scene, const WindowOptions& options)
    : scene_(scene), options_(options), sdl_(std::make_unique<Sdl>()), pointer_(scene) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::open(Scene& scene, const WindowOptions& options) {
  if (options.software) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // a finger arrives as the mouse: touch 0
  if (std::string why = no_display_reason(); !why.empty()) {
    std::fprintf(stderr, "skimlark: %s\n", why.c_str());
    return nullptr;
  }
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  std::unique_ptr<Window> w(new Window(scene, options));
  Sdl& sdl = *w->sdl_;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return no_display("video");
  // With no display SDL falls back to drawing off screen, where nobody could see or play: that
  // is only wanted when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strcmp(asked, driver) == 0)) {
    SDL_SetError("only the %s video driver is available", driver);
    return no_display("video");
  }

  w->layout_ = Layout::of(scene);
  const Layout& layout = w->layout_;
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
  // Drawn at the screen's own pixels where it has more than one per point (a phone's page, a
  // high-density desktop): sizes stay in points, the renderer's output is in pixels.
  sdl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!sdl.window) return no_display("window");
  SDL_SetWindowMinimumSize(sdl.window, static_cast<int>(layout.canvas_width / 3),
                           static_cast<int>(layout.canvas_height / 3));
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl.renderer) return no_display("renderer");
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl.renderer, &info);
  sdl.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  sdl.ttf = TTF_Init() == 0;
  sdl.audio = std::make_unique<Audio>();
  sdl.painter = std::make_unique<Painter>(sdl.renderer, options.fonts);
  sdl.last = w->seconds_now();
  w->update_view();
  return w;
}

void Window::set_minimised(bool minimised) {
  if (minimised == minimised_) return;
  minimised_ = minimised;
  // The sounds wait with the game.
  sdl_->audio->pause(minimised);
  // Back: the time it was away is no game time, even when it ran no frame meanwhile (a page in
  // a hidden tab gets none, and hears of both changes on its first frame back).
  if (!minimised) sdl_->last = seconds_now();
}

double Window::seconds_now() const {
  if (options_.clock) return options_.clock();
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

void Window::update_view() {
  int out_w = 0, out_h = 0, points_w = 0;
  SDL_GetRendererOutputSize(sdl_->renderer, &out_w, &out_h);
  SDL_GetWindowSize(sdl_->window, &points_w, nullptr);
  const PixelRect view = letterbox(layout_.canvas_width, layout_.canvas_height, static_cast<float>(out_w),
                                   static_cast<float>(out_h));
  if (view.x != view_.x || view.y != view_.y || view.w != view_.w || view.h != view_.h) redraw_ = true;
  view_ = view;
  pixels_per_point_ =
      points_w > 0 && out_w > 0 ? static_cast<float>(out_w) / static_cast<float>(points_w) : 1.0f;
}

void Window::handle_events() {
  update_view();
#ifdef __EMSCRIPTEN__
  // A phone held sideways: the page shows its turn-the-phone screen and the game waits under it,
  // as it does while the window is hidden.
  if (const bool turned = EM_ASM_INT({ return Module.skimlarkTurned ? 1 : 0; }) != 0; turned != turned_) {
    turned_ = turned;
    set_minimised(hidden_ || turned_);
  }
#endif
  // Events are in points; the view is in pixels.
  const float scale = view_.w / layout_.canvas_width;
  auto to_canvas = [&](int x, int y, float& px, float& py) {
    px = (static_cast<float>(x) * pixels_per_point_ - view_.x) / scale;
    py = (static_cast<float>(y) * pixels_per_point_ - view_.y) / scale;
  };
  Input& input = scene_.input();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    float px = 0, py = 0;
    switch (event.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        redraw_ = true;  // uncovered, resized or back: the last picture may be gone
        // Minimised, the game clock stands still; it goes on where it was when the window is back.
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN) {
          hidden_ = true;
          set_minimised(true);
        } else if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
                   event.window.event == SDL_WINDOWEVENT_SHOWN ||
                   event.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
          hidden_ = false;
          set_minimised(turned_);
        }
        break;
      case SDL_KEYDOWN:
#ifndef __EMSCRIPTEN__
        if (event.key.keysym.sym == SDLK_ESCAPE) quit_ = true;  // as the window's close button
#endif
        if (!event.key.repeat) input.key_down(key_of(event.key.keysym.sym));
        break;
      case SDL_KEYUP:
        input.key_up(key_of(event.key.keysym.sym));
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        to_canvas(event.button.x, event.button.y, px, py);
        pointer_.press(px, py);
        break;
      case SDL_MOUSEMOTION:
        to_canvas(event.motion.x, event.motion.y, px, py);
        pointer_.drag(px, py);
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        to_canvas(event.button.x, event.button.y, px, py);
        pointer_.drag(px, py);
        pointer_.release();
        break;
      default:
        break;
    }
  }
}

void Window::push_pointer(PointerAction action, float x, float y) {
  // A release lifts the finger where it is.
  if (action == PointerAction::Release) {
    x = pointer_.x();
    y = pointer_.y();
  }
  const float scale = view_.w / layout_.canvas_width;
  const Sint32 wx = static_cast<Sint32>((view_.x + x * scale) / pixels_per_point_ + 0.5f);
  const Sint32 wy = static_cast<Sint32>((view_.y + y * scale) / pixels_per_point_ + 0.5f);
  SDL_Event event{};
  const Uint32 id = SDL_GetWindowID(sdl_->window);
  if (action == PointerAction::Drag) {
    event.type = SDL_MOUSEMOTION;
    event.motion =
        SDL_MouseMotionEvent{SDL_MOUSEMOTION, SDL_GetTicks(), id, 0, SDL_BUTTON_LMASK, wx, wy, 0, 0};
  } else {
    const Uint32 type = action == PointerAction::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.type = type;
    event.button.type = type;
    event.button.timestamp = SDL_GetTicks();
    event.button.windowID = id;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = action == PointerAction::Press ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = wx;
    event.button.y = wy;
  }
  SDL_PushEvent(&event);
  handle_events();
}

bool Window::draw(bool always) {
  layout_ = Layout::of(scene_);
  const bool drawn = sdl_->painter->draw(scene_, layout_, view_, pointer_.held(), always || redraw_);
  redraw_ = false;
  return drawn;
}

void Window::frame(bool fixed) {
  handle_events();
  if (quit_) return;
  if (minimised_ && !fixed) {
    // Nothing to show: wait for the window to come back without spending the processor (a
    // page's frames stop by themselves), and let none of this time reach the game.
#ifndef __EMSCRIPTEN__
    if (!options_.clock) SDL_WaitEventTimeout(nullptr, 100);
#endif
    sdl_->last = seconds_now();
    return;
  }
#ifdef __EMSCRIPTEN__
  // The page keeps the data directory in the browser's storage after each frame; when the
  // browser refuses it, the player is told as for a failed commit, until a later copy works.
  using Problem = SettingsStore::SaveProblem;
  const int stored = EM_ASM_INT({ return Module.skimlarkSaveProblem | 0; });
  scene_.settings().set_storage_problem(stored == 0   ? Problem::none
                                        : stored == 1 ? Problem::disk_full
                                                      : Problem::other);
#endif
  const double now = seconds_now();
  if (fixed) {
    scene_.step(static_cast<float>(kStep));
  } else {
    const int steps = sdl_->clock.advance(now - sdl_->last);
    for (int i = 0; i < steps; ++i) scene_.step(static_cast<float>(kStep));
  }
  sdl_->last = now;
  sdl_->audio->update(scene_);
  // A frame that looks as the last one is not shown again: the screen keeps it, and a still
  // screen costs next to nothing.
  const bool drawn = draw(false);
  if (drawn) SDL_RenderPresent(sdl_->renderer);
#ifndef __EMSCRIPTEN__
  // In a page the browser paces the frames.
  if ((!sdl_->vsync || !drawn) && !fixed && !options_.clock) {
    // No vsync to pace us, or nothing shown: sleep out the rest of a step.
    double spent = seconds_now() - now;
    if (spent < kStep) SDL_Delay(static_cast<Uint32>((kStep - spent) * 1000.0));
  }
#endif
}

std::string Window::screenshot(const std::filesystem::path& file) {
  draw(true);
  RgbaImage image;
  SDL_Renderer* renderer = sdl_->renderer;
  std::string error;
  if (SDL_GetRendererOutputSize(renderer, &image.width, &image.height) != 0) {
    error = SDL_GetError();
  } else {
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    SDL_Rect all{0, 0, image.width, image.height};
    if (SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4) !=
        0)
      error = SDL_GetError();
    else
      error = write_png(file, image);
  }
  SDL_RenderPresent(renderer);
  return error;
}

int run_window(Scene& scene, const WindowOptions& options) {
  WindowOptions opened = options;
  // A screenshot must look the same on every machine.
  if (!options.screenshot.empty()) opened.software = true;
  std::unique_ptr<Window> window = Window::open(scene, opened);
  if (!window) return kNoDisplay;
  const bool fixed_frames = options.frames > 0;
#ifdef __EMSCRIPTEN__
  if (!fixed_frames) {
    // A page cannot loop: the browser calls each frame from its animation-frame callback, and
    // this call never returns. Its stack is gone by the first frame and no destructor runs, so
    // the window is let go of and lives as long as the page (as does the session's scene).
    emscripten_set_main_loop_arg([](void* w) { static_cast<Window*>(w)->frame(false); }, window.release(), 0,
                                 true);
  }
#endif
  for (int frame = 1; !fixed_frames || frame <= options.frames; ++frame) {
    window->frame(fixed_frames);
    if (window->quit_requested()) break;
  }
  if (fixed_frames && !options.screenshot.empty() && !window->quit_requested()) {
    const std::string error = window->screenshot(options.screenshot);
    if (!error.empty()) {
      std::fprintf(stderr, "skimlark: cannot save the screenshot '%s': %s\n", options.screenshot.c_str(),
                   error.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace skimlark::backend
