// Translation look-ups through the localization service beside glibc's dgettext on a catalogue of
// the same phrases, and a locale switch that refreshes 10,000 connected text localizers.

#include <benchmark/benchmark.h>

#include <libintl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "brambleworks/scene/localization_service.h"
#include "brambleworks/scene/localizers.h"
#include "brambleworks/scene/standalone_translation_source.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace {

using Brambleworks::Localization::Locale;
using Brambleworks::Localization::LocalizationService;
using Brambleworks::Localization::Localizers::TextLocalizer;
using Brambleworks::Localization::Source::StandaloneTranslationSource;

constexpr int kPhrases = 1000;

std::string PhraseKey(int i) { return "menu.item." + std::to_string(i); }
// Every phrase key of the scene, in order, for the look-up loops.
std::vector<std::string> PhraseKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kPhrases; ++i) keys.push_back(PhraseKey(i));
  return keys;
}
std::string FrenchText(int i) { return "Texte traduit numero " + std::to_string(i); }

Locale Named(const char* name) {
  return Locale(std::string(name), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, false);
}

// A scene with a service on the built-in locales ("fr" and "fr-FR" enabled) and one standalone
// source holding French texts for every phrase. Built once and kept for the whole run.
struct ServiceScene {
  skimlark::Scene scene;
  ServiceScene() {
    skimlark::Object& texts = scene.create_object("Texts");
    auto source = std::make_unique<StandaloneTranslationSource>();
    std::vector<StandaloneTranslationSource::TranslationData> list;
    for (int i = 0; i < kPhrases; ++i) list.push_back({PhraseKey(i), {{"fr", FrenchText(i)}}});
    source->_translationList = std::move(list);
    texts.attach(std::move(source));
    skimlark::Object& object = scene.create_object("Localization");
    auto service = std::make_unique<LocalizationService>();
    service->_databasePreset = LocalizationService::DatabasePreset::Locales;
    service->_locales = {Named("fr"), Named("fr-FR"), Named("en")};
    service->_defaultLocale = Named("fr");
    service->_currentLocale = Named("fr");
    object.attach(std::move(service));
    scene.step(1.0f / 60.0f);
  }
  static ServiceScene& get() {
    static ServiceScene* shared = new ServiceScene();  // kept to the end of the process
    return *shared;
  }
};

void LookupIn(benchmark::State& state, const char* locale) {
  ServiceScene::get();
  LocalizationService::CurrentLocale(Named(locale));
  const std::vector<std::string> keys = PhraseKeys();
  if (LocalizationService::GetPhraseTranslation(keys[7]) != FrenchText(7)) {
    state.SkipWithError("the service did not answer the French text");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    auto text = LocalizationService::GetPhraseTranslation(keys[i]);
    benchmark::DoNotOptimize(text);
    i = (i + 1) % keys.size();
  }
}

// The overload that writes into a kept buffer, as the text localizers call it: no allocation.
void LookupIntoBuffer(benchmark::State& state, const char* locale) {
  ServiceScene::get();
  LocalizationService::CurrentLocale(Named(locale));
  const std::vector<std::string> keys = PhraseKeys();
  std::optional<std::string> text;
  std::size_t i = 0;
  for (auto _ : state) {
    LocalizationService::GetPhraseTranslation(keys[i], text);
    benchmark::DoNotOptimize(text);
    i = (i + 1) % keys.size();
  }
}

// The look-up that copies nothing: a view of the text where the source keeps it, as dgettext
// returns a pointer into its catalogue.
void BM_GetPhraseTranslation_OwnTexts_View(benchmark::State& state) {
  ServiceScene::get();
  LocalizationService::CurrentLocale(Named("fr"));
  const std::vector<std::string> keys = PhraseKeys();
  if (LocalizationService::GetPhraseTranslationView(keys[7]) != FrenchText(7)) {
    state.SkipWithError("the service did not answer the French text");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    std::optional<std::string_view> text = LocalizationService::GetPhraseTranslationView(keys[i]);
    benchmark::DoNotOptimize(text);
    i = (i + 1) % keys.size();
  }
}
BENCHMARK(BM_GetPhraseTranslation_OwnTexts_View);

void BM_GetPhraseTranslation_OwnTexts(benchmark::State& state) { LookupIn(state, "fr"); }
BENCHMARK(BM_GetPhraseTranslation_OwnTexts);

void BM_GetPhraseTranslation_NeutralParent(benchmark::State& state) { LookupIn(state, "fr-FR"); }
BENCHMARK(BM_GetPhraseTranslation_NeutralParent);

void BM_GetPhraseTranslation_OwnTexts_IntoBuffer(benchmark::State& state) { LookupIntoBuffer(state, "fr"); }
BENCHMARK(BM_GetPhraseTranslation_OwnTexts_IntoBuffer);

void BM_GetPhraseTranslation_NeutralParent_IntoBuffer(benchmark::State& state) {
  LookupIntoBuffer(state, "fr-FR");
}
BENCHMARK(BM_GetPhraseTranslation_NeutralParent_IntoBuffer);

// Writes the same 1,000 phrases as a PO file and compiles it with msgfmt into a catalogue under
// a temporary directory; glibc then serves it for LANGUAGE=fr under the C.UTF-8 locale.
struct GettextCatalogue {
  std::filesystem::path dir;
  bool ready = false;
  GettextCatalogue() {
    dir = std::filesystem::temp_directory_path() / ("skimlark-bench-mo-" + std::to_string(::getpid()));
    std::filesystem::path messages = dir / "fr" / "LC_MESSAGES";
    std::filesystem::create_directories(messages);
    {
      std::ofstream po(dir / "bench.po");
      po << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: "
            "fr\\n\"\n\n";
      for (int i = 0; i < kPhrases; ++i)
        po << "msgid \"" << PhraseKey(i) << "\"\nmsgstr \"" << FrenchText(i) << "\"\n\n";
    }
    // Run without a shell: the paths come from the environment (TMPDIR).
    std::string mo = (messages / "bench.mo").string(), po = (dir / "bench.po").string();
    char* argv[] = {const_cast<char*>("msgfmt"), const_cast<char*>("-o"), mo.data(), po.data(), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "msgfmt", nullptr, nullptr, argv, environ) != 0) return;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return;
    std::setlocale(LC_ALL, "C.UTF-8");
    ::setenv("LANGUAGE", "fr", 1);
    bindtextdomain("bench", dir.c_str());
    ready = true;
  }
  ~GettextCatalogue() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

void BM_dgettext(benchmark::State& state) {
  static GettextCatalogue catalogue;
  const std::vector<std::string> keys = PhraseKeys();
  if (!catalogue.ready || FrenchText(7) != dgettext("bench", keys[7].c_str())) {
    state.SkipWithError("msgfmt or the catalogue is not available");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const char* text = dgettext("bench", keys[i].c_str());
    benchmark::DoNotOptimize(text);
    i = (i + 1) % keys.size();
  }
}
BENCHMARK(BM_dgettext);

// The other reference for look-ups: a find in a hash map of the same phrases to their texts.
void BM_UnorderedMapFind(benchmark::State& state) {
  std::unordered_map<std::string, std::string> texts;
  std::vector<std::string> keys;
  for (int i = 0; i < kPhrases; ++i) {
    keys.push_back(PhraseKey(i));
    texts.emplace(keys.back(), FrenchText(i));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    auto found = texts.find(keys[i]);
    benchmark::DoNotOptimize(found);
    i = (i + 1) % keys.size();
  }
}
BENCHMARK(BM_UnorderedMapFind);

// 10,000 labels with text localizers, all connected; each iteration switches the locale, which
// refreshes every label.
void BM_LocaleSwitch_10000TextLocalizers(benchmark::State& state) {
  skimlark::Platform::instance().reset();
  ServiceScene& s = ServiceScene::get();
  static bool built = false;
  if (!built) {
    skimlark::Object& canvas = s.scene.create_object("Canvas");
    for (int i = 0; i < 10000; ++i) {
      skimlark::Object& o = s.scene.create_object("Label" + std::to_string(i), &canvas);
      o.add_component<skimlark::Label>();
      auto localizer = std::make_unique<TextLocalizer>();
      localizer->_phrase = PhraseKey(i % kPhrases);
      o.attach(std::move(localizer));
    }
    built = true;
  }
  const Locale locales[] = {Named("fr"), Named("en")};
  int n = 0;
  for (auto _ : state) {
    LocalizationService::CurrentLocale(locales[n++ & 1]);
  }
  state.counters["localizers"] = 10000;
}
BENCHMARK(BM_LocaleSwitch_10000TextLocalizers)->Unit(benchmark::kMillisecond);

// The reference for the switch: 10,000 plain labels given the texts of the other language.
void BM_Refresh10000PlainLabels(benchmark::State& state) {
  skimlark::Scene scene;
  std::vector<skimlark::Label*> labels;
  for (int i = 0; i < 10000; ++i)
    labels.push_back(&scene.create_object("Label" + std::to_string(i)).add_component<skimlark::Label>());
  std::vector<std::string> texts[2];
  for (int i = 0; i < kPhrases; ++i) {
    texts[0].push_back(FrenchText(i));
    texts[1].push_back(PhraseKey(i));
  }
  int n = 0;
  for (auto _ : state) {
    const std::vector<std::string>& now = texts[n++ & 1];
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->text = now[i % now.size()];
    benchmark::DoNotOptimize(labels.data());
  }
}
BENCHMARK(BM_Refresh10000PlainLabels)->Unit(benchmark::kMillisecond);

}  // namespace
