#include "app/options.h"

#include <charconv>
#include <cstdlib>

namespace app {

namespace {

template <class T>
bool parse_number(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions result;
  Options& o = result.options;
  bool have_script = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options take their value as the next argument or after "=".
    std::string name = arg;
    std::optional<std::string> inline_value;
    if (arg.rfind("--", 0) == 0) {
      if (auto eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        inline_value = arg.substr(eq + 1);
      }
    }
    auto value = [&](std::string& out) {
      if (inline_value) {
        out = *inline_value;
        return true;
      }
      if (i + 1 >= args.size()) {
        result.error = name + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto fail = [&](const std::string& why) {
      result.error = why;
      return result;
    };
    auto flag = [&] {
      if (inline_value) result.error = name + " takes no value";
      return !inline_value;
    };

    std::string v;
    if (name == "--help" || name == "-h") {
      if (!flag()) return result;
      o.help = true;
    } else if (name == "--version") {
      if (!flag()) return result;
      o.version = true;
    } else if (name == "--headless") {
      if (!flag()) return result;
      o.headless = true;
    } else if (name == "--scene") {
      if (!value(o.scene)) return result;
      if (o.scene.empty()) return fail("--scene needs a file path");
    } else if (name == "--data-dir") {
      if (!value(o.data_dir)) return result;
      if (o.data_dir.empty()) return fail("--data-dir needs a directory");
    } else if (name == "--assets") {
      if (!value(o.assets)) return result;
      if (o.assets.empty()) return fail("--assets needs a directory");
    } else if (name == "--seed") {
      if (!value(v)) return result;
      std::uint64_t seed = 0;
      if (!parse_number(v, seed))
        return fail("--seed takes a whole number from 0 to 18446744073709551615, not '" + v + "'");
      o.seed = seed;
    } else if (name == "--lang") {
      if (!value(o.lang)) return result;
      if (o.lang.empty()) return fail("--lang needs a language, like Portuguese or pt");
    } else if (name == "--culture") {
      if (!value(o.culture)) return result;
      if (o.culture.empty()) return fail("--culture needs a tag, like pt-BR");
    } else if (name == "--now") {
      if (!value(v)) return result;
      o.now = engine::LocalDateTime::parse(v);
      if (!o.now) return fail("--now takes a local time YYYY-MM-DDTHH:MM:SS, not '" + v + "'");
    } else if (name == "--fps") {
      if (!value(v)) return result;
      if (!parse_number(v, o.fps) || o.fps < 1 || o.fps > 1000)
        return fail("--fps takes a whole number of frames per second from 1 to 1000, not '" + v + "'");
    } else if (name == "--ads") {
      if (!value(v)) return result;
      if (v == "ready")
        o.ads = AdsMode::Ready;
      else if (v == "never")
        o.ads = AdsMode::Never;
      else
        return fail("--ads takes ready or never, not '" + v + "'");
    } else if (name == "--screenshot") {
      if (!value(v)) return result;
      if (v.empty()) return fail("--screenshot needs a file path");
      o.screenshot = v;
    } else if (name == "--frames") {
      if (!value(v)) return result;
      if (!parse_number(v, o.frames) || o.frames < 1 || o.frames > 1000000)
        return fail("--frames takes a whole number of frames from 1 to 1000000, not '" + v + "'");
    } else if (arg == "-" || arg.empty() || arg[0] != '-') {
      if (have_script) return fail("only one script may be given; '" + o.script + "' and '" + arg + "'");
      o.script = arg;
      have_script = true;
    } else {
      return fail("unknown option '" + arg + "' (see --help)");
    }
  }
  if (o.headless && (!o.screenshot.empty() || o.frames > 0))
    result.error = "--screenshot and --frames are for the window; a headless run takes a script";
  else if (!o.screenshot.empty() && o.frames == 0)
    result.error = "--screenshot needs --frames N: the frame to save";
  else if (!o.headless && !o.script.empty() && (!o.screenshot.empty() || o.frames > 0))
    result.error =
        "--screenshot and --frames are for a window run without a script; a script runs frames "
        "and takes screenshots with its own lines";
  return result;
}

ParsedOptions parse_options(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse_options(args);
}

std::string version_line() { return std::string("skimlark ") + SKIMLARK_VERSION + '\n'; }

std::string usage() {
  return R"(Usage: skimlark [--headless] [--scene PATH] [--assets DIR] [--data-dir DIR] [--seed N]
                [--lang LANGUAGE] [--culture TAG] [--now YYYY-MM-DDTHH:MM:SS] [--fps N]
                [--ads ready|never] [SCRIPT|-]
       skimlark [--scene PATH] ... [--frames N [--screenshot FILE.png]]

Plays Skimlark in a window, or with --headless runs the scene with no window, driven by the
script (a file, or standard input for "-" or when none is given), printing each dump as one
JSON line on standard output. A SCRIPT without --headless runs in the window, its presses going
through the window's own events. In the window, Escape or the close button quits.

Options:
  --headless         run without a window, driven by the script
  --scene PATH       the scene file to run (default: the game scene, scenes/game.json of the
                     game's data)
  --assets DIR       the game's data: scenes/ (default: $SKIMLARK_ASSETS, else ../share/skimlark
                     from the program's folder, else the assets/ folder of the source tree the
                     program was built in)
  --data-dir DIR     where the settings store and other saved data live
                     (default: $XDG_DATA_HOME/skimlark, else ~/.local/share/skimlark)
  --seed N           seed of the random numbers (a headless run without it uses 0)
  --lang LANGUAGE    the system language, as an English name (Portuguese) or a code (pt);
                     default: from LANGUAGE, LC_ALL, LC_MESSAGES or LANG
  --culture TAG      the current culture, like pt-BR; default: from the same variables
  --now TIME         local time at the start, YYYY-MM-DDTHH:MM:SS; a headless run's clock then
                     moves with game time only
  --fps N            frames per second of the fixed frame step (default 60)
  --ads MODE         headless adverts: ready (placements are ready) or never
  --frames N         the window runs N frames of 1/60 s, then closes
  --screenshot FILE  the window saves its last frame (with --frames) as a PNG file
  -h, --help         print this text
  --version          print the version

Script lines, one command each, run in order between frames; "#" starts a comment:
  frames N                       run N frames (at most a day of them at --fps)
  wait SECONDS                   run as many frames as that much game time takes (at most 86400)
  tap                            a touch begins in the next frame
  jump                           the "Jump" button goes down in the next frame
  press X Y                      a finger goes down at canvas pixel X, Y (origin top left): a
                                 touch begins and the button the finger is on is pressed
  press OBJECT                   the same at the centre of that object's on-screen rectangle
  drag X Y                       the finger moves to X, Y
  release                        the finger lifts
  click OBJECT                   call the handler of the button at that path by name, without a
                                 touch (nothing when it is hidden)
  call OBJECT.Component.METHOD   call a registered method of a component
  call METHOD                    call a registered method of the game controller
  activate OBJECT                show an object (OBJECT is its path, like Canvas/Start)
  deactivate OBJECT              hide an object
  locale NAME                    request a locale from the localization service (like fr)
  ad finished|skipped|failed     end the advert on show with that result
  screenshot FILE.png            in the window, save the picture as drawn (headless: an error)
  check-layout                   measure every shown text and button of this frame with its font:
                                 a text wider or taller than its button (or its image), a text or
                                 button off the canvas, and shown texts or buttons that overlap
                                 (other than a caption on its button or a child on its parent)
  dump                           print the state as one JSON line: time, fields (of the game
                                 controller), settings, objects (with label text, slider
                                 direction, animator state, on-screen rect), reminders, events,
                                 ads, links, log; before log also notice (the save notice shown)
                                 and layout (each problem check-layout found since the last dump:
                                 path, kind too-wide, too-tall, off-canvas or overlap, text,
                                 amount in pixels, rect, and the other object of an overlap)

A bad script line stops the run with its line number; a bad scene file or script exits with
code 2.
)";
}

std::filesystem::path resolve_data_dir(const Options& options,
                                       const std::function<const char*(const char*)>& env) {
  if (!options.data_dir.empty()) return options.data_dir;
  // Relative values are ignored, as the XDG base directory rules ask.
  const char* xdg = env("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "skimlark";
  const char* home = env("HOME");
  if (home && *home == '/') return std::filesystem::path(home) / ".local" / "share" / "skimlark";
  return {};
}

void apply_to_platform(const Options& options, engine::Platform& platform) {
  if (!options.lang.empty()) {
    std::string from_code = engine::Platform::language_name_for_code(options.lang);
    platform.system_language = from_code != "Unknown" ? from_code : options.lang;
  }
  if (!options.culture.empty()) platform.current_culture = options.culture;
  if (options.seed) platform.seed(*options.seed);
  if (options.now) {
    // The given time moves on with real time; the headless runner replaces this with game time.
    const engine::LocalDateTime start = *options.now;
    const engine::Stopwatch since_start;
    platform.local_now = [start, since_start] { return start.plus_seconds(since_start.elapsed_ms() / 1000); };
  }
}

}  // namespace app
