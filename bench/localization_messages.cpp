// A message look-up with two named arguments (a name and a plural count) beside the plain look-up
// of the same phrases, measured in the same run: the figure is their ratio. Twice: with the
// arguments a label shows frame after frame (the formatter's kept result), and with a count that
// changes on every look-up (a full format by ICU).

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
using Brambleworks::Localization::MessageArgs;
using Brambleworks::Localization::Source::StandaloneTranslationSource;

constexpr int kPhrases = 1000;

Locale Named(const char* name) {
  return Locale(std::string(name), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, false);
}

// A service with "ru" current and one source of ICU messages, one per phrase.
struct MessageScene {
  skimlark::Scene scene;
  std::vector<std::string> keys;
  MessageScene() {
    auto source = std::make_unique<StandaloneTranslationSource>();
    source->_icuMessages = true;
    std::vector<StandaloneTranslationSource::TranslationData> list;
    for (int i = 0; i < kPhrases; ++i) {
      std::string key = "shop.found." + std::to_string(i);
      keys.push_back(key);
      list.push_back({key,
                      {{"ru",
                        "{player} нашла {count, plural, one {# монету} few {# монеты} many {# монет} other "
                        "{# монеты}} " +
                            std::to_string(i)}}});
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

void MessageOverPlain(benchmark::State& state, bool changing) {
  static MessageScene* shared = new MessageScene();  // kept to the end of the process
  const std::vector<std::string>& keys = shared->keys;
  std::optional<std::string> out;
  LocalizationService::GetPhraseMessage(keys[3], MessageArgs{{"player", "Аня"}, {"count", 3}}, out);
  if (out != "Аня нашла 3 монеты 3") {
    state.SkipWithError("the service did not format the Russian message");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration plain{}, message{};
  std::int64_t n = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (const std::string& key : keys) {
      LocalizationService::GetPhraseTranslation(key, out);
      benchmark::DoNotOptimize(out);
    }
    auto middle = Clock::now();
    for (const std::string& key : keys) {
      LocalizationService::GetPhraseMessage(
          key, MessageArgs{{"player", "Аня"}, {"count", changing ? n++ : 7}}, out);
      benchmark::DoNotOptimize(out);
    }
    auto end = Clock::now();
    plain += middle - start;
    message += end - middle;
  }
  double lookups = static_cast<double>(state.iterations()) * kPhrases;
  double plain_s = std::chrono::duration<double>(plain).count() / lookups;
  double message_s = std::chrono::duration<double>(message).count() / lookups;
  state.counters["plain"] = plain_s;
  state.counters["message"] = message_s;
  state.counters["ratio"] = message_s / plain_s;
}

void BM_MessageLookupOverPlainLookup(benchmark::State& state) { MessageOverPlain(state, false); }
BENCHMARK(BM_MessageLookupOverPlainLookup)->Unit(benchmark::kMicrosecond);

void BM_MessageLookupNewCountOverPlainLookup(benchmark::State& state) { MessageOverPlain(state, true); }
BENCHMARK(BM_MessageLookupNewCountOverPlainLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
