/*
 * Checks that the saved locale and the timing of file watching depend on the installed host and
 * not on the engine. A fake host keeps settings in a map and a clock that stands still until the
 * test moves it. The fixture installs it before the test body and puts the engine's host back
 * afterwards. The test first restores and saves a locale through the fake, then rewrites a watched
 * CSV file and moves the clock to make the new text appear.
 */
#include "brambleworks/scene/engine_host_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "brambleworks/scene/file_translation_source.h"
#include "engine/settings_store.h"
#include "tests/localization/scene/service_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace localization_test;
using Brambleworks::HostServices;
using Brambleworks::LogLevel;
using Brambleworks::Localization::Source::CsvTranslationSource;
using Brambleworks::Localization::Source::FileTranslationSource;

constexpr std::string_view kKey = "brambleworks.localization.currentlocale";

// A host of its own: settings in a map, a clock the test moves by hand.
class FakeHost final : public HostServices {
 public:
  void Log(LogLevel, const std::type_info*, std::string_view) const override {}
  std::string CurrentCulture() const override { return "en-US"; }
  // An absent key gives nullopt, which keeps it apart from a setting stored as an empty string.
  std::optional<std::string> ReadSetting(std::string_view key) const override {
    auto found = settings.find(std::string(key));
    if (found == settings.end()) return std::nullopt;
    return found->second;
  }
  void WriteSetting(std::string_view key, std::string_view value) const override {
    settings[std::string(key)] = std::string(value);
  }
  double Seconds() const override { return seconds; }

  // Mutable because WriteSetting is const in the interface and still has to record what it is
  // given.
  mutable std::map<std::string, std::string> settings;
  double seconds = 100.0;
};

class HostServicesTest : public ServiceTest {
 protected:
  HostServicesTest() { Brambleworks::SetHostServices(&host); }
  // Runs before the host member is destroyed, so the installed pointer is replaced while it is
  // still valid. The base fixture is torn down later, with the engine's host in place.
  ~HostServicesTest() override { Brambleworks::Localization::UseEngineHostServices(); }
  FakeHost host;
};

TEST_F(HostServicesTest, SavedChoiceAndWatchClockGoThroughTheInstalledHost) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the web toolchain's file system cannot set a file's modification time";
#endif
  // Must be set before the service is added, because the service restores the saved locale when it
  // registers.
  host.settings[std::string(kKey)] = "fr";
  AddService("Localization", [](LocalizationService& s) { s._saveLocale = true; });
  EXPECT_EQ(LocalizationService::CurrentLocale().Name(), "fr");
  LocalizationService::CurrentLocale(Named("ar"));
  EXPECT_EQ(host.settings[std::string(kKey)], "ar");
  EXPECT_FALSE(scene.settings().has_key(kKey));  // the engine's store is left alone

  test_support::TempDir dir;
  const std::filesystem::path file = dir / "texts.csv";
  // Sets the modification time explicitly, so two writes in quick succession still differ: the
  // second is dated ten seconds ahead.
  auto write = [&](std::string_view text, int seconds_later) {
    std::ofstream(file, std::ios::binary) << text;
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds_later));
  };
  write("phrase,ar\nhello,Marhaba\n", 0);
  FileTranslationSource::watch_files = true;
  AddConfigured<CsvTranslationSource>(scene.create_object("Csv"), [&](CsvTranslationSource& s) {
    s._textAsset = {"texts.csv", "phrase,ar\nhello,Marhaba\n", true, file.string()};
  });
  Frame();  // the first look notes the file's time
  write("phrase,ar\nhello,Ahlan\n", 10);
  // The scene's own time runs on, the host's clock stands still: no look is due yet.
  for (int i = 0; i < 180; ++i) Frame();
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Marhaba");
  // One full interval on the host's clock makes the next look due, and a single frame then picks
  // up the new text.
  host.seconds += FileTranslationSource::kWatchInterval;
  Frame();
  EXPECT_EQ(LocalizationService::GetPhraseTranslation("hello"), "Ahlan");
  // The flag is static and would stay on for tests that run later in the same process.
  FileTranslationSource::watch_files = false;
}

}  // namespace
