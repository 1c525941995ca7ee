#include "sdk/analytics.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace {

using sdk::Analytics;
using sdk::DependencyStatus;

// A file that can't be opened gives an empty vector, the same as an empty file.
std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Without threads (the web build) the check completes on the main thread, inside the call.
TEST(Analytics, TheCheckCompletesOnAnotherThreadWhateverItsStatus) {
  for (DependencyStatus status : {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
    Analytics analytics;
    analytics.set_simulated_status(status);
    std::thread::id completed_on;
    // Starts as a status that the loop doesn't use, so a callback that never ran fails the
    // comparison below.
    DependencyStatus reported = DependencyStatus::UnavailableOther;
    analytics.check_and_fix_dependencies_async([&](DependencyStatus s) {
      completed_on = std::this_thread::get_id();
      reported = s;
      // Enabling collection from inside the callback must work on whichever thread runs it.
      analytics.set_analytics_collection_enabled(true);
    });
#ifdef SKIMLARK_NO_THREADS
    EXPECT_EQ(completed_on, std::this_thread::get_id());
#endif
    // The callback writes the local variables without a lock, so with threads they may be read
    // only after this wait. Without threads they are already set when the call returns, which is
    // why that check stands before the wait.
    analytics.wait_for_checks();
#ifndef SKIMLARK_NO_THREADS
    EXPECT_NE(completed_on, std::this_thread::get_id());
#endif
    EXPECT_EQ(reported, status);
    EXPECT_TRUE(analytics.collection_enabled());
  }
}

TEST(Analytics, EventsWaitForCollectionAndAreAppendedAsJsonLines) {
  test_support::TempDir dir;
  {
    Analytics analytics;
    analytics.open(dir.path());
    analytics.log_event("VideoAd", {{"VAd", "VAds"}});
    EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl")) << "collection is still off";
    // Enabling collection also writes out the event held back so far: VideoAd becomes the first
    // line of the file, ahead of Other.
    analytics.set_analytics_collection_enabled(true);
    analytics.log_event("Other", {{"a", "1"}, {"b", "say \"hi\""}});
    EXPECT_EQ(analytics.events_json(), nlohmann::ordered_json::parse(R"([
      {"name": "VideoAd", "params": {"VAd": "VAds"}},
      {"name": "Other", "params": {"a": "1", "b": "say \"hi\""}}])"));
  }
  {
    Analytics later;  // a later start appends
    later.open(dir.path());
    later.set_analytics_collection_enabled(true);
    later.log_event("VideoAd", {{"VAd", "VAds"}});
    EXPECT_EQ(later.events().size(), 1u) << "dump shows this run's events only";
  }
  // Two lines from the first run and one from the second, in logging order. Quotes inside a value
  // are escaped, so an event stays on one line.
  EXPECT_EQ(lines_of(dir / "events.jsonl"), (std::vector<std::string>{
                                                R"({"name":"VideoAd","params":{"VAd":"VAds"}})",
                                                R"({"name":"Other","params":{"a":"1","b":"say \"hi\""}})",
                                                R"({"name":"VideoAd","params":{"VAd":"VAds"}})",
                                            }));
}

TEST(Analytics, NothingIsWrittenWhileCollectionStaysOff) {
  test_support::TempDir dir;
  {
    // The inner scope destroys the object before the file is looked for, so a write at destruction
    // would be noticed too.
    Analytics analytics;
    analytics.open(dir.path());
    analytics.log_event("VideoAd", {{"VAd", "VAds"}});
    EXPECT_EQ(analytics.events().size(), 1u);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl"));
}

// A file that cannot take events is said once per start, however many events follow; each run's
// events are still shown.
TEST(Analytics, AnEventsFileThatIsNotARegularFileIsReportedOncePerStart) {
  // Skips the whole table, not just the FIFO row, where FIFOs can't be made.
  if (test_support::kNoFifos) GTEST_SKIP() << test_support::kNoFifos;
  const struct {
    const char* what;
    void (*make)(const std::filesystem::path& file, const std::filesystem::path& dir);
    const char* reason;
  } cases[] = {
      {"a directory", [](const auto& file, const auto&) { std::filesystem::create_directory(file); },
       "a directory, not a regular file"},
      {"a FIFO", [](const auto& file, const auto&) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
       "not a regular file"},
      {"a link",
       [](const auto& file, const auto& dir) {
         // The target exists and is a regular file, so the refusal is due to the link itself and
         // not to a dangling one.
         test_support::write_file(dir / "elsewhere", "");
         std::filesystem::create_symlink(dir / "elsewhere", file);
       },
       "a symbolic link, not a regular file"},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    c.make(dir / "events.jsonl", dir.path());
    // The obstacle stays in place for the second start, which must report it again with one line
    // of its own.
    for (int start = 0; start < 2; ++start) {
      skimlark::LogCapture log;
      Analytics analytics;
      analytics.open(dir.path());
      analytics.set_analytics_collection_enabled(true);
      for (int i = 0; i < 5; ++i) analytics.log_event("VideoAd", {{"VAd", "VAds"}});
      EXPECT_EQ(analytics.events().size(), 5u) << c.what;
      // Five events give one line, not five. This is an ASSERT because the next check indexes that
      // line.
      ASSERT_EQ(log.lines().size(), 1u) << c.what;
      EXPECT_NE(log.lines()[0].text.find(std::string("events.jsonl: ") + c.reason), std::string::npos)
          << log.lines()[0].text;
    }
  }
}

}  // namespace
