// A plural look-up (phrase and count) beside the plain look-up of the same phrases, measured in
// the same run: the figure is their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brambleworks/scene/localization_service.h"
#include "brambleworks/scene/standalone_translation_source.h"
#include "engine/scene.h"

namespace {

using Brambleworks::Localization::Locale;
using Brambleworks::Localization::LocalizationService;
using Brambleworks::Localization::Source::StandaloneTranslationSource;

constexpr int kPhrases = 1000;

Locale Named(const char* name) {
  return Locale(std::string(name), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, false);
}

// A service with "ru" current and one source holding, for every phrase, its plain text and its
// "one", "few" and "other" texts (Russian's "many" falls back to "other").
struct PluralScene {
  skimlark::Scene scene;
  std::vector<std::string> keys;
  PluralScene() {
    auto source = std::make_unique<StandaloneTranslationSource>();
    std::vector<StandaloneTranslationSource::TranslationData> list;
    for (int i = 0; i < kPhrases; ++i) {
      std::string key = "shop.item." + std::to_string(i);
      keys.push_back(key);
      list.push_back({key, {{"ru", "предмет " + std::to_string(i)}}});
      for (const char* category : {"one", "few", "other"})
        list.push_back({key + "#" + category, {{"ru", "{0} предмет " + std::string(category)}}});
    }
    source->_translationList = std::move(list);
    scene.create_object("Texts").attach(std::move(source));
    auto service = std::make_unique<LocalizationService>();
    service->_databasePreset = LocalizationService::DatabasePreset::Locales;
    service->_locales = {Named("ru"), Named("en")};
    service->_defaultLocale = Named("ru");
    service->_currentLocale = Named("ru");
    scene.create_object("Localization").attach(std::move(service));
    scene.step(1.0f / 60.0f);
  }
};

// Each iteration times a batch of plain look-ups and a batch of plural look-ups of the same
// phrases, alternately, so both see the same machine load.
void BM_PluralLookupOverPlainLookup(benchmark::State& state) {
  static PluralScene* shared = new PluralScene();  // kept to the end of the process
  const std::vector<std::string>& keys = shared->keys;
  std::optional<std::string> out;
  LocalizationService::GetPhrasePluralTranslation(keys[3], 3, out);
  if (out != "{0} предмет few") {
    state.SkipWithError("the service did not answer the Russian 'few' text");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration plain{}, plural{};
  for (auto _ : state) {
    auto start = Clock::now();
    for (const std::string& key : keys) {
      LocalizationService::GetPhraseTranslation(key, out);
      benchmark::DoNotOptimize(out);
    }
    auto middle = Clock::now();
    std::int64_t n = 0;
    for (const std::string& key : keys) {
      LocalizationService::GetPhrasePluralTranslation(key, n++ % 25, out);
      benchmark::DoNotOptimize(out);
    }
    auto end = Clock::now();
    plain += middle - start;
    plural += end - middle;
  }
  // Seconds per look-up (the console shows them with SI prefixes: 30n is 30 ns).
  double lookups = static_cast<double>(state.iterations()) * kPhrases;
  double plain_s = std::chrono::duration<double>(plain).count() / lookups;
  double plural_s = std::chrono::duration<double>(plural).count() / lookups;
  state.counters["plain"] = plain_s;
  state.counters["plural"] = plural_s;
  state.counters["ratio"] = plural_s / plain_s;
}
BENCHMARK(BM_PluralLookupOverPlainLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
