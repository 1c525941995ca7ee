#pragma once

// The game's settings that are not progress: the store page link, the video channel's address
// and the advertising game identifier. Defaults live here; a data directory may override them
// with config.json: {"store_link": "...", "video_channel": "...", "ad_game_id": "..."}.

#include <filesystem>
#include <string>

namespace game {

/// The program's session owns one and provides it to its scene, where the game reads it.
struct GameConfig {
  /// The game's page in the store app.
  std::string store_link = "market://details?id=com.Orrinvale.Skimlark";
  /// The makers' video channel; none by default, and then the channel button opens nothing.
  std::string video_channel;
  /// The advertising game identifier, used by the controller and the banner when the scene
  /// leaves theirs empty.
  std::string ad_game_id = "skimlark-stand-in";

  /// Back to the defaults, then reads `data_dir`/config.json when it exists. A file that is not
  /// a JSON object of texts logs a warning naming the file and what is wrong, and the defaults
  /// stay for whatever it could not give.
  void load(const std::filesystem::path& data_dir);
};

}  // namespace game
