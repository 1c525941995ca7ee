#include "engine/platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/files.h"
#include "engine/internal/unicode.h"
#include "engine/load_error.h"
#include "engine/log.h"

extern char** environ;

namespace skimlark {

// ---- LocalDateTime ----

namespace {

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar (H. Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// Reads exactly `width` decimal digits at `text[pos]`.
bool read_digits(std::string_view text, std::size_t pos, std::size_t width, int& out) {
  out = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::string LocalDateTime::to_string() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return buffer;
}

std::optional<LocalDateTime> LocalDateTime::parse(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  LocalDateTime t;
  if (!read_digits(text, 0, 4, t.year) || !read_digits(text, 5, 2, t.month) ||
      !read_digits(text, 8, 2, t.day) || !read_digits(text, 11, 2, t.hour) ||
      !read_digits(text, 14, 2, t.minute) || !read_digits(text, 17, 2, t.second))
    return std::nullopt;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

std::int64_t LocalDateTime::to_seconds() const {
  std::int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

LocalDateTime LocalDateTime::from_seconds(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  LocalDateTime t;
  civil_from_days(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

// ---- Stopwatch and threads ----

std::int64_t Stopwatch::elapsed_ms() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
      .count();
}

int thread_id() {
  static std::atomic<int> next{1};
  thread_local const int id = next.fetch_add(1);
  return id;
}

namespace {
// Asks once during static initialisation, which runs on the thread that runs main, so that the
// main thread is 1 even when another thread logs first.
[[maybe_unused]] const int kMainThreadId = thread_id();
}  // namespace

// ---- Language and culture ----

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool all_alpha(std::string_view text) {
  for (char c : text)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  return !text.empty();
}

bool all_alnum(std::string_view text) {
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return !text.empty();
}

struct LocaleSetting {
  std::string language;  // lower-case code
  std::string culture;   // "pt-BR"
};

// Reads a POSIX locale value ("pt_BR.UTF-8", "de_DE@euro", "fr") into a language code and a
// culture tag; nullopt for "C", "POSIX" and anything that is not language[_REGION].
std::optional<LocaleSetting> parse_locale_value(std::string_view value) {
  value = value.substr(0, value.find_first_of(".@"));
  if (value == "C" || value == "POSIX") return std::nullopt;
  std::string_view code = value.substr(0, value.find_first_of("_-"));
  std::string_view region = code.size() < value.size() ? value.substr(code.size() + 1) : std::string_view{};
  if (code.size() < 2 || code.size() > 3 || !all_alpha(code)) return std::nullopt;
  LocaleSetting setting{lower(code), lower(code)};
  if (!region.empty()) {
    if (region.size() > 8 || !all_alnum(region)) return std::nullopt;
    std::string upper(region);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    setting.culture += "-" + upper;
  }
  return setting;
}

}  // namespace

std::string Platform::language_name_for_code(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || !all_alpha(code)) return "Unknown";
  return english_language_name(lower(code)).value_or("Unknown");
}

void Platform::read_environment() {
  // The first variable that is set decides, in gettext's order of precedence; LANGUAGE is a
  // priority list, of which the first entry counts. "C", "POSIX" and unset give the defaults:
  // language "Unknown" (the user named none) and culture "en-US" (the C locale's conventions).
  std::string value;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* set = std::getenv(name);
    if (!set || !*set) continue;
    std::string_view text(set);
    if (std::string_view(name) == "LANGUAGE") {
      std::size_t start = text.find_first_not_of(':');
      if (start == std::string_view::npos) continue;
      text = text.substr(start, text.find(':', start) - start);
    }
    value = std::string(text);
    break;
  }
  system_language = "Unknown";
  current_culture = "en-US";
  if (auto setting = parse_locale_value(value)) {
    system_language = language_name_for_code(setting->language);
    current_culture = setting->culture;
  }
}

// ---- Platform ----

Platform::Platform() { reset(); }

Platform& Platform::instance() {
  static Platform platform;
  return platform;
}

void Platform::reset() {
  system_language = "Unknown";
  current_culture = "en-US";
  edit_mode = false;
  record_links = true;
  opener_log.clear();
  local_now = [] {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                         parts.tm_hour,        parts.tm_min,     parts.tm_sec};
  };
  random_.seed(std::mt19937::default_seed);
  links_.clear();
}

int Platform::random_range(int low, int high) {
  if (high < low) std::swap(low, high);
  // Plain rejection sampling on the generator's 32-bit output, so that a seed gives the same
  // draws with every standard library.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  const std::uint64_t range = std::uint64_t{1} << 32;
  const std::uint64_t limit = range - range % span;
  std::uint64_t draw;
  do {
    draw = random_();
  } while (draw >= limit);
  return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>(draw % span));
}

#ifdef __EMSCRIPTEN__
// In a page the browser opens a link in a new tab; under node nothing can open it.
// clang-format off
EM_JS(void, open_in_browser, (const char* url), {
  if (typeof window !== 'undefined') window.open(UTF8ToString(url), '_blank', 'noopener');
});
// clang-format on
#endif

void Platform::open_link(std::string_view url) {
  // A control character (a NUL above all, which would cut the opener's argument short) has no
  // place in a link: what was checked must be what is opened.
  for (char ch : url)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) {
      default_logger().warning("Not opening link '" + escape_controls(url) +
                               "': it holds a control character.");
      return;
    }
  std::string scheme = lower(url.substr(0, url.find(':')));
  if (scheme.size() == url.size() || (scheme != "market" && scheme != "http" && scheme != "https")) {
    default_logger().warning("Not opening link '" + std::string(url) +
                             "': only market:, http: and https: links are opened.");
    return;
  }
  std::string link(url);
  if (!record_links) {
#ifdef __EMSCRIPTEN__
    open_in_browser(link.c_str());
#else
    // The link is one argument of the opener, never a shell's input. The scheme check above
    // also means it cannot be taken for an option.
    char program[] = "xdg-open";
    char* argv[] = {program, link.data(), nullptr};
    // What the opener says (on a machine without a browser, a line for every one it tried) goes
    // to its log, not over the game's own lines in the terminal; it reads nothing.
    const std::string log = opener_log.empty() ? std::string("/dev/null") : opener_log.string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program, &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
      default_logger().warning("Cannot open link '" + link + "': xdg-open: " + std::strerror(rc));
      return;
    }
    // Reap the opener when it ends so that it leaves no zombie; nothing waits for its result.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
#endif
  }
  links_.push_back(std::move(link));
}

// ---- Text assets ----

std::string load_text_file(const std::string& path, const std::string& base_dir) {
  std::filesystem::path full(path);
  if (full.is_relative() && !base_dir.empty()) full = std::filesystem::path(base_dir) / full;
  return load_whole_file(full, kTextAssetCap, "a readable text file");
}

}  // namespace skimlark
