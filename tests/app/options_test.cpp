/*
 * Checks how a command line becomes options, and how those options then settle the data directory
 * and the platform's language and culture. The tests call the app's functions directly and compare
 * the returned values or error texts. Environment variables come from a map handed in as a lookup
 * function, so the machine's own settings don't matter.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using app::parse_options;

TEST(Options, ReadsEveryOption) {
  // The data directory is given as `--name=value` and the other values as separate arguments, so
  // both forms are covered.
  auto parsed = parse_options({"--headless", "--scene", "s.json", "--assets", "/opt/a", "--data-dir=/tmp/d",
                               "--seed", "42", "--lang", "pt", "--culture", "pt-BR", "--now",
                               "2024-02-29T10:00:00", "--fps", "30", "--ads", "never", "script.txt"});
  ASSERT_EQ(parsed.error, "");
  const app::Options& o = parsed.options;
  EXPECT_TRUE(o.headless);
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.scene, "s.json");
  EXPECT_EQ(o.data_dir, "/tmp/d");
  EXPECT_EQ(o.assets, "/opt/a");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.lang, "pt");
  EXPECT_EQ(o.culture, "pt-BR");
  EXPECT_EQ(o.now, (skimlark::LocalDateTime{2024, 2, 29, 10, 0, 0}));
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.ads, app::AdsMode::Never);
  EXPECT_EQ(o.script, "script.txt");

  auto defaults = parse_options(std::vector<std::string>{});
  EXPECT_EQ(defaults.error, "");
  EXPECT_FALSE(defaults.options.headless);
  EXPECT_EQ(defaults.options.fps, 60);
  EXPECT_EQ(defaults.options.ads, app::AdsMode::Ready);
  EXPECT_FALSE(defaults.options.seed);
  // A lone dash is a script name, not an unknown option.
  EXPECT_EQ(parse_options({"--headless", "-"}).options.script, "-");
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    const char* error_part;
  } cases[] = {
      {{"--scene"}, "--scene needs a value"},
      {{"--scene="}, "--scene needs a file path"},
      {{"--seed", "-1"}, "--seed takes a whole number"},
      {{"--seed", "12abc"}, "--seed takes a whole number"},
      {{"--fps", "0"}, "--fps takes a whole number"},
      {{"--fps", "60.5"}, "--fps takes a whole number"},
      {{"--now", "2023-02-29T00:00:00"}, "--now takes a local time YYYY-MM-DDTHH:MM:SS"},
      {{"--ads", "sometimes"}, "--ads takes ready or never"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"a.txt", "b.txt"}, "only one script"},
  };
  // Only a part of each message is compared, leaving the rest of its wording free. "12abc" catches
  // a number reader that stops at the first letter, and February 29 is refused because 2023 is no
  // leap year.
  for (const auto& c : cases) {
    auto parsed = parse_options(c.args);
    EXPECT_NE(parsed.error.find(c.error_part), std::string::npos) << c.args[0] << ": " << parsed.error;
  }
}

TEST(Options, DataDirectoryFallsBackThroughXdgAndHome) {
  std::map<std::string, std::string> env;
  // Gives null for an unset variable, as getenv does, and sees each later change to `env`.
  auto get = [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  app::Options o;
  EXPECT_EQ(app::resolve_data_dir(o, get), "");
  env["HOME"] = "/home/player";
  EXPECT_EQ(app::resolve_data_dir(o, get), "/home/player/.local/share/skimlark");
  env["XDG_DATA_HOME"] = "relative/ignored";
  // A relative XDG_DATA_HOME counts as unset, so the path under HOME still wins.
  EXPECT_EQ(app::resolve_data_dir(o, get), "/home/player/.local/share/skimlark");
  env["XDG_DATA_HOME"] = "/data";
  EXPECT_EQ(app::resolve_data_dir(o, get), "/data/skimlark");
  o.data_dir = "given";
  // The option beats both variables and is used as it stands, with no program folder added.
  EXPECT_EQ(app::resolve_data_dir(o, get), "given");
}

TEST(Options, LanguageOverrideTakesNamesOrCodes) {
  const struct {
    const char* lang;
    const char* system_language;
  } cases[] = {{"pt", "Portuguese"}, {"DE", "German"}, {"Italian", "Italian"}, {"Klingon", "Klingon"}};
  // Codes match in either case, while a full or unknown name passes through unchanged. The culture
  // comes from its own option: "DE" still leaves pt-BR in place.
  for (const auto& c : cases) {
    skimlark::Platform platform;
    app::Options o;
    o.lang = c.lang;
    o.culture = "pt-BR";
    app::apply_to_platform(o, platform);
    EXPECT_EQ(platform.system_language, c.system_language);
    EXPECT_EQ(platform.current_culture, "pt-BR");
  }
}

}  // namespace
