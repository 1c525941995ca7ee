// Look-ups and message formatting from other threads through the service's snapshots, while the
// main thread switches locales. The texts are ICU messages, so only where ICU is built.
#ifdef SKIMLARK_ICU

#include "brambleworks/core/phrase_snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "brambleworks/scene/standalone_translation_source.h"
#include "tests/localization/scene/service_fixture.h"
#include "tests/support/child_process.h"

namespace {

using namespace localization_test;
using Brambleworks::Localization::PhraseSnapshot;
using Brambleworks::Localization::Source::StandaloneTranslationSource;
using Data = StandaloneTranslationSource::TranslationData;
using Pair = StandaloneTranslationSource::StringPair;

class PhraseSnapshotTest : public ServiceTest {
 protected:
  // Fills two sources. "Messages" marks its texts as ICU messages; "Plain" does not, so its "{0}"
  // is ordinary text. The French "bad" lacks a closing brace and cannot be parsed, while its
  // English text can, which gives the fallback check something to fall back to.
  void AddTexts() {
    AddConfigured<StandaloneTranslationSource>(scene.create_object("Messages"), [](auto& s) {
      s._icuMessages = true;
      s._translationList = {
          Data("found", {Pair("en", "{player} found {count, plural, one {# coin} other {# coins}}"),
                         Pair("fr", "{player} a trouvé {count, plural, one {# pièce} other {# pièces}}")}),
          Data("bad", {Pair("en", "{count} left"), Pair("fr", "{count, plural, one {#}")})};
    });
    AddConfigured<StandaloneTranslationSource>(scene.create_object("Plain"), [](auto& s) {
      s._translationList = {Data("hello", {Pair("en", "Hello {0}"), Pair("fr", "Bonjour {0}")})};
    });
  }
};

TEST_F(PhraseSnapshotTest, ASnapshotKeepsOneLocaleUntilTheNextFrameSwapsIn) {
  EXPECT_EQ(LocalizationService::Snapshot(), nullptr) << "no service";
  AddService();
  AddTexts();
  Frame();
  std::shared_ptr<const PhraseSnapshot> english = LocalizationService::Snapshot();
  ASSERT_NE(english, nullptr) << "made at once on the main thread";
  EXPECT_EQ(english->locale(), "en");
  EXPECT_EQ(english->Translation("hello"), "Hello {0}");
  // A count of 2 picks the "other" branch, where # prints the number.
  EXPECT_EQ(english->Message("found", {{"player", "Ada"}, {"count", 2}}), "Ada found 2 coins");
  EXPECT_EQ(english->Message("hello", {{"0", 1}}), "Hello {0}") << "not a message: as the plain look-up";
  EXPECT_EQ(english->Translation("absent"), "Error: phrase 'absent' not found.");
  EXPECT_EQ(english->Category(1), Brambleworks::Localization::PluralCategory::One);

  // The switch alone leaves the published snapshot in place, so the pointer comparison below still
  // finds the English one until Frame() has run.
  LocalizationService::CurrentLocale(Named("fr"));
  EXPECT_EQ(LocalizationService::Snapshot(), english) << "swapped at the next frame, not before";
  Frame();
  std::shared_ptr<const PhraseSnapshot> french = LocalizationService::Snapshot();
  EXPECT_EQ(french->locale(), "fr");
  EXPECT_EQ(french->Message("found", {{"player", "Ada"}, {"count", 1}}), "Ada a trouvé 1 pièce");
  EXPECT_EQ(french->Message("bad", {{"count", 3}}), "3 left") << "the default locale's text in its place";
  EXPECT_EQ(english->Translation("hello"), "Hello {0}") << "a held snapshot stays as it was";
  Frame();
  EXPECT_EQ(LocalizationService::Snapshot(), french) << "nothing changed: the same snapshot";
}

// Four threads format and look up without pause while the main thread switches locales frame
// after frame; each answer belongs wholly to the locale of the snapshot it came from. Run under
// ThreadSanitizer by the tsan tree.
TEST_F(PhraseSnapshotTest, FourThreadsFormatWhileTheMainThreadSwitches) {
  // The constant is both the switch and the skip message: a null value lets the test run.
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  AddService();
  AddTexts();
  Frame();
  ASSERT_NE(LocalizationService::Snapshot(), nullptr);
  // Written by the main thread and read by the workers, so it has to be atomic. The workers report
  // through the counters below, which are checked after they have ended.
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0}, formatted{0};
  std::vector<std::thread> threads;
  // t is captured by value because the loop changes it while the thread runs. The rest is captured
  // by reference, so the threads must be joined before these locals go.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::optional<std::string> out;
      // Thread t formats t, t + 4, t + 8 and so on, so no two threads share a number.
      for (std::int64_t n = t; !stop.load(); n += 4) {
        // Taken anew in each round and held through both look-ups, so both answers are judged by
        // the locale of the snapshot they came from.
        std::shared_ptr<const PhraseSnapshot> snapshot = LocalizationService::Snapshot();
        if (!snapshot) continue;
        bool french = snapshot->locale() == "fr";
        snapshot->Message("found", {{"player", "Ada"}, {"count", n % 1000}}, out);
        std::string expected = french ? "Ada a trouvé " : "Ada found ";
        // Just the start is compared, since the number and plural form vary with n; rfind from
        // position 0 can match nowhere else.
        if (!out || out->rfind(expected, 0) != 0) ++wrong;
        snapshot->Translation("hello", out);
        if (out != (french ? "Bonjour {0}" : "Hello {0}")) ++wrong;
        ++formatted;
      }
    });
  const Locale locales[] = {Named("fr"), Named("en")};
  // Even rounds select "fr", odd ones "en". At least 200 frames run, and more until 1000 rounds
  // are formatted, so slow threads still meet switches.
  for (int i = 0; i < 200 || formatted.load() < 1000; ++i) {
    LocalizationService::CurrentLocale(locales[i & 1]);
    Frame();
  }
  // Has to come before the joins: the workers' loops end when they read true.
  stop = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace

#endif  // SKIMLARK_ICU
