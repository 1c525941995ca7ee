#include "brambleworks/scene/localization_service.h"

#include <gtest/gtest.h>

#include "brambleworks/scene/standalone_translation_source.h"
#include "engine/settings_store.h"
#include "tests/localization/scene/service_fixture.h"

namespace {

using namespace localization_test;
using Brambleworks::Localization::Source::StandaloneTranslationSource;
using skimlark::LogType;

constexpr std::string_view kKey = "brambleworks.localization.currentlocale";

// A source that answers from a fixed text, for the registry tests.
class FakeSource : public skimlark::Component, public Brambleworks::Localization::ITranslationSource {
 public:
  std::string text;
  bool has_text = true;
  skimlark::Component& mono() override { return *this; }
  const std::string* GetTranslation(std::string_view, std::string_view) const override {
    return has_text ? &text : nullptr;
  }

 protected:
  using Key = Brambleworks::Common::Service::ServiceKey<LocalizationService>;
  bool IsConnectedTo(const Key&) override { return false; }
  void ConnectTo(const Key&) override {}
  void DisconnectFrom(const Key&) override {}
};

// A source that reports its changes: the service keeps what it resolved through it.
class ReportingSource : public FakeSource {
 public:
  bool ReportsTextChanges() const override { return true; }
  void set(std::string value) {
    text = std::move(value);
    LocalizationService::SourceTextsChanged();
  }
};

// Records translation deliveries.
class TranslationRecorder : public skimlark::Component {
 public:
  std::vector<std::string> heard;  // "phrase|locale|text"
  void OnChange(const std::string& phrase, const Locale& locale, const std::optional<std::string>& text) {
    heard.emplace_back(phrase + "|" + std::string(locale.Name().value_or("<null>")) + "|" +
                       text.value_or("<null>"));
  }
  LocalizationService::TranslationChangeDelegate::Listener listener() {
    return LocalizationService::TranslationChangeDelegate::Listener::bind<&TranslationRecorder::OnChange>(
        this);
  }
};

using LocalizationServiceTest = ServiceTest;

// A service built in code starts as one loaded from a scene file with the same fields.
TEST_F(LocalizationServiceTest, ABuiltServiceStartsFromItsOptions) {
  LocalizationService::Options options;
  options.database = LocalizationService::DatabasePreset::Custom;
  options.customDatabaseJson = R"([{"name": "en", "englishName": "English", "neutral": true},
                                   {"name": "fr", "englishName": "French", "neutral": true},
                                   {"name": "fr-CA", "parent": "fr"}])";
  options.customDatabaseName = "my-locales.json";
  options.locales = {"en", "fr", "fr-CA"};
  options.defaultLocale = "en";
  options.currentLocale = "fr-CA";
  auto& service = scene.create_object("Localization").add_component<LocalizationService>(options);
  auto& texts = scene.create_object("Texts").add_component<StandaloneTranslationSource>();
  texts.AddTranslation("hello", "fr", "Bonjour");
  Frame();
  EXPECT_EQ(LocalizationService::CurrentLocale().Name(), "fr-CA");
  EXPECT_EQ(LocalizationService::CurrentLocale().Parent(), "fr");
  EXPECT_EQ(service.localeDatabase().Count(), 3u);
  EXPECT_EQ(service.GetLocales().size(), 3u);
  EXPECT_EQ(LocalizationService::DefaultLocale(), "en");
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Bonjour");
}

TEST_F(LocalizationServiceTest, SelectionFallsBackToNeutralParentThenDefault) {
  struct Case {
    const char* request;
    const char* current;  // the current locale afterwards
    const char* line;     // the last log line of the selection
    LogType type;
  };
  const Case cases[] = {
      {"fr", "fr", "locale fr is enabled, switching...", LogType::Info},
      {"FR", "fr", "locale FR is enabled, switching...", LogType::Info},
      {"French", "fr", "locale French is enabled, switching...", LogType::Info},
      {"fr-CA", "fr", "locale fr-CA is not enabled but its neutral locale fr is, switching...",
       LogType::Info},
      {"de", "ar", "locale de is not enabled", LogType::Info},        // neutral: never climbs
      {"de-DE", "ar", "locale de-DE is not enabled", LogType::Info},  // parent not enabled
      {"xx", "ar", "locale xx not in db", LogType::Warning},
  };
  LocalizationService& service = AddService();
  (void)service;
  for (const Case& c : cases) {
    LocalizationService::CurrentLocale(Named("ar"));
    LocalizationService::CurrentLocale(Named(c.request));
    EXPECT_EQ(LocalizationService::CurrentLocale().Name(), c.current) << c.request;
    EXPECT_TRUE(Logged(c.type, c.line)) << c.request;
  }
  // The current locale is the database record, not the text as requested.
  LocalizationService::CurrentLocale(Named("French"));
  EXPECT_EQ(LocalizationService::CurrentLocale().EnglishName(), "French");
}

TEST_F(LocalizationServiceTest, SavesTheRecordNameAndRestoresWithDefaultFallback) {
  scene.settings().set_string(kKey, "xx-YY");  // no longer a known locale
  LocalizationService& service = AddService("Localization", [](LocalizationService& s) {
    s._saveLocale = true;
    s._currentLocale = Named("fr");
  });
  // Registration restored the stored name, fell back to the default and overwrote the store.
  EXPECT_EQ(LocalizationService::CurrentLocale().Name(), "en");
  EXPECT_EQ(scene.settings().get_string(kKey), "en");
  EXPECT_TRUE(Logged(LogType::Warning, "locale xx-YY not in db"));

  LocalizationService::CurrentLocale(Named("FR-ca"));
  EXPECT_EQ(scene.settings().get_string(kKey), "fr");
  service.saveLocale(false);
  LocalizationService::CurrentLocale(Named("ar"));
  EXPECT_EQ(scene.settings().get_string(kKey), "fr");
}

TEST_F(LocalizationServiceTest, RegistrationRestoresThenDetects) {
  struct Case {
    bool save, detect, edit_mode;
    const char* expected;
  };
  const Case cases[] = {
      {true, false, false, "fr"},   // restored
      {false, true, false, "ar"},   // detected (ar-SA through its neutral parent)
      {true, true, false, "ar"},    // the device locale wins and is stored
      {true, true, true, "en"},     // edit mode keeps the scene's starting locale
      {false, false, false, "en"},  // neither
  };
  for (const Case& c : cases) {
    skimlark::Scene case_scene;
    skimlark::Platform::instance().current_culture = "ar-SA";
    skimlark::Platform::instance().edit_mode = c.edit_mode;
    case_scene.settings().set_string(kKey, "fr");
    skimlark::Object& object = case_scene.create_object("Localization");
    AddConfigured<LocalizationService>(object, [&](LocalizationService& s) {
      s._databasePreset = LocalizationService::DatabasePreset::Locales;
      s._locales = {Named("en"), Named("fr"), Named("ar")};
      s._defaultLocale = Named("en");
      s._currentLocale = Named("en");
      s._saveLocale = c.save;
      s._autoDetectLocale = c.detect;
    });
    EXPECT_EQ(LocalizationService::CurrentLocale().Name(), c.expected) << c.save << c.detect << c.edit_mode;
    if (c.save && c.detect && !c.edit_mode) {
      EXPECT_EQ(case_scene.settings().get_string(kKey), "ar");
    }
  }
}

TEST_F(LocalizationServiceTest, FirstFrameAndEveryRequestNotify) {
  AddService();
  auto& recorder = scene.create_object("Recorder").add_component<LocaleRecorder>();
  LocalizationService::AddLocaleChangeListener(recorder.listener());
  Frame();
  ASSERT_EQ(recorder.heard, (std::vector<std::optional<std::string>>{"en"}));
  // The first frame refilled the name-only record from the database.
  EXPECT_EQ(LocalizationService::CurrentLocale().EnglishName(), "English");
  LocalizationService::CurrentLocale(Named("en"));
  LocalizationService::CurrentLocale(Named("en"));
  EXPECT_EQ(recorder.heard.size(), 3u);
  // A fresh listener value removes the one added earlier.
  LocalizationService::RemoveLocaleChangeListener(recorder.listener());
  LocalizationService::CurrentLocale(Named("fr"));
  EXPECT_EQ(recorder.heard.size(), 3u);
}

TEST_F(LocalizationServiceTest, PresetNoneKnowsNoLocale) {
  AddService("Localization",
             [](LocalizationService& s) { s._databasePreset = LocalizationService::DatabasePreset::None; });
  LocalizationService::CurrentLocale(Named("en"));
  EXPECT_TRUE(Logged(LogType::Warning, "locale en not in db"));
  Frame();
  EXPECT_EQ(LocalizationService::CurrentLocale().Name(), std::nullopt);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Error: current locale is null or empty");
}

TEST_F(LocalizationServiceTest, CustomPresetWithoutAssetStaysEmpty) {
  AddService("Localization",
             [](LocalizationService& s) { s._databasePreset = LocalizationService::DatabasePreset::Custom; });
  EXPECT_TRUE(Logged(LogType::Warning, "cannot load locales database file."));
  EXPECT_FALSE(LocalizationService::GetLocaleDatabase()->ContainsLocale("en"));
}

// A custom database that cannot be read logs its error naming the asset, and no "loaded" line.
TEST_F(LocalizationServiceTest, AnUnreadableCustomDatabaseNamesItsAssetAndReportsNoLoad) {
  AddService("Localization", [](LocalizationService& s) {
    s._databasePreset = LocalizationService::DatabasePreset::Custom;
    s._localeDatabaseAsset = skimlark::TextAsset{"locales/custom.json", "{\"name\": ", true};
  });
  bool named = false, loaded = false;
  for (const auto& line : log.lines()) {
    named = named ||
            (line.type == LogType::Error &&
             line.text.find("cannot load locale db from JSON locales/custom.json: ") != std::string::npos);
    loaded = loaded || line.text.find("Locale database loaded in") != std::string::npos;
  }
  EXPECT_TRUE(named);
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(LocalizationService::GetLocaleDatabase()->ContainsLocale("en"));
}

TEST_F(LocalizationServiceTest, WithoutServiceStaticsAreNeutral) {
  Locale current = LocalizationService::CurrentLocale();
  EXPECT_EQ(current.Name(), std::nullopt);
  EXPECT_EQ(current.EnglishName(), "_");
  EXPECT_EQ(LocalizationService::DefaultLocale(), std::nullopt);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"),
            "Error: no active and enabled Localization instances in scene.");
  EXPECT_FALSE(LocalizationService::DetectAndApplySystemLocale(true));
  EXPECT_EQ(LocalizationService::GetLocaleDatabase(), nullptr);
}

TEST_F(LocalizationServiceTest, LookupsWalkNeutralParentsAndReportErrors) {
  AddService("Localization", [](LocalizationService& s) { s._locales.push_back(Named("en-GB")); });
  Frame();
  auto& en = scene.create_object("English").add_component<FakeSource>();
  en.text = "Colour";
  auto& gb = scene.create_object("British").add_component<FakeSource>();
  gb.text = "Colour (GB)";
  LocalizationService::AddLocalizationSource("colour", "en", &en);
  LocalizationService::CurrentLocale(Named("en-GB"));
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("colour"), "Colour");
  LocalizationService::AddLocalizationSource("colour", "en-GB", &gb);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("colour"), "Colour (GB)");
  gb.has_text = false;  // a registered source without text gives null, with no further fallback
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("colour"), std::nullopt);

  EXPECT_EQ(LocalizationService::GetPhraseTranslation(""), "Error: phrase is null or empty");
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("missing"), "Error: phrase 'missing' not found.");
  LocalizationService::RemoveLocalizationSource("colour", "en-GB", &gb);
  LocalizationService::RemoveLocalizationSource("colour", "en", &en);
  // The phrase keeps its entry once all its sources have left.
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("colour"),
            "Error: phrase 'colour has no translation in en-GB nor its neutral locales.");
}

// A source that does not report its changes is read again on every look-up; the view gives what
// the copy gives, errors included.
TEST_F(LocalizationServiceTest, ViewsMatchCopiesAndSilentSourcesAreReadEachTime) {
  EXPECT_EQ(LocalizationService::GetPhraseTranslationView("p"),
            "Error: no active and enabled Localization instances in scene.");
  AddService();
  auto& source = scene.create_object("Texts").add_component<FakeSource>();
  source.text = "one";
  LocalizationService::AddLocalizationSource("p", "en", &source);
  const char* phrases[] = {"p", "", "missing"};
  for (const char* phrase : phrases)
    EXPECT_EQ(LocalizationService::GetPhraseTranslationView(phrase),
              LocalizationService::GetPhraseTranslation(phrase))
        << phrase;
  source.text = "two";
  EXPECT_EQ(LocalizationService::GetPhraseTranslationView("p"), "two");
  source.has_text = false;
  EXPECT_EQ(LocalizationService::GetPhraseTranslationView("p"), std::nullopt);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("p"), std::nullopt);
}

// A look-up with a kept PhraseId gives what the look-up by phrase gives, however the phrase, the
// sources or the registered service changed since the id was made.
TEST_F(LocalizationServiceTest, LookupsByInternedIdFollowThePhraseTheSourcesAndTheService) {
  AddService();
  auto& source = scene.create_object("Texts").add_component<ReportingSource>();
  source.text = "one";
  LocalizationService::AddLocalizationSource("p", "en", &source);
  LocalizationService::PhraseId id;
  std::optional<std::string> out;
  auto by_id = [&](std::string_view phrase) {
    LocalizationService::GetPhraseTranslation(phrase, id, out);
    EXPECT_EQ(out, LocalizationService::GetPhraseTranslation(phrase)) << phrase;
    return out.value_or("<null>");
  };
  EXPECT_EQ(by_id("p"), "one");
  source.set("two");
  EXPECT_EQ(by_id("p"), "two");
  // The same id for another phrase, as when a localizer's phrase field is written directly.
  EXPECT_EQ(by_id("q"), "Error: phrase 'q' not found.");
  LocalizationService::AddLocalizationSource("q", "en", &source);
  EXPECT_EQ(by_id("q"), "two");
  LocalizationService::CurrentLocale(Named("fr"));
  EXPECT_EQ(by_id("q"), "Error: phrase 'q has no translation in fr nor its neutral locales.");
  EXPECT_EQ(by_id(""), "Error: phrase is null or empty");

  // Another service takes over: the id of the first is renewed for it.
  LocalizationService* first = LocalizationService::Instance();
  first->set_enabled(false);
  AddService("Other");
  LocalizationService::AddLocalizationSource("p", "en", &source);
  source.set("three");
  EXPECT_NE(LocalizationService::Instance(), first);
  EXPECT_EQ(by_id("p"), "three");
  EXPECT_EQ(by_id("q"), "Error: phrase 'q' not found.");
}

TEST_F(LocalizationServiceTest, LaterSourceWinsAndIsNotReplacedByTheFirst) {
  AddService();
  auto& first = scene.create_object("First").add_component<FakeSource>();
  first.text = "one";
  auto& second = scene.create_object("Second").add_component<FakeSource>();
  second.text = "two";
  LocalizationService::AddLocalizationSource("p", "en", &first);
  LocalizationService::AddLocalizationSource("p", "en", &second);
  EXPECT_TRUE(
      Logged(LogType::Warning,
             "Multiple localization sources for phrase p, locale en, old source: First, new source: Second"));
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("p"), "two");
  LocalizationService::RemoveLocalizationSource("p", "en", &first);  // not the registered one: ignored
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("p"), "two");
  LocalizationService::RemoveLocalizationSource("p", "en", &second);
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("p"),
            "Error: phrase 'p has no translation in en nor its neutral locales.");
}

TEST_F(LocalizationServiceTest, DeliversChangedPairsOfTheExactLocaleOncePerFrame) {
  AddService("Localization", [](LocalizationService& s) { s._locales.push_back(Named("en-GB")); });
  Frame();
  LocalizationService::CurrentLocale(Named("en-GB"));
  auto& source = scene.create_object("Texts").add_component<FakeSource>();
  source.text = "Hi";
  auto& recorder = scene.create_object("Recorder").add_component<TranslationRecorder>();
  LocalizationService::AddTranslationChangeListener("hello", recorder.listener());
  LocalizationService::AddTranslationChangeListener("", recorder.listener());  // ignored

  LocalizationService::AddLocalizationSource("hello", "en", &source);     // parent: not delivered
  LocalizationService::AddLocalizationSource("hello", "en-GB", &source);  // marked three times
  LocalizationService::RemoveLocalizationSource("hello", "en-GB", &source);
  LocalizationService::AddLocalizationSource("hello", "en-GB", &source);
  LocalizationService::AddLocalizationSource("other", "en-GB", &source);  // no listener
  Frame();
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{"hello|en-GB|Hi"}));
  Frame();
  EXPECT_EQ(recorder.heard.size(), 1u);
}

// Which source holds each pair does not depend on how the pairs' locale names were first met
// (their ids lie in order, backwards or far apart), nor on how many locales a phrase has.
TEST_F(LocalizationServiceTest, RegistryKeepsEachPairsSourceWhateverTheLocalesIdsAre) {
  struct Case {
    const char* what;
    int locales;
    int spacing;    // names met between two of the phrase's locales
    bool backward;  // the phrase's locales first met in falling order
  };
  const Case cases[] = {
      {"few", 5, 0, false},
      {"many, in order", 300, 0, false},
      {"many, met backwards", 300, 0, true},
      {"many, far apart", 300, 40, false},
  };
  for (const Case& c : cases) {
    skimlark::Platform::instance().reset();
    skimlark::Scene fresh;  // a service of its own: its names are met in this case's order
    skimlark::Object& object = fresh.create_object("Localization");
    AddConfigured<LocalizationService>(object, [](LocalizationService& s) {
      s._databasePreset = LocalizationService::DatabasePreset::Locales;
      s._locales = {Named("en")};
      s._defaultLocale = Named("en");
      s._currentLocale = Named("en");
    });
    auto& a = fresh.create_object("A").add_component<FakeSource>();
    auto& b = fresh.create_object("B").add_component<FakeSource>();
    auto& other = fresh.create_object("Other").add_component<FakeSource>();
    auto name = [](int i) { return "l" + std::to_string(i); };
    // The order the service first meets the names in, which numbers them.
    for (int k = 0; k < c.locales; ++k) {
      const int i = c.backward ? c.locales - 1 - k : k;
      LocalizationService::AddLocalizationSource("order", name(i), &a);
      for (int f = 0; f < c.spacing; ++f)
        LocalizationService::AddLocalizationSource("order", name(i) + "-" + std::to_string(f), &a);
    }
    for (int i = 0; i < c.locales; ++i) LocalizationService::AddLocalizationSource("p", name(i), &a);
    for (int i = 0; i < c.locales; i += 3) LocalizationService::RemoveLocalizationSource("p", name(i), &a);
    for (int i = 1; i < c.locales; i += 3) LocalizationService::RemoveLocalizationSource("p", name(i), &b);
    for (int i = 2; i < c.locales; i += 3) LocalizationService::AddLocalizationSource("p", name(i), &other);
    log.take();
    // B takes over every pair: those A or the other source still held warn, naming it.
    for (int i = 0; i < c.locales; ++i) LocalizationService::AddLocalizationSource("p", name(i), &b);
    const std::vector<std::string> warned = Messages(log, LogType::Warning);
    std::vector<std::string> expected;
    for (int i = 0; i < c.locales; ++i)
      if (i % 3 != 0)
        expected.push_back("Multiple localization sources for phrase p, locale " + name(i) +
                           ", old source: " + (i % 3 == 1 ? "A" : "Other") + ", new source: B");
    ASSERT_EQ(warned.size(), expected.size()) << c.what;
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(warned[i].ends_with(expected[i])) << c.what;
    // And B, registered for every pair now, answers none twice.
    for (int i = 0; i < c.locales; ++i) LocalizationService::AddLocalizationSource("p", name(i), &b);
    EXPECT_EQ(Messages(log, LogType::Warning).size(), expected.size()) << c.what;
    // The current locale's pair, marked among all the others again and again, is delivered once.
    b.text = "bee";
    auto& recorder = fresh.create_object("Recorder").add_component<TranslationRecorder>();
    LocalizationService::AddTranslationChangeListener("p", recorder.listener());
    for (int round = 0; round < 2; ++round)
      for (int i = 0; i < c.locales; ++i) {
        if (i == c.locales / 2) LocalizationService::AddLocalizationSource("p", "en", round ? &b : &a);
        LocalizationService::RemoveLocalizationSource("p", name(i), &b);
        LocalizationService::AddLocalizationSource("p", name(i), &b);
      }
    fresh.step(1.0f / 60.0f);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"p|en|bee"})) << c.what;
    log.take();
  }
}

}  // namespace
