/*
 * Starts a headless session from fixed options and drives it through the session's runner, one
 * script line at a time. Tests send lines, take a dump, then look objects up in it by path. A dump
 * is a snapshot, so it has to be taken again after further lines.
 */
#include "tests/app/game_play.h"

#include <gtest/gtest.h>

#include <sstream>

namespace app_test {

// `dir_` is declared before `data_dir_` in the class, so the temporary folder exists when the
// default path is built from it.
GamePlay::GamePlay(std::string now, std::filesystem::path data_dir, app::AdsMode ads, std::string lang)
    : data_dir_(data_dir.empty() ? dir_ / "data" : std::move(data_dir)) {
  app::Options options;
  options.headless = true;
  options.data_dir = data_dir_.string();
  options.seed = 3;
  options.lang = std::move(lang);
  options.ads = ads;
  options.now = skimlark::LocalDateTime::parse(now);
  std::string error;
  session_ = app::Session::start(options, true, error);
  EXPECT_TRUE(session_) << error;
}

void GamePlay::line(const std::string& text) {
  std::ostringstream out;
  const std::string error = session_->runner()->run_line(text, out);
  ASSERT_EQ(error, "") << text;
}

std::string GamePlay::try_line(const std::string& text) {
  std::ostringstream out;
  return session_->runner()->run_line(text, out);
}

Json GamePlay::dump() { return session_->runner()->dump(); }

// The result points into `dump`, which must outlive it.
const Json* GamePlay::object(const Json& dump, const std::string& path) {
  for (const Json& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

bool GamePlay::shown(const Json& dump, const std::string& path) {
  const Json* o = object(dump, path);
  return o && (*o)["active"].get<bool>();
}

std::optional<std::pair<float, float>> GamePlay::centre(const Json& dump, const std::string& path) {
  const Json* o = object(dump, path);
  if (!o || !o->contains("rect")) return std::nullopt;
  const Json& r = (*o)["rect"];
  // The rectangle is x, y, width, height: [100, 40, 60, 20] has its centre at (130, 50).
  return std::pair{r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
}

}  // namespace app_test
