// A locale switch as a game has it, saving the choice in an on-disk settings store, beside the
// same switch with saving off, in one loop. Runs in a process of its own (scripts/bench), since
// its service would take over from the shared one of the other look-ups.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "brambleworks/scene/localization_service.h"
#include "engine/scene.h"
#include "engine/settings_store.h"

namespace {

using Brambleworks::Localization::Locale;
using Brambleworks::Localization::LocalizationService;

Locale Named(const char* name) {
  return Locale(std::string(name), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, false);
}

void BM_LocaleSwitchSavingOnDisk(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "skimlark-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    state.SkipWithError("no scratch directory");
    return;
  }
  const std::filesystem::path dir = pattern;
  {
    skimlark::SettingsStore store(dir / "settings.sqlite");
    skimlark::Scene scene;
    scene.set_settings(store);
    auto owned = std::make_unique<LocalizationService>();
    LocalizationService* service = owned.get();
    service->_databasePreset = LocalizationService::DatabasePreset::Locales;
    service->_locales = {Named("fr"), Named("en")};
    service->_defaultLocale = Named("en");
    service->_currentLocale = Named("en");
    service->saveLocale(true);
    scene.create_object("Localization").attach(std::move(owned));
    scene.step(1.0f / 60.0f);

    const Locale locales[] = {Named("fr"), Named("en")};
    using Clock = std::chrono::steady_clock;
    Clock::duration saving{}, plain{};
    int n = 0;
    for (auto _ : state) {
      service->saveLocale(true);
      auto t0 = Clock::now();
      LocalizationService::CurrentLocale(locales[n++ & 1]);
      auto t1 = Clock::now();
      service->saveLocale(false);
      LocalizationService::CurrentLocale(locales[n++ & 1]);
      auto t2 = Clock::now();
      saving += t1 - t0;
      plain += t2 - t1;
    }
    if (store.get_string("brambleworks.localization.currentlocale").empty())
      state.SkipWithError("the switch saved nothing");
    const double iterations = static_cast<double>(state.iterations());
    // Seconds per switch, for scripts/bench.
    state.counters["saving"] = std::chrono::duration<double>(saving).count() / iterations;
    state.counters["plain"] = std::chrono::duration<double>(plain).count() / iterations;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_LocaleSwitchSavingOnDisk);

}  // namespace
