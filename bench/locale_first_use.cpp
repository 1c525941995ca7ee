// The first use of the built-in locale database in a process of its own, as a program starts:
// prints how long getting the database and one look-up in it took, in nanoseconds. The
// localization benchmarks run it for their first-use figure.

#include <chrono>
#include <cstdio>

#include "brambleworks/core/locale_database.h"
#include "brambleworks/core/locales_data.h"

int main() {
  auto start = std::chrono::steady_clock::now();
  bool found = Brambleworks::Localization::Database::LocalesData::database()->ContainsLocale("fr-CA");
  auto took = std::chrono::steady_clock::now() - start;
  if (!found) return 1;
  std::printf("%lld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
  return 0;
}
