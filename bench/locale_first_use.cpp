// First uses in a process of its own, as a program meets them; prints how long it took, in
// nanoseconds. The localization benchmarks run it for their fresh-process figures.
//
//   locale_first_use              the built-in locale database and one look-up in it
//   locale_first_use load FILE    LocaleDatabase::LoadFromJson of the file's text
//   locale_first_use parse FILE   simdjson's DOM parse of the same text, with a parser of its own

#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "brambleworks/core/host_services.h"
#include "brambleworks/core/locale_database.h"
#include "brambleworks/core/locales_data.h"

namespace {

// The database's log lines go nowhere: writing them is not the load.
struct Quiet final : Brambleworks::HostServices {
  bool Logs(Brambleworks::LogLevel, const std::type_info&) const override { return false; }
  void Log(Brambleworks::LogLevel, const std::type_info*, std::string_view) const override {}
  std::string CurrentCulture() const override { return "en-US"; }
};

template <class Work>
int Timed(Work work) {
  auto start = std::chrono::steady_clock::now();
  bool done = work();
  auto took = std::chrono::steady_clock::now() - start;
  if (!done) return 1;
  std::printf("%lld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  static const Quiet quiet;
  Brambleworks::SetHostServices(&quiet);
  if (argc < 3) {
    return Timed([] {
      return Brambleworks::Localization::Database::LocalesData::database()->ContainsLocale("fr-CA");
    });
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  const std::string text = read.str();
  if (std::string_view(argv[1]) == "load") {
    return Timed([&text] {
      Brambleworks::Localization::LocaleDatabase db;
      return db.LoadFromJson(text) && db.Count() > 0;
    });
  }
  return Timed([&text] {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    return parser.parse(text.data(), text.size(), true).get(root) == simdjson::SUCCESS;
  });
}
