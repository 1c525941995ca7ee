/*
 * Tests how the platform layer turns its surroundings into values: locale variables into a
 * language name and culture, seconds into calendar dates, a seed into random numbers, links into
 * records or opener calls, and paths into file text. Tests that need a Platform build a fresh one,
 * so recorded links and a replaced clock stay within one test. Environment variables belong to the
 * whole process, so the tests that change them save the old values first and restore them at the
 * end.
 */
#include "engine/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "engine/load_error.h"
#include "engine/log.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using skimlark::LocalDateTime;
using skimlark::Platform;

// Sets the four locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment {
 public:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  LocaleEnvironment() {
    for (const char* name : kNames) {
      // The value is copied into a string at once, because the pointer from getenv may not survive
      // later changes to the environment. A variable that was not set gets no entry, which is how
      // the destructor tells "unset" from "set but empty".
      if (const char* v = std::getenv(name)) saved_[name] = v;
      ::unsetenv(name);
    }
  }
  ~LocaleEnvironment() {
    for (const char* name : kNames) {
      auto it = saved_.find(name);
      if (it == saved_.end())
        ::unsetenv(name);
      else
        ::setenv(name, it->second.c_str(), 1);
    }
  }
  void set(const char* name, const char* value) { ::setenv(name, value, 1); }

 private:
  std::map<std::string, std::string> saved_;
};

TEST(Platform, LanguageAndCultureFromTheEnvironment) {
  // A null column leaves its variable unset, while "" sets it to an empty value, which is passed
  // over. The rows fix the precedence LANGUAGE, LC_ALL, LC_MESSAGES, LANG. A "C" in LC_ALL still
  // wins over pt_BR in LANG, giving Unknown and en-US, whereas xx_YY has no known language but
  // keeps its culture, xx-YY.
  const struct {
    const char* language_var;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* language;
    const char* culture;
  } cases[] = {
      {nullptr, nullptr, nullptr, "pt_BR.UTF-8", "Portuguese", "pt-BR"},
      {nullptr, nullptr, nullptr, "de_DE@euro", "German", "de-DE"},
      {nullptr, nullptr, nullptr, "fr", "French", "fr"},
      {nullptr, nullptr, "it_IT.UTF-8", "en_US.UTF-8", "Italian", "it-IT"},
      {nullptr, "es_MX.UTF-8", "it_IT.UTF-8", "en_US.UTF-8", "Spanish", "es-MX"},
      {"ja_JP:en_US", "es_MX.UTF-8", nullptr, nullptr, "Japanese", "ja-JP"},
      {":nl", nullptr, nullptr, nullptr, "Dutch", "nl"},
      {"", nullptr, nullptr, "pt_PT", "Portuguese", "pt-PT"},
      {nullptr, nullptr, nullptr, nullptr, "Unknown", "en-US"},
      {nullptr, "C", nullptr, "pt_BR.UTF-8", "Unknown", "en-US"},
      {nullptr, nullptr, nullptr, "POSIX", "Unknown", "en-US"},
      {nullptr, nullptr, nullptr, "C.UTF-8", "Unknown", "en-US"},
      {nullptr, nullptr, nullptr, "xx_YY", "Unknown", "xx-YY"},
      {nullptr, nullptr, nullptr, "not a locale!", "Unknown", "en-US"},
  };
  for (const auto& c : cases) {
    // Built inside the loop so that each row starts with all four variables unset; its destructor
    // runs before the next row.
    LocaleEnvironment env;
    if (c.language_var) env.set("LANGUAGE", c.language_var);
    if (c.lc_all) env.set("LC_ALL", c.lc_all);
    if (c.lc_messages) env.set("LC_MESSAGES", c.lc_messages);
    if (c.lang) env.set("LANG", c.lang);
    Platform p;
    p.read_environment();
    EXPECT_EQ(p.system_language, c.language) << (c.lang ? c.lang : "-");
    EXPECT_EQ(p.current_culture, c.culture) << (c.lang ? c.lang : "-");
  }
}

// Upper case and the three-letter "ita" are accepted; a single letter, a digit in the code or an
// empty code gives "Unknown" instead of an error.
TEST(Platform, LanguageNamesForCodes) {
  EXPECT_EQ(Platform::language_name_for_code("pt"), "Portuguese");
  EXPECT_EQ(Platform::language_name_for_code("DE"), "German");
  EXPECT_EQ(Platform::language_name_for_code("ita"), "Italian");
  EXPECT_EQ(Platform::language_name_for_code("zz"), "Unknown");
  EXPECT_EQ(Platform::language_name_for_code("p"), "Unknown");
  EXPECT_EQ(Platform::language_name_for_code("p1"), "Unknown");
  EXPECT_EQ(Platform::language_name_for_code(""), "Unknown");
}

TEST(LocalDateTime, FormatsAndParses) {
  LocalDateTime t{2024, 2, 29, 23, 5, 9};
  EXPECT_EQ(t.to_string(), "2024-02-29T23:05:09");
  EXPECT_EQ(LocalDateTime::parse("2024-02-29T23:05:09"), t);
  EXPECT_EQ(LocalDateTime::parse("0001-01-01T00:00:00")->to_string(), "0001-01-01T00:00:00");
  // Each string breaks one rule and must give an empty optional. Some are impossible dates or
  // times, such as 29 February in the non-leap year 2023; others break the fixed layout, with a
  // one-digit month, a trailing Z or a sign where a digit belongs.
  for (const char* bad :
       {"2023-02-29T00:00:00", "2024-13-01T00:00:00", "2024-04-31T00:00:00", "2024-01-01T24:00:00",
        "2024-01-01T00:60:00", "2024-01-01T00:00:60", "2024-01-01 00:00:00", "2024-1-01T00:00:00",
        "2024-01-01T00:00:0x", "2024-01-01T00:00:00Z", "+024-01-01T00:00:00", ""})
    EXPECT_FALSE(LocalDateTime::parse(bad)) << bad;
}

TEST(LocalDateTime, SecondsAndDayArithmetic) {
  EXPECT_EQ((LocalDateTime{1970, 1, 1, 0, 0, 0}.to_seconds()), 0);
  // 1 March 2000 is day 11017 after the epoch, and 11017 * 86400 = 951868800. The outer
  // parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((LocalDateTime{2000, 3, 1, 0, 0, 0}.to_seconds()), 951868800);
  // Negative seconds must round down to the previous day: -1 is day -1 at second 86399, not day 0.
  EXPECT_EQ(LocalDateTime::from_seconds(-1).to_string(), "1969-12-31T23:59:59");
  // The century rows tell the leap rules apart: 2100 is not divisible by 400, so one day after 28
  // February is 1 March, while 2000 has a 29 February and needs two days.
  const struct {
    const char* from;
    std::int64_t seconds;
    const char* to;
  } cases[] = {
      {"2024-02-28T12:00:00", 86400, "2024-02-29T12:00:00"},
      {"2023-02-28T12:00:00", 86400, "2023-03-01T12:00:00"},
      {"2023-12-31T23:59:59", 1, "2024-01-01T00:00:00"},
      {"2024-03-01T00:00:00", -86400, "2024-02-29T00:00:00"},
      {"2100-02-28T00:00:00", 86400, "2100-03-01T00:00:00"},
      {"2000-02-28T00:00:00", 2 * 86400, "2000-03-01T00:00:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LocalDateTime::parse(c.from)->plus_seconds(c.seconds).to_string(), c.to);
}

TEST(Platform, ThreadIdsCountFromTheMainThread) {
  // The constant is both condition and message: when it is not null, the test is skipped and the
  // text printed.
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  EXPECT_EQ(skimlark::thread_id(), 1);
  int first = 0, second = 0;
  // Joining before the next thread starts means the first has already ended, so a larger second id
  // shows that ids are not reused. It also makes the captured int readable without a race.
  std::thread([&] { first = skimlark::thread_id(); }).join();
  std::thread([&] { second = skimlark::thread_id(); }).join();
  EXPECT_GT(first, 1);
  EXPECT_GT(second, first);
  EXPECT_EQ(skimlark::thread_id(), 1);
}

TEST(Platform, SeededRandomRangesIncludeBothEnds) {
  Platform p;
  p.seed(42);
  std::vector<int> first;
  std::set<int> seen;
  // With 400 draws over five values, missing one is practically impossible for an even generator,
  // and the fixed seed makes the outcome the same in each run.
  for (int i = 0; i < 400; ++i) {
    int v = p.random_range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 7);
    seen.insert(v);
    first.push_back(v);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7}));
  // Seeding again must replay the sequence, so the draws below use the same range and order as the
  // first loop.
  p.seed(42);
  for (int expected : first) ASSERT_EQ(p.random_range(3, 7), expected);
  EXPECT_EQ(p.random_range(9, 9), 9);
  // This range holds 2^32 values, one more than a 32-bit unsigned count can express.
  int wide = p.random_range(INT32_MIN, INT32_MAX);
  (void)wide;  // the whole range must neither overflow nor loop
  EXPECT_EQ(p.random_range(-2, -2), -2);
}

TEST(Platform, LinksAreRecordedAndOnlySafeSchemesAccepted) {
  Platform p;
  // Must exist before the first open_link, since the warnings are checked by count and index. Ten
  // links are tried: three are accepted and seven refused, with one warning each.
  skimlark::LogCapture log;
  p.open_link("market://details?id=com.example.game");
  p.open_link("https://example.com/channel");
  p.open_link("HTTP://example.com/");
  p.open_link("file:///etc/passwd");
  p.open_link("javascript:alert(1)");
  p.open_link("--help");
  p.open_link("");
  // What is checked is what is opened: a NUL would cut the opener's argument short.
  p.open_link(std::string_view("https://example.com/\0--help", 27));
  p.open_link("https://example.com/\x1b]0;title\x07");
  p.open_link("https://example.com/a\nb");
  // Accepted links are kept in call order and exactly as given, upper-case scheme included.
  EXPECT_EQ(p.opened_links(),
            (std::vector<std::string>{"market://details?id=com.example.game", "https://example.com/channel",
                                      "HTTP://example.com/"}));
  ASSERT_EQ(log.lines().size(), 7u);
  for (const auto& line : log.lines()) EXPECT_EQ(line.type, skimlark::LogType::Warning);
  // Index 4 is the fifth refusal, after file, javascript, --help and the empty link. The NUL
  // appears in the message as visible text.
  EXPECT_EQ(log.lines()[4].text,
            "Not opening link 'https://example.com/\\u0000--help': it holds a control character.");
  // The raw escape byte must not reach the log, where a terminal would act on it.
  EXPECT_EQ(log.lines()[5].text.find('\x1b'), std::string::npos);
  p.reset();
  EXPECT_TRUE(p.opened_links().empty()) << "a reset forgets the links";
}

#ifndef __EMSCRIPTEN__
// The desktop's opener, a stand-in on PATH that talks on both its outputs: what it says goes to
// the opener's log, never to the game's terminal.
TEST(Platform, TheOpenersOutputGoesToItsLog) {
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  test_support::TempDir dir;
  std::filesystem::create_directories(dir / "bin");
  // PATH will hold only this directory, so the script relies on nothing but the shell's absolute
  // path and echo, a shell builtin.
  test_support::write_file(dir / "bin/xdg-open", "#!/bin/sh\necho \"opening $1\"\necho 'no browser' >&2\n");
  std::filesystem::permissions(dir / "bin/xdg-open", std::filesystem::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir / "bin").c_str(), 1);
  Platform p;
  // With recording off, open_link runs the xdg-open found on PATH.
  p.record_links = false;
  p.opener_log = dir / "opener.log";
  // Capturing redirects the process's output descriptors, so it must begin before the openers
  // start; text from a child that inherited them would then show up here too.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  p.open_link("https://example.com/channel");
  p.open_link("https://example.com/store");
  // The openers run on their own; their lines are awaited, not their ends.
  const std::vector<std::string> expected = {"opening https://example.com/channel\n",
                                             "opening https://example.com/store\n", "no browser\n"};
  auto all_said = [&](const std::string& said) {
    for (const std::string& line : expected)
      if (said.find(line) == std::string::npos) return false;
    // Both openers write this same line, so one match is not enough: the first and last positions
    // differ only when it occurs at least twice.
    return said.find("no browser\n") != said.rfind("no browser\n");  // once from each
  };
  std::string said;
  // Polls every 10 ms for about ten seconds at most, and stops as soon as all the lines are there.
  // The captures are read only afterwards, when the openers have had their say.
  for (int i = 0; i < 1000 && !all_said(said); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    said = test_support::read_file(dir / "opener.log");
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_TRUE(all_said(said)) << said;
}
#endif

TEST(Platform, InjectedClockIsWhatLocalNowReturns) {
  Platform p;
  LocalDateTime fixed{2030, 6, 15, 8, 30, 0};
  // The lambda holds a reference, so the local date must outlive each call of the clock.
  p.local_now = [&] { return fixed; };
  EXPECT_EQ(p.local_now(), fixed);
  p.reset();
  ASSERT_TRUE(p.local_now) << "a reset gives the real clock back";
}

TEST(Platform, TextFilesLoadRelativeToTheirBase) {
  test_support::TempDir dir;
  std::filesystem::create_directories(dir / "texts");
  // Binary mode keeps \r\n as written. The temporary stream closes at the end of the statement, so
  // the content is on disk before it is loaded.
  std::ofstream(dir / "texts" / "hello.txt", std::ios::binary) << "Hello\r\nWorld\0!";
  EXPECT_EQ(skimlark::load_text_file("texts/hello.txt", dir.path().string()), "Hello\r\nWorld");
  // An absolute path ignores the base, even one that does not exist.
  EXPECT_EQ(skimlark::load_text_file((dir / "texts" / "hello.txt").string(), "/elsewhere"), "Hello\r\nWorld");
  // Caught by hand, not with EXPECT_THROW, because the error must also name the resolved path and
  // not the relative one passed in.
  try {
    skimlark::load_text_file("missing.txt", dir.path().string());
    ADD_FAILURE() << "no error";
  } catch (const skimlark::LoadError& e) {
    EXPECT_EQ(e.file(), (dir / "missing.txt").string());
  }
  // A directory exists but is not loadable text, so it must fail like a missing file.
  EXPECT_THROW(skimlark::load_text_file("texts", dir.path().string()), skimlark::LoadError);
}

}  // namespace
