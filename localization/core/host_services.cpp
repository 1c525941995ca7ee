/*
 * Gives the library its link to the host: logging, settings, a clock and the current culture.
 * Callers reach it through one process-wide pointer, which starts at a built-in default and can be
 * replaced or reset by SetHostServices.
 */
#include "brambleworks/core/host_services.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <iostream>

namespace Brambleworks {

// A host without a settings store can keep these two: reads find nothing and writes are dropped.
std::optional<std::string> HostServices::ReadSetting(std::string_view) const { return std::nullopt; }

void HostServices::WriteSetting(std::string_view, std::string_view) const {}

// Steady clock, so only differences between two calls have meaning.
double HostServices::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

// Lines to stderr, the culture from the POSIX locale variables in gettext's order ("pt_BR.UTF-8"
// gives "pt-BR"; "C", "POSIX" and unset give "en-US", the C locale's conventions).
class DefaultHostServices final : public HostServices {
 public:
  void Log(LogLevel level, const std::type_info*, std::string_view message) const override {
    // Indexed by the level's number, so the order must match LogLevel.
    static constexpr std::string_view kPrefix[] = {"", "warning: ", "error: "};
    std::cerr << kPrefix[static_cast<int>(level)] << message << '\n';
  }

  std::string CurrentCulture() const override {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* set = std::getenv(name);
      if (!set || !*set) continue;
      std::string_view value(set);
      // LANGUAGE may be a colon-separated list; leading colons are skipped, so ":de:en" gives
      // "de".
      value =
          value.substr(value.find_first_not_of(':') == std::string_view::npos ? value.size()
                                                                              : value.find_first_not_of(':'));
      if (value.empty()) continue;
      value = value.substr(0, value.find_first_of(":.@"));
      const std::size_t split = value.find_first_of("_-");
      std::string_view code = value.substr(0, split);
      std::string_view region =
          split == std::string_view::npos ? std::string_view{} : value.substr(split + 1);
      // Stops instead of trying the next variable: LC_ALL=C gives "en-US" even if LANG names
      // another culture.
      if (code.size() < 2 || code.size() > 3) break;
      std::string culture;
      for (char c : code) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return "en-US";
        culture += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      if (!region.empty()) {
        culture += '-';
        for (char c : region) {
          // Digits are allowed, so "es_419" gives "es-419"; a second separator, as in
          // "zh_Hant_TW", gives "en-US".
          if (!std::isalnum(static_cast<unsigned char>(c))) return "en-US";
          culture += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
      }
      return culture;
    }
    return "en-US";
  }
};

const DefaultHostServices kDefault;
const HostServices* installed = &kDefault;

}  // namespace

const HostServices& GetHostServices() { return *installed; }

// Null restores the default. The pointer is not owned, so the object must outlive its use here.
void SetHostServices(const HostServices* services) { installed = services ? services : &kDefault; }

bool HostServicesInstalled() { return installed != &kDefault; }

}  // namespace Brambleworks
