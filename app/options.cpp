/*
 * Turns the command line into an Options value, prints the help and version texts, and applies the
 * parsed choices to the platform. One table drives both parsing and help: parse_options finds an
 * argument's row and calls its `read` function, while usage lays out the same rows as text. Rules
 * that involve several options are checked after the last argument. Problems with arguments come
 * back as text in the result, and an empty error means success. The data folder and the platform
 * settings are worked out from the finished options in separate calls.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace app {

namespace {

// Accepts text only when all of it is a number that fits T. from_chars skips no spaces and takes
// no plus sign, and it stops at the first character it cannot use, so "60.5" read as a whole
// number leaves ".5" over and is refused.
template <class T>
bool parse_number(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// One row per option: its names, the value it takes (none for a switch), how the usage line and
// the option list show it, and how it is read. parse_options and usage() both read this table,
// so that an option is added, renamed or explained in one place.
struct OptionRow {
  std::string_view name;      // "--scene"
  std::string_view alias;     // a short name, or empty
  std::string_view value;     // the value's name in the option list ("PATH"); empty: a switch
  std::string_view synopsis;  // the option on the usage line; empty: left off it
  std::string_view help;      // the option list's text; "\n" starts a continuation line
  // Takes the option (with `value` when it has one) into `o`; returns why it cannot, or "".
  std::string (*read)(Options& o, const std::string& value);
};

// Shared by options that take any text except an empty one. It needs only that T can be assigned
// from a string, and an empty value leaves `out` as it was.
template <class T>
std::string read_text(T& out, const std::string& value, std::string_view empty_error) {
  if (value.empty()) return std::string(empty_error);
  out = value;
  return {};
}

// The order of the rows is the order shown in the help. --frames and --screenshot have no synopsis
// because usage() gives them a second usage line of their own. The lambdas capture nothing, which
// lets them become plain function pointers.
constexpr OptionRow kOptions[] = {
    {"--headless", "", "", "[--headless]", "run without a window, driven by the script",
     [](Options& o, const std::string&) {
       o.headless = true;
       return std::string();
     }},
    {"--scene", "", "PATH", "[--scene PATH]",
     "the scene file to run (default: the game scene, scenes/game.json of the\n"
     "game's data)",
     [](Options& o, const std::string& v) { return read_text(o.scene, v, "--scene needs a file path"); }},
    {"--assets", "", "DIR", "[--assets DIR]",
     "the game's data: scenes/ (default: $SKIMLARK_ASSETS, else ../share/skimlark\n"
     "from the program's folder, else the assets/ folder of the source tree the\n"
     "program was built in)",
     [](Options& o, const std::string& v) { return read_text(o.assets, v, "--assets needs a directory"); }},
    {"--data-dir", "", "DIR", "[--data-dir DIR]",
     "where the settings store and other saved data live\n"
     "(default: $XDG_DATA_HOME/skimlark, else ~/.local/share/skimlark)",
     [](Options& o, const std::string& v) {
       return read_text(o.data_dir, v, "--data-dir needs a directory");
     }},
    {"--seed", "", "N", "[--seed N]", "seed of the random numbers (a headless run without it uses 0)",
     [](Options& o, const std::string& v) {
       // Read into a local first, so that o.seed is set only by a valid number and a seed of 0
       // stays distinct from no seed. The upper limit needs no test of its own:
       // 18446744073709551615 is the largest 64-bit value, and anything above it fails to parse.
       std::uint64_t seed = 0;
       if (!parse_number(v, seed))
         return "--seed takes a whole number from 0 to 18446744073709551615, not '" + v + "'";
       o.seed = seed;
       return std::string();
     }},
    {"--lang", "", "LANGUAGE", "[--lang LANGUAGE]",
     "the system language, as an English name (Portuguese) or a code (pt);\n"
     "default: from LANGUAGE, LC_ALL, LC_MESSAGES or LANG",
     [](Options& o, const std::string& v) {
       return read_text(o.lang, v, "--lang needs a language, like Portuguese or pt");
     }},
    {"--culture", "", "TAG", "[--culture TAG]",
     "the current culture, like pt-BR; default: from the same variables",
     [](Options& o, const std::string& v) {
       return read_text(o.culture, v, "--culture needs a tag, like pt-BR");
     }},
    {"--now", "", "TIME", "[--now YYYY-MM-DDTHH:MM:SS]",
     "local time at the start, YYYY-MM-DDTHH:MM:SS; a headless run's clock then\n"
     "moves with game time only",
     [](Options& o, const std::string& v) {
       o.now = skimlark::LocalDateTime::parse(v);
       // The parse result is empty for text that is not such a time, which is what this tests.
       if (!o.now) return "--now takes a local time YYYY-MM-DDTHH:MM:SS, not '" + v + "'";
       return std::string();
     }},
    {"--fps", "", "N", "[--fps N]", "frames per second of the fixed frame step (default 60)",
     [](Options& o, const std::string& v) {
       // The parse comes first, so the limits are tested on the new value: 1 and 1000 pass, 0 and
       // 1001 do not.
       if (!parse_number(v, o.fps) || o.fps < 1 || o.fps > 1000)
         return "--fps takes a whole number of frames per second from 1 to 1000, not '" + v + "'";
       return std::string();
     }},
    {"--ads", "", "MODE", "[--ads ready|never]", "headless adverts: ready (placements are ready) or never",
     [](Options& o, const std::string& v) {
       if (v == "ready")
         o.ads = AdsMode::Ready;
       else if (v == "never")
         o.ads = AdsMode::Never;
       else
         return "--ads takes ready or never, not '" + v + "'";
       return std::string();
     }},
    {"--frames", "", "N", "", "the window runs N frames of 1/60 s, then closes",
     [](Options& o, const std::string& v) {
       // Refusing 0 lets parse_options read frames == 0 as "not given". The upper limit of 1000000
       // frames at 1/60 s is a little over four and a half hours.
       if (!parse_number(v, o.frames) || o.frames < 1 || o.frames > 1000000)
         return "--frames takes a whole number of frames from 1 to 1000000, not '" + v + "'";
       return std::string();
     }},
    {"--screenshot", "", "FILE", "", "the window saves its last frame (with --frames) as a PNG file",
     [](Options& o, const std::string& v) {
       // Wrapped in std::string because a lambda without a declared return type must return the
       // same type everywhere; a bare literal beside the std::string() below would not compile.
       if (v.empty()) return std::string("--screenshot needs a file path");
       o.screenshot = v;
       return std::string();
     }},
    {"--help", "-h", "", "", "print this text",
     [](Options& o, const std::string&) {
       o.help = true;
       return std::string();
     }},
    {"--version", "", "", "", "print the version",
     [](Options& o, const std::string&) {
       o.version = true;
       return std::string();
     }},
};

// Returns a row of the static table, or null for an unknown name. The test for an empty alias
// matters: without it an empty argument would match the first row that has no alias, --headless.
const OptionRow* find_option(std::string_view name) {
  for (const OptionRow& row : kOptions)
    if (row.name == name || (!row.alias.empty() && row.alias == name)) return &row;
  return nullptr;
}

}  // namespace

// Walks the arguments once and stops at the first error; options read before it stay set in the
// result. An option given twice keeps its last value, since each read assigns anew.
ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions result;
  Options& o = result.options;
  // A flag of its own, since an empty argument also counts as a script and o.script.empty() could
  // not tell that from none.
  bool have_script = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options take their value as the next argument or after "=".
    std::string name = arg;
    std::optional<std::string> inline_value;
    // Only arguments that start with "--" are split, so a script named a=b.txt stays whole. The
    // cut is at the first "=": "--scene=a=b.json" gives the value "a=b.json".
    if (arg.rfind("--", 0) == 0) {
      if (auto eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        inline_value = arg.substr(eq + 1);
      }
    }
    if (const OptionRow* row = find_option(name)) {
      std::string value;
      if (row->value.empty()) {
        // Tests whether "=" was there, not whether text follows it, so "--headless=" is refused as
        // well.
        if (inline_value) {
          result.error = name + " takes no value";
          return result;
        }
      } else if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        // Takes the next argument whatever it looks like, and steps past it so the loop does not
        // read it again: "--scene --headless" makes "--headless" the path.
        value = args[++i];
      } else {
        result.error = name + " needs a value";
        return result;
      }
      // The row checks and stores the value; an empty string back means it was taken.
      result.error = row->read(o, value);
      if (!result.error.empty()) return result;
    } else if (arg == "-" || arg.empty() || arg[0] != '-') {
      // Anything without a leading dash is the script, and so is a lone "-", which stands for
      // standard input.
      if (have_script) {
        result.error = "only one script may be given; '" + o.script + "' and '" + arg + "'";
        return result;
      }
      o.script = arg;
      have_script = true;
    } else {
      result.error = "unknown option '" + arg + "' (see --help)";
      return result;
    }
  }
  // Checked after the loop, so the order of the options does not matter. The first rule that
  // applies gives the message: "--headless --screenshot a.png" is told that screenshots are for
  // the window, not that --frames is missing.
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
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse_options(args);
}

std::string version_line() { return std::string("skimlark ") + SKIMLARK_VERSION + '\n'; }

// Builds the help text from kOptions and fixed passages. The script commands in the last passage
// are plain text, so a change to a command has to be made there by hand.
std::string usage() {
  // The usage line: the options that show on it, wrapped before the hundredth column.
  std::string out = "Usage: skimlark";
  std::size_t line_start = 0;
  auto add = [&](std::string_view word) {
    // Counts the current line, a space and the next word. At 90 characters a word of 9 still fits,
    // making 100, and one of 10 moves to a new line. The 15 spaces there match the width of
    // "Usage: skimlark", so the options line up.
    if (out.size() - line_start + 1 + word.size() > 100) {
      out += '\n';
      line_start = out.size();
      out.append(15, ' ');
    }
    out.append(" ").append(word);
  };
  for (const OptionRow& row : kOptions)
    if (!row.synopsis.empty()) add(row.synopsis);
  // Added by hand, since the script is a positional argument and has no row in the table.
  add("[SCRIPT|-]");
  out += "\n       skimlark [--scene PATH] ... [--frames N [--screenshot FILE.png]]\n\n";
  out += R"(Plays Skimlark in a window, or with --headless runs the scene with no window, driven by the
script (a file, or standard input for "-" or when none is given), printing each dump as one
JSON line on standard output. A SCRIPT without --headless runs in the window, its presses going
through the window's own events. In the window, Escape or the close button quits.

)";
  out += "Options:\n";
  // Each option's names and value in a column of 19, its help beside them.
  constexpr std::size_t kColumn = 19;
  for (const OptionRow& row : kOptions) {
    std::string names = "  ";
    if (!row.alias.empty()) names.append(row.alias).append(", ");
    names.append(row.name);
    if (!row.value.empty()) names.append(" ").append(row.value);
    // Pads to 21 characters, the indent of 2 and the column of 19: "  --scene PATH" has 14 and
    // gets 7 spaces. A longer name still gets one space, so it cannot run into its help.
    names.resize(std::max(names.size() + 1, kColumn + 2), ' ');
    out += names;
    std::string_view help = row.help;
    // Each pass writes one line of the help, indents the next to the same column and drops what
    // was written from the view. The text after the last newline is added below the loop.
    for (std::size_t nl; (nl = help.find('\n')) != std::string_view::npos; help.remove_prefix(nl + 1))
      out.append(help.substr(0, nl)).append("\n").append(kColumn + 2, ' ');
    out.append(help).append("\n");
  }
  out += R"(
Script lines, one command each, run in order between frames; "#" starts a comment:
  frames N                       run N frames (at most a day of them at --fps)
  wait SECONDS                   run as many frames as that much game time takes (at most 86400)
  settle [SECONDS]               run frames until no spawn is pending (at most 30 s of them), then
                                 SECONDS more (default 0.3, past a screen's fade)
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
  return out;
}

// Tries the option, then XDG_DATA_HOME, then HOME, and returns an empty path when none will do.
// The option is taken as given, even when relative. Variables are read through `env`, which may
// return null for one that is not set.
std::filesystem::path resolve_data_dir(const Options& options,
                                       const std::function<const char*(const char*)>& env) {
  if (!options.data_dir.empty()) return options.data_dir;
  // Relative values are ignored, as the XDG base directory rules ask.
  const char* xdg = env("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "skimlark";
  const char* home = env("HOME");
  // HOME must be absolute as well; /home/u gives /home/u/.local/share/skimlark.
  if (home && *home == '/') return std::filesystem::path(home) / ".local" / "share" / "skimlark";
  return {};
}

// Changes only what was given on the command line; the platform keeps its own values for the rest.
void apply_to_platform(const Options& options, skimlark::Platform& platform) {
  if (!options.lang.empty()) {
    // The option may hold a code or a name. "pt" is looked up as a code; text that is no known
    // code, such as "Portuguese", comes back as "Unknown" and is then used as typed.
    std::string from_code = skimlark::Platform::language_name_for_code(options.lang);
    platform.system_language = from_code != "Unknown" ? from_code : options.lang;
  }
  if (!options.culture.empty()) platform.current_culture = options.culture;
  // Tests whether a seed was given, not its value, so --seed 0 also takes effect.
  if (options.seed) platform.seed(*options.seed);
  if (options.now) {
    // The given time moves on with real time; the headless runner replaces this with game time.
    const skimlark::LocalDateTime start = *options.now;
    const skimlark::Stopwatch since_start;
    // Both values are captured by copy because the clock is read long after this function has
    // returned and its locals are gone.
    platform.local_now = [start, since_start] { return start.plus_seconds(since_start.elapsed_ms() / 1000); };
  }
}

}  // namespace app
