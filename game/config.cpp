#include "game/config.h"

#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"

namespace game {

void GameConfig::load(const std::filesystem::path& data_dir) {
  *this = GameConfig();
  const std::filesystem::path file = data_dir / "config.json";
  if (data_dir.empty()) return;
  const auto warn = [&](const std::string& what) {
    engine::default_logger().warning(file.string() + ": " + what);
  };
  std::string text;
  if (engine::FileError error =
          engine::read_whole_file(file, engine::kConfigCap, text, engine::Links::refuse)) {
    if (error.kind != engine::FileError::Kind::absent)
      warn("cannot be read (" + error.reason + "); the default settings are used");
    return;
  }
  engine::json::ParseFailure failure;
  auto document = engine::json::Document::try_parse(text, &failure);
  if (!document) return warn(failure.describe() + "; the default settings are used");
  engine::json::Value root = document->root();
  if (root.type() != engine::json::Type::Object)
    return warn("expected an object; the default settings are used");
  const std::pair<const char*, std::string*> keys[] = {
      {"store_link", &store_link}, {"video_channel", &video_channel}, {"ad_game_id", &ad_game_id}};
  root.for_each_member([&](std::string_view key, engine::json::Value value) {
    for (const auto& [name, target] : keys) {
      if (key != name) continue;
      if (auto s = value.string())
        *target = std::string(*s);
      else
        warn(std::string("$.") + name + ": expected a string; the default is used");
      return;
    }
    warn("$." + std::string(key) + ": unknown setting (known: store_link, video_channel, ad_game_id)");
  });
}

}  // namespace game
