#include "game/runner_parts.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "engine/runner.h"
#include "engine/schema.h"
#include "game/move.h"
#include "game/save_notice.h"

namespace game {
namespace {

move* controller(skimlark::Scene& scene) {
  const std::vector<move*> found = scene.components_of_type<move>();
  return found.empty() ? nullptr : found.front();
}

// Seconds a settle line waits at most for a pending spawn: one at the slowest spawn interval.
constexpr double kMostSettleSeconds = 30.0;

// settle [SECONDS]: frames until the screens are as a player sees them at rest: no spawn
// pending (the end screen's buttons are hidden while one is), then SECONDS more for the fades.
std::string settle_command(skimlark::Runner& runner, const std::vector<std::string>& args) {
  double extra = 0.3;
  if (args.size() > 1) return "settle takes at most one number of seconds: settle [SECONDS]";
  if (args.size() == 1) {
    const std::string& a = args[0];
    auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), extra);
    if (ec != std::errc() || end != a.data() + a.size() || !std::isfinite(extra) || extra < 0 || extra > 60)
      return "settle takes a number of seconds from 0 to 60: settle [SECONDS]";
  }
  const long long most = static_cast<long long>(kMostSettleSeconds * runner.fps());
  long long frames = 0;
  for (const move* m = controller(runner.scene()); m && m->loading && !runner.stopped(); ++frames) {
    if (frames == most) return "settle: a spawn is still pending after 30 seconds";
    runner.frame();
  }
  const long long more = static_cast<long long>(std::ceil(extra * runner.fps() - 1e-6));
  for (long long i = 0; i < more && !runner.stopped(); ++i) runner.frame();
  return {};
}

}  // namespace

void add_game_runner_parts(skimlark::Runner& runner) {
  runner.set_controller([&runner]() -> skimlark::Component* { return controller(runner.scene()); });
  runner.add_command("settle", settle_command);
  // The controller's fields right after the time, the notice after the stand-ins' records.
  runner.add_dump_section("fields", skimlark::DumpRank::kTime + 100,
                          [](skimlark::Runner& r) -> nlohmann::ordered_json {
                            const move* m = controller(r.scene());
                            const skimlark::ComponentType* type = m ? m->type() : nullptr;
                            if (!type) return nullptr;
                            nlohmann::ordered_json fields = nlohmann::ordered_json::object();
                            for (const skimlark::FieldInfo& field : type->fields)
                              field.write(*m, skimlark::json::Writer(fields[field.name]));
                            return fields;
                          });
  runner.add_dump_section("notice", skimlark::DumpRank::kObjects + 500,
                          [](skimlark::Runner& r) -> nlohmann::ordered_json {
                            for (const SaveNotice* notice : r.scene().components_of_type<SaveNotice>())
                              if (const std::string* text = notice->shown_text()) return *text;
                            return nullptr;
                          });
}

}  // namespace game
