#include "game/runner_parts.h"

#include <nlohmann/json.hpp>

#include "engine/runner.h"
#include "engine/schema.h"
#include "game/move.h"
#include "game/save_notice.h"

namespace game {
namespace {

move* controller(engine::Scene& scene) {
  const std::vector<move*> found = scene.components_of_type<move>();
  return found.empty() ? nullptr : found.front();
}

}  // namespace

void add_game_runner_parts(engine::Runner& runner) {
  runner.set_controller([&runner]() -> engine::Component* { return controller(runner.scene()); });
  // The controller's fields right after the time, the notice after the stand-ins' records.
  runner.add_dump_section("fields", engine::DumpRank::kTime + 100,
                          [](engine::Runner& r) -> nlohmann::ordered_json {
                            const move* m = controller(r.scene());
                            const engine::ComponentType* type = m ? m->type() : nullptr;
                            if (!type) return nullptr;
                            nlohmann::ordered_json fields = nlohmann::ordered_json::object();
                            for (const engine::FieldInfo& field : type->fields)
                              field.write(*m, engine::json::Writer(fields[field.name]));
                            return fields;
                          });
  runner.add_dump_section("notice", engine::DumpRank::kObjects + 500,
                          [](engine::Runner& r) -> nlohmann::ordered_json {
                            for (const SaveNotice* notice : r.scene().components_of_type<SaveNotice>())
                              if (const std::string* text = notice->shown_text()) return *text;
                            return nullptr;
                          });
}

}  // namespace game
