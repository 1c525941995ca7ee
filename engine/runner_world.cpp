#include "engine/runner_world.h"

#include <string>

#include "engine/widgets.h"

namespace engine {

void add_world_commands(Runner& runner) {
  runner.add_command("tap", [](Runner& r, const std::vector<std::string>& args) -> std::string {
    if (!args.empty()) return "tap takes no arguments";
    // The touch begins in the next frame's snapshot and ends in the one after.
    r.scene().input().touch_began(0, Vec3{});
    r.scene().input().touch_ended(0, Vec3{});
    return {};
  });
  runner.add_command("jump", [](Runner& r, const std::vector<std::string>& args) -> std::string {
    if (!args.empty()) return "jump takes no arguments";
    r.scene().input().press_button("Jump");
    return {};
  });
  runner.add_command("click", [](Runner& r, const std::vector<std::string>& args) -> std::string {
    // Object names may hold spaces, so the path is every word after the command.
    std::string path;
    for (const std::string& word : args) path += (path.empty() ? "" : " ") + word;
    if (path.empty()) return "click takes one object path";
    Object* object = r.scene().find_by_path(path);
    if (!object) return "no object at '" + path + "'";
    auto* button = object->get_component<Button>();
    if (!button) return "'" + path + "' has no Button";
    button->click();  // a hidden or inactive button does nothing
    return {};
  });
  runner.add_object_details([](const Object& object, nlohmann::ordered_json& out) {
    if (const auto* label = object.get_component<Label>())
      out["text"] = label->text;
    else if (const auto* rich = object.get_component<RichLabel>())
      out["text"] = rich->text;
    if (const auto* slider = object.get_component<Slider>())
      out["direction"] = FieldTraits<SliderDirection>::write(slider->direction);
    if (const auto* animator = object.get_component<Animator>()) out["state"] = animator->state;
  });
}

}  // namespace engine
