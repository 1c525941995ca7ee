#pragma once

// A headless run of the shipped game scene started as the program starts one (app::Session),
// driven line by line as a script would be, with the dump read back as JSON. Tests play it
// through presses at canvas points, as a finger does.

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "tests/support/temp_dir.h"

namespace app_test {

/// The game's screens, each made active by its path, so that every localized label of the game
/// shows its text at once.
inline constexpr const char* kGameScreens[] = {"Canvas/Startscreen",
                                               "Canvas/mainscreen",
                                               "Canvas/mainscreen/instructions",
                                               "Canvas/endscreen",
                                               "Canvas/endscreen/uselifetoken",
                                               "Canvas/store",
                                               "Canvas/store/Not enough coins",
                                               "Canvas/optionsscreen",
                                               "Canvas/ratescreen",
                                               "Canvas/dailyrewardscreen",
                                               "Canvas/howtoplay",
                                               "Advert screen",
                                               "Banner"};

using Json = nlohmann::ordered_json;

class GamePlay {
 public:
  /// Starts a run on `data_dir` (a fresh one in a temporary folder when empty) at local time
  /// `now`, with seed 3, on a device whose system language is `lang`.
  explicit GamePlay(std::string now = "2026-01-05T10:00:00", std::filesystem::path data_dir = {},
                    app::AdsMode ads = app::AdsMode::Ready, std::string lang = "English");

  /// Runs one script line; fails the test on a bad line.
  void line(const std::string& text);
  /// Runs one script line and gives its error ("" for a good line).
  std::string try_line(const std::string& text);
  /// The state as `dump` prints it.
  Json dump();
  skimlark::Scene& scene() { return session_->scene(); }
  /// The run's advertising stand-in.
  sdk::Advertising& ads() { return session_->ads(); }

  /// The dump entry of the object at `path`, or null.
  static const Json* object(const Json& dump, const std::string& path);
  static bool shown(const Json& dump, const std::string& path);
  /// The centre of the object's on-screen rectangle, when it is shown.
  static std::optional<std::pair<float, float>> centre(const Json& dump, const std::string& path);

  const std::filesystem::path& data_dir() const { return data_dir_; }

 private:
  test_support::TempDir dir_;
  std::filesystem::path data_dir_;
  std::unique_ptr<app::Session> session_;
};

}  // namespace app_test
