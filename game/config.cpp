/*
 * Resets the settings to their defaults, then overlays the texts found in config.json. A failure
 * either returns early or skips one key, so whatever was already set stands.
 */
#include "game/config.h"

#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"

namespace game {

void GameConfig::load(const std::filesystem::path& data_dir) {
  *this = GameConfig();
  const std::filesystem::path file = data_dir / "config.json";
  // An empty directory would leave a bare config.json, resolved against the working directory, so
  // nothing is read.
  if (data_dir.empty()) return;
  const auto warn = [&](const std::string& what) {
    skimlark::default_logger().warning(file.string() + ": " + what);
  };
  std::string text;
  if (skimlark::FileError error =
          skimlark::read_whole_file(file, skimlark::kConfigCap, text, skimlark::Links::refuse)) {
    // A missing file is normal and stays silent; other read errors warn.
    if (error.kind != skimlark::FileError::Kind::absent)
      warn("cannot be read (" + error.reason + "); the default settings are used");
    return;
  }
  skimlark::json::ParseFailure failure;
  auto document = skimlark::json::Document::try_parse(text, &failure);
  if (!document) return warn(failure.describe() + "; the default settings are used");
  skimlark::json::Value root = document->root();
  if (root.type() != skimlark::json::Type::Object)
    return warn("expected an object; the default settings are used");
  const std::pair<const char*, std::string*> keys[] = {
      {"store_link", &store_link}, {"video_channel", &video_channel}, {"ad_game_id", &ad_game_id}};
  root.for_each_member([&](std::string_view key, skimlark::json::Value value) {
    for (const auto& [name, target] : keys) {
      if (key != name) continue;
      // A value of the wrong type costs only its own key; other members still apply.
      if (auto s = value.string())
        *target = std::string(*s);
      else
        warn(std::string("$.") + name + ": expected a string; the default is used");
      // Leaves the callback for this member, so a known key never reaches the unknown-setting
      // warning.
      return;
    }
    warn("$." + std::string(key) + ": unknown setting (known: store_link, video_channel, ad_game_id)");
  });
}

}  // namespace game
