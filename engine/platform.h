#pragma once

// What the engine tells about the device: language, culture, local time, threads, random
// numbers, links and text assets. A run's session owns one; tests set its fields.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace skimlark {

/// A local calendar date and time, to the second.
struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

  /// "YYYY-MM-DDTHH:MM:SS".
  std::string to_string() const;
  /// Reads "YYYY-MM-DDTHH:MM:SS" (a valid calendar date and time); nullopt otherwise.
  static std::optional<LocalDateTime> parse(std::string_view text);
  /// Seconds since 1970-01-01T00:00:00 of the same calendar (no time zone involved).
  std::int64_t to_seconds() const;
  static LocalDateTime from_seconds(std::int64_t seconds);
  LocalDateTime plus_seconds(std::int64_t seconds) const { return from_seconds(to_seconds() + seconds); }
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

/// Measures elapsed real time.
class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  void restart() { start_ = std::chrono::steady_clock::now(); }
  /// Whole milliseconds since construction or restart.
  std::int64_t elapsed_ms() const;

 private:
  std::chrono::steady_clock::time_point start_;
};

/// The calling thread's id: 1 for the main thread (the first thread that asked, normally the
/// one that ran main), 2, 3, ... for others in the order they first ask.
int thread_id();

/// The device as one run sees it. The program's session owns the run's platform and hands it
/// to its scene (Scene::platform), where components ask it.
class Platform {
 public:
  /// The defaults below: language "Unknown", culture "en-US", the real local clock, links
  /// recorded, the random source at its default seed.
  Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  /// The engine's default platform, which a scene uses until it is given another: for scenes
  /// that tests and tools build without a session.
  static Platform& instance();

  /// The device's language as an English name ("English", "Portuguese", "Japanese"), or
  /// "Unknown". From --lang, else the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
  std::string system_language = "Unknown";
  /// The current culture as a tag ("en-US", "pt-BR"); from --culture or the environment.
  std::string current_culture = "en-US";
  /// True while the program runs as the editor (edit mode, not playing).
  bool edit_mode = false;
  /// True when links are recorded instead of handed to the desktop (headless runs, tests).
  bool record_links = true;
  /// The file the desktop's opener writes what it says to (appended), rather than the terminal;
  /// empty: its output is dropped.
  std::filesystem::path opener_log;

  /// The local time now; replace for tests (`--now` sets the start, which then moves with real
  /// time in the window and with game time in the headless runner).
  std::function<LocalDateTime()> local_now;

  /// Reads language and culture from the environment variables.
  void read_environment();
  /// Seeds the random source.
  void seed(std::uint64_t seed) { random_.seed(seed); }
  /// A uniform integer from `low` to `high`, both included (low <= high).
  int random_range(int low, int high);

  /// Opens a link: recorded when `record_links`, else handed to xdg-open as one argument (no
  /// shell), its output going to `opener_log`. Only the schemes market, http and https are opened; others log
  /// a warning.
  void open_link(std::string_view url);
  /// Links opened (or recorded) so far, in order.
  const std::vector<std::string>& opened_links() const { return links_; }

  /// English language name for an ISO 639-1/2 code ("pt" -> "Portuguese"); "Unknown" if unknown.
  static std::string language_name_for_code(std::string_view code);
  /// Restores the defaults above (tests).
  void reset();

 private:
  std::mt19937 random_;
  std::vector<std::string> links_;
};

/// Loads a text asset from `path` (relative paths from `base_dir`); throws LoadError when the file
/// cannot be read.
std::string load_text_file(const std::string& path, const std::string& base_dir = {});

}  // namespace skimlark
