// Feeds arbitrary bytes to LoadFromJson: it must never crash or throw, and the database must end
// in one of its three honest states: not loaded and empty (unreadable text), loaded and empty
// (failed validation), or loaded with every record findable by its name.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "brambleworks/core/host_services.h"
#include "brambleworks/core/locale_database.h"

using Brambleworks::Localization::Locale;
using Brambleworks::Localization::LocaleDatabase;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The database's log lines go nowhere.
  struct Quiet final : Brambleworks::HostServices {
    bool Logs(Brambleworks::LogLevel, const std::type_info&) const override { return false; }
    void Log(Brambleworks::LogLevel, const std::type_info*, std::string_view) const override {}
    std::string CurrentCulture() const override { return "en-US"; }
  };
  static const Quiet quiet;
  Brambleworks::SetHostServices(&quiet);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  LocaleDatabase db;
  bool taken = db.LoadFromJson(text);
  if (!db.loaded() && db.Count() != 0) std::abort();
  if (taken && !db.loaded()) std::abort();
  if (db.Count() > 0 && !taken) std::abort();
  if (db.AllLocalesListByName().size() != db.Count()) std::abort();
  for (const Locale& locale : db.AllLocalesListByName()) {
    if (&db[locale.Name()] != &locale) std::abort();
    if (!db.LocalePath(locale.Name().value_or(""))) std::abort();
    (void)db.GetLocaleEnglishNamePath(locale, "/");
  }
  // A loaded database refuses a second load and keeps its records.
  std::size_t count = db.Count();
  if (db.LoadFromJson(text) || (db.loaded() && db.Count() != count)) std::abort();
  return 0;
}
