// skimlark: plays the game in a window, or with --headless runs a scene driven by a script.

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "brambleworks/core/message_format.h"
#include "brambleworks/scene/file_translation_source.h"
#include "engine/files.h"
#include "engine/load_error.h"
#include "engine/runner.h"
#include "engine/runner_world.h"
#ifdef SKIMLARK_WINDOW
#include "app/window_module.h"
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <unicode/udata.h>

#include <fstream>
#include <iterator>
#endif

namespace {

constexpr int kUsageError = 2;

int fail(const std::string& message) {
  std::cerr << "skimlark: " << skimlark::escape_controls(message) << '\n';
  return kUsageError;
}

// Standard input read as it comes, up to the script cap: a read past it fails the stream, so
// that the line it cut is never run, and `over` tells why the script ended.
class CappedInput : public std::streambuf {
 public:
  bool over() const { return over_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (over_) return traits_type::eof();
    ssize_t n;
    do n = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return traits_type::eof();
    read_ += static_cast<std::size_t>(n);
    if (read_ > skimlark::kScriptCap) {
      over_ = true;
      // The stream catches this and fails: its reader stops where it is.
      throw std::length_error("the script is larger than the limit");
    }
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  char buffer_[1 << 16];
  std::size_t read_ = 0;
  bool over_ = false;
};

// The script of a run: its file, or standard input for "-" (and, headless, when none is given).
struct Script {
  std::string name;
  std::istringstream file;
  std::unique_ptr<CappedInput> input;
  std::unique_ptr<std::istream> input_stream;
  std::istream* stream = nullptr;
  std::string error;
};

void open_script(const app::Options& options, Script& script) {
  if (options.script.empty() || options.script == "-") {
    script.name = "<stdin>";
    script.input = std::make_unique<CappedInput>();
    script.input_stream = std::make_unique<std::istream>(script.input.get());
    script.stream = script.input_stream.get();
    return;
  }
  script.name = options.script;
  std::string text;
  if (skimlark::FileError error = skimlark::read_whole_file(options.script, skimlark::kScriptCap, text)) {
    script.error = "cannot read script '" + options.script + "': " + error.reason;
    return;
  }
  script.file.str(std::move(text));
  script.stream = &script.file;
}

int run_script(skimlark::Runner& runner, Script& script) {
  const skimlark::ScriptError error = runner.run_script(*script.stream, std::cout);
  if (error.line == 0 && script.input && script.input->over())
    return fail("cannot read script '" + script.name + "': larger than the limit of " +
                std::to_string(skimlark::kScriptCap) + " bytes");
  if (error.line == 0) return 0;
  std::cerr << skimlark::escape_controls(script.name + ':' + std::to_string(error.line) + ": " + error.reason)
            << '\n';
  return kUsageError;
}

int run_headless(const app::Options& options) {
  Script script;
  open_script(options, script);
  if (!script.error.empty()) return fail(script.error);
  std::string error;
  std::unique_ptr<app::Session> session = app::Session::start(options, true, error);
  if (!session) return fail(error);
  return run_script(*session->runner(), script);
}

int run_windowed(const app::Options& options) {
#ifndef SKIMLARK_WINDOW
  (void)options;
  return fail(
      "this build has no window (SDL2, SDL2_ttf, SDL2_mixer or SDL2_image were missing); run with "
      "--headless");
#else
  std::string error;
  const app::WindowModule* module = app::load_window_module(error);
  if (!module) return fail(error);
  // Before anything is loaded, so that a machine without a display gets one line and nothing else.
  if (std::string why = module->no_display_reason(); !why.empty()) {
    std::cerr << "skimlark: " << why << '\n';
    return skimlark::backend::kNoDisplay;
  }
  const bool scripted = !options.script.empty();
  Script script;
  if (scripted) open_script(options, script);
  if (!script.error.empty()) return fail(script.error);
  std::unique_ptr<app::Session> session = app::Session::start(options, scripted, error);
  if (!session) return fail(error);
  skimlark::backend::WindowOptions window;
  window.screenshot = options.screenshot;
  window.frames = options.frames;
  // A script's pictures must look the same on every machine.
  window.software = scripted;
  return scripted ? module->run_window_script(
                        *session, window,
                        [&script](skimlark::Runner& runner) { return run_script(runner, script); })
                  : module->run_window(session->scene(), window);
#endif
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__EMSCRIPTEN__) && defined(SKIMLARK_WINDOW)
  // The page's ICU data is a packed file, handed to ICU before anything asks it (kept to the end
  // of the process, as ICU reads it in place).
  {
    std::ifstream file("/share/icu/icudt.dat", std::ios::binary);
    static std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    UErrorCode status = U_ZERO_ERROR;
    if (!data.empty()) udata_setCommonData(data.data(), &status);
    if (data.empty() || U_FAILURE(status)) std::cerr << "skimlark: ICU's data is missing from the page\n";
  }
  // ICU in a page sees neither the browser's time zone nor its language: the page passes them.
  Brambleworks::Localization::MessageFormatter::SetTimeZone(emscripten_run_script_string(
      "(typeof Intl === 'object' && Intl.DateTimeFormat().resolvedOptions().timeZone) || 'UTC'"));
  Brambleworks::Localization::MessageFormatter::SetDefaultLocale(
      emscripten_run_script_string("(typeof navigator === 'object' && navigator.language) || 'en-US'"));
#endif
  app::ParsedOptions parsed = app::parse_options(argc, argv);
  if (!parsed.error.empty()) return fail(parsed.error);
  const app::Options& options = parsed.options;
  if (options.help) {
    std::cout << app::usage();
    return 0;
  }
  if (options.version) {
    std::cout << app::version_line();
    return 0;
  }
#ifdef SKIMLARK_WINDOW
  // check-layout measures with the window's fonts; the text library (the font library and what
  // it needs, not the whole window's) loads, and the font library starts, only when it does.
  skimlark::set_text_measurer_factory([]() -> std::unique_ptr<skimlark::TextMeasurer> {
    std::string error;
    const app::TextModule* module = app::load_text_module(error);
    if (!module) {
      std::cerr << "skimlark: " << error << '\n';
      return nullptr;
    }
    return module->make_text_measurer();
  });
#endif
  // Translators see their edits of translation files while the game runs in the window.
  Brambleworks::Localization::Source::FileTranslationSource::watch_files = !options.headless;
  try {
    return options.headless ? run_headless(options) : run_windowed(options);
  } catch (const skimlark::LoadError& e) {
    std::cerr << e.what() << '\n';
    return kUsageError;
  } catch (const std::exception& e) {
    std::cerr << "skimlark: internal error: " << e.what() << '\n';
    return 1;
  }
}
